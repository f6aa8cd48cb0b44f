/*
 * Picks the folder the game loads its content from, using the running executable's path.
 */
#include "app/content_location.h"

#include <system_error>

namespace skyrook {

std::string defaultContentDir(const std::filesystem::path& executable, const std::string& builtIn) {
    if (!executable.empty()) {
        std::error_code ignored;
        const auto installed = executable.parent_path().parent_path() / "share" / "skyrook" / "content";
        // Testing for scenes passes over a content folder that lacks it, and the error code makes
        // a failed check false, not an exception.
        if (std::filesystem::is_directory(installed / "scenes", ignored)) return installed.string();
    }
    return builtIn;
}

std::filesystem::path runningExecutable() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self;
}

}  // namespace skyrook
