#include "engine/scene/content_folder.h"

#include "engine/core/engine.h"
#include "engine/scene/scenes.h"

namespace sky {
namespace {

// Process-wide, as the folder the process was started on is.
struct Folders {
    std::string process = "content";
    std::string checked;  // set while a check runs
};
Folders& folders() {
    static Folders f;
    return f;
}

}  // namespace

std::string contentFolder() {
    const Folders& f = folders();
    if (!f.checked.empty()) return f.checked;
    if (Engine::exists())
        if (const Scenes* scenes = Engine::current().module<Scenes>()) return scenes->contentDir();
    return f.process;
}

void setContentFolder(std::string dir) { folders().process = std::move(dir); }

ContentFolderForCheck::ContentFolderForCheck(std::string dir) : before_(std::move(folders().checked)) {
    folders().checked = std::move(dir);
}

ContentFolderForCheck::~ContentFolderForCheck() { folders().checked = std::move(before_); }

}  // namespace sky
