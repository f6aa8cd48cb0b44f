#include "app/options.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <string_view>

namespace skyrook {
namespace {

// A whole number written with digits only (no sign, no spaces), at most `most`; nothing otherwise.
std::optional<long long> wholeNumber(std::string_view text, long long most) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n > most) return std::nullopt;
    return n;
}

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : nullptr;
}

}  // namespace

std::string usage() {
    return "usage: skyrook [flags]\n"
           "  --help              show this text and exit\n"
           "  --version           print the game's version and exit\n"
           "  --headless          run without a window (also the default when there is no display)\n"
           "  --data-dir DIR      keep the save data in DIR (default $XDG_DATA_HOME/skyrook)\n"
           "  --content DIR       read scenes and configuration from DIR\n"
           "  --frames N          stop after N frames\n"
           "  --frame-time S      step every frame by S seconds instead of the wall clock\n"
           "  --script FILE       play the scenario script FILE headless; exit 1 when a check fails\n"
           "  --scene NAME        open the listed scene NAME instead of the first (e.g. GamePlay)\n"
           "  --level N           the level to play, 1 to 10 (with --scene GamePlay: straight into it)\n"
           "  --screenshot FILE   in the window, write a PNG of frame N of --frames N to FILE and exit\n"
           "Exit status: 0 done, 1 a scenario check failed, 2 bad flags, content or script.\n";
}

std::string defaultDataDir() {
    if (const char* xdg = env("XDG_DATA_HOME")) return std::string(xdg) + "/skyrook";
    if (const char* home = env("HOME")) return std::string(home) + "/.local/share/skyrook";
    return "skyrook-data";
}

bool noDisplay() { return env("DISPLAY") == nullptr && env("WAYLAND_DISPLAY") == nullptr; }

std::optional<AppOptions> parseOptions(int argc, const char* const* argv, std::string& error) {
    AppOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--")) {
                error = std::string(flag) + ": expected " + what + " after it";
                return nullptr;
            }
            return argv[++i];
        };
        if (flag == "--help" || flag == "-h") {
            options.help = true;
        } else if (flag == "--version") {
            options.version = true;
        } else if (flag == "--headless") {
            options.headless = true;
        } else if (flag == "--screenshot") {
            const char* v = value("a PNG file");
            if (v == nullptr) return std::nullopt;
            options.screenshot = v;
        } else if (flag == "--data-dir" || flag == "--content" || flag == "--script" || flag == "--scene") {
            const char* v = value(flag == "--script" ? "a script file" : flag == "--scene" ? "a scene name" : "a folder");
            if (v == nullptr) return std::nullopt;
            (flag == "--data-dir" ? options.dataDir
             : flag == "--content" ? options.contentDir
             : flag == "--scene"   ? options.scene
                                   : options.script) = v;
        } else if (flag == "--level") {
            const char* v = value("a level number");
            if (v == nullptr) return std::nullopt;
            const auto n = wholeNumber(v, 10);
            if (!n || *n < 1) {
                error = std::string("--level: expected a level number from 1 to 10, found '") + v + "'";
                return std::nullopt;
            }
            options.level = static_cast<int>(*n);
        } else if (flag == "--frames") {
            const char* v = value("a whole number of frames");
            if (v == nullptr) return std::nullopt;
            const auto n = wholeNumber(v, kMostFrames);
            if (!n) {
                error = std::string("--frames: expected a whole number from 0 to ") + std::to_string(kMostFrames) +
                        ", found '" + v + "'";
                return std::nullopt;
            }
            options.frames = *n;
        } else if (flag == "--frame-time") {
            const char* v = value("a number of seconds");
            if (v == nullptr) return std::nullopt;
            char* end = nullptr;
            const float s = std::strtof(v, &end);
            if (*v == '\0' || *end != '\0' || std::isspace(static_cast<unsigned char>(*v)) || !std::isfinite(s) || s <= 0 || s > 1) {
                error = std::string("--frame-time: expected seconds above 0 and at most 1, found '") + v + "'";
                return std::nullopt;
            }
            options.frameTime = s;
        } else {
            error = "unknown flag '" + std::string(flag) + "' (see --help)";
            return std::nullopt;
        }
    }
    if (!options.script.empty()) options.headless = true;
    if (!options.screenshot.empty() && (!options.frames || *options.frames < 1)) {
        error = "--screenshot: needs --frames N (at least 1), the frame to take it after";
        return std::nullopt;
    }
    if (!options.screenshot.empty() && options.headless) {
        error = "--screenshot: needs the window; it does not go with --headless or --script";
        return std::nullopt;
    }
    if (!options.headless && noDisplay()) options.headless = options.displayMissing = true;
    if (options.dataDir.empty()) options.dataDir = defaultDataDir();
    return options;
}

}  // namespace skyrook
