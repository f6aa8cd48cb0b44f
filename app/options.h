#pragma once
// Command-line flags of the skyrook executable.
#include <optional>
#include <string>
#include <utility>

namespace skyrook {

/// The most frames --frames takes: over a year of play at 60 frames a second.
constexpr long long kMostFrames = 2147483647;
/// The shortest --frame-time: a thousand frames a second, so that a run of game time always ends.
constexpr float kLeastFrameTime = 0.001f;

struct AppOptions {
    bool help = false;
    bool version = false;        // print the version and exit
    bool steps = false;          // print the scenario steps and checks and exit
    bool headless = false;       // asked for, or no display
    bool displayMissing = false; // headless only because there is no display
    std::string dataDir;         // save data folder
    std::string contentDir;      // scenes and configuration
    std::optional<long long> frames;
    std::optional<float> frameTime;
    std::string script;
    bool window = false;             // play the script in a window instead of headless
    std::string scene;               // open this listed scene instead of the first
    std::optional<int> level;        // level number to play, 1..10
    std::string screenshot;          // PNG of the window after the last of `frames`
    std::optional<long long> hashAt; // print the state hash after this frame
    std::optional<std::pair<int, int>> autoplay;  // first and last level for the automatic player
    std::string record;              // write the run's input record here
    std::string replay;              // play this input record headless
    std::optional<int> maxFrameRate;  // the window's frames a second at most (0: no cap)
};

/// Parses argv; on a bad flag returns nothing and sets `error` to one line naming the flag and
/// what was expected.
std::optional<AppOptions> parseOptions(int argc, const char* const* argv, std::string& error);
/// The text of --help.
std::string usage();
/// $XDG_DATA_HOME/skyrook, else ~/.local/share/skyrook, else skyrook-data in the current folder
/// (as an absolute path, with a warning line saying so).
std::string defaultDataDir();
/// True when there is no screen to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set
/// (display_check_desktop.cpp), or, in the web build, no browser page (under node).
bool noDisplay();

}  // namespace skyrook
