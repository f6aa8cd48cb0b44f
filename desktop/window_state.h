#pragma once
// Where the window was and how large, kept across runs in a small settings file of its own (not
// in the saved progress): $XDG_CONFIG_HOME/skyrook/window.json, or ~/.config/skyrook/window.json.
//   {"x": 120, "y": 80, "width": 1280, "height": 720, "fullScreen": false}
// The size and place are those of the window when not full screen, in points.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/schema.h"

namespace sky::desktop {

struct WindowState {
    int x = 0, y = 0;
    int width = 1280, height = 720;
    bool fullScreen = false;

    /// The file in the user's config folder; empty when neither $XDG_CONFIG_HOME nor $HOME is set.
    static std::filesystem::path defaultFile();
    /// Reads the file; nothing, with `error` saying what is wrong and where, when it cannot be
    /// read or is damaged (not JSON, a field missing, of the wrong kind or out of range).
    static std::optional<WindowState> load(const std::filesystem::path& file, std::string& error);
    /// Reads the state from parsed JSON; on a fault `error` = "<where>: <what>".
    static std::optional<WindowState> fromJson(const Json& json, std::string& error);
    /// Writes the file (its folder made when missing) through a temporary file, so that a crash
    /// never leaves half a file; false with `error` when it cannot be written.
    bool save(const std::filesystem::path& file, std::string& error) const;

    bool operator==(const WindowState&) const = default;
};

}  // namespace sky::desktop
