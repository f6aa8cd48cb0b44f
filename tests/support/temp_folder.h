#pragma once
// A new empty folder under the system's temporary folder, named uniquely by mkdtemp (a process id
// repeats, between runs in containers and between machines sharing /tmp), and removed with all it
// holds when the object goes.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace skyrook::testing {

class TempFolder {
public:
    /// A folder named `<stem>-` and six random characters.
    explicit TempFolder(const std::string& stem = "skyrook") {
        std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);  // a case may take them
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    /// Everything in the folder removed; the folder stays.
    void empty() const {
        std::error_code ec;
        std::vector<std::filesystem::path> entries;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) entries.push_back(entry.path());
        for (const auto& entry : entries) {
            std::filesystem::permissions(entry, std::filesystem::perms::owner_all, ec);
            std::filesystem::remove_all(entry, ec);
        }
    }

private:
    std::filesystem::path path_;
};

}  // namespace skyrook::testing
