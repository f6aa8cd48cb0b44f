#pragma once
// Where the game finds its scenes and configuration when no --content is given.
#include <filesystem>
#include <string>

namespace skyrook {

/// The content folder of an installed game, `<prefix>/share/skyrook/content` beside the
/// executable's `<prefix>/bin`, when it is there; otherwise `builtIn`, the source tree's content
/// folder that the build was made from (so a build runs straight from its tree).
std::string defaultContentDir(const std::filesystem::path& executable, const std::string& builtIn);

/// The running executable's own path, or an empty path where the system does not tell.
std::filesystem::path runningExecutable();

}  // namespace skyrook
