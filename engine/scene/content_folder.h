#pragma once
// Where the game's content is read from, known in this one place: the folder of the running
// engine's scene list (Scenes), or, where no engine with a scene list runs, the process's content
// folder ("content" until set; a test names the game's own or a fixture's).
#include <string>

namespace sky {

/// The content folder in use now.
std::string contentFolder();
/// Sets the process's content folder, used where no engine with a scene list runs.
void setContentFolder(std::string dir);

/// While it lives, contentFolder() is `dir` whatever engine runs: the start-up check reads a
/// content folder's files with their own readers before any of its scenes opens.
class ContentFolderForCheck {
public:
    explicit ContentFolderForCheck(std::string dir);
    ~ContentFolderForCheck();
    ContentFolderForCheck(const ContentFolderForCheck&) = delete;
    ContentFolderForCheck& operator=(const ContentFolderForCheck&) = delete;

private:
    std::string before_;
};

}  // namespace sky
