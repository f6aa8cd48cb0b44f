/*
 * Turns the command line into one AppOptions, driven by a table in which a flag's row carries its
 * name, help text, value description and setter. parseOptions looks each argument up in that table
 * and lets the setter check and store the value, while usage prints the same rows, so a new row
 * reaches parsing and --help together. Rules about combinations, and defaults that depend on
 * several flags, wait until the whole line is read, so they hold in whatever order the flags came.
 * Errors travel as text, with an empty string meaning success.
 */
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/log.h"

namespace skyrook {
namespace {

// An unset variable and one set to an empty text both give null, so one test is enough for callers
// and no path is built on an empty prefix.
const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : nullptr;
}

// A whole number from `least` to `most`, in plain digits: no sign, no spaces, and no number too
// large for its type (which the library's reader would quietly clamp).
bool wholeNumber(const char* text, long long least, long long most, long long& out) {
    const std::string_view digits = text;
    // Eighteen digits reach at most 999999999999999999, which a long long holds, so the sum below
    // cannot overflow. Leading zeros count towards the eighteen.
    if (digits.empty() || digits.size() > 18) return false;
    // Written even when the text is refused later: "12x" leaves 12 here and returns false, so
    // callers use it only after a true result.
    out = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return out >= least && out <= most;
}

// One flag: its name, the word after it in --help and what it must be ("" for a switch), its help
// line, and how it sets the options (an error line when the value is not what it must be).
struct Flag {
    std::string_view name;
    std::string_view word;
    // Also decides whether parseOptions consumes the next argument: a row with text here takes a
    // value, and the same text completes the error when that value is missing.
    std::string_view expected;
    std::string_view help;
    std::function<std::string(AppOptions&, const char*)> set;
};

const std::vector<Flag>& flags() {
    // Built on the first call and shared afterwards, so the iterators parseOptions gets from
    // separate flags() calls belong to one vector. The short setters use the comma operator: the
    // assignment runs first, and the empty text after it is the result, meaning no error.
    static const std::vector<Flag> table = {
        {"--help", "", "", "show this text and exit", [](AppOptions& o, const char*) { return o.help = true, ""; }},
        {"--version", "", "", "print the game's version and exit",
         [](AppOptions& o, const char*) { return o.version = true, ""; }},
        {"--steps", "", "", "print the scenario language's steps and checks and exit",
         [](AppOptions& o, const char*) { return o.steps = true, ""; }},
        {"--headless", "", "", "run without a window (also the default when there is no display)",
         [](AppOptions& o, const char*) { return o.headless = true, ""; }},
        {"--data-dir", "DIR", "a folder", "keep the save data in DIR (default $XDG_DATA_HOME/skyrook)",
         [](AppOptions& o, const char* v) { return o.dataDir = v, ""; }},
        {"--content", "DIR", "a folder", "read scenes and configuration from DIR",
         [](AppOptions& o, const char* v) { return o.contentDir = v, ""; }},
        {"--frames", "N", "a whole number of frames", "stop after N frames",
         [](AppOptions& o, const char* v) -> std::string {
             // Setters that can fail spell out their std::string return type, because the error is
             // a std::string and the success a literal, and a lambda deduces just one type.
             long long n = 0;
             if (!wholeNumber(v, 0, kMostFrames, n))
                 return "--frames: expected a whole number from 0 to " + std::to_string(kMostFrames) + ", found '" + v + "'";
             o.frames = n;
             return "";
         }},
        {"--frame-time", "S", "a number of seconds", "step every frame by S seconds instead of the wall clock",
         [](AppOptions& o, const char* v) -> std::string {
             char* end = nullptr;
             const float s = std::strtof(v, &end);
             // strtof skips leading blanks and also reads "inf" and "nan", so those need their own
             // tests; NaN would slip through both range comparisons. "0.02s" is refused because
             // end stops at the s, and an empty text because nothing was read although *end is
             // already the terminator.
             if (*v == '\0' || *end != '\0' || std::isspace(static_cast<unsigned char>(*v)) || !std::isfinite(s) ||
                 s < kLeastFrameTime || s > 1)
                 return std::string("--frame-time: expected seconds from 0.001 to 1, found '") + v + "'";
             o.frameTime = s;
             return "";
         }},
        {"--max-fps", "N", "a number of frames a second",
         "in the window, draw at most N frames a second (default the display's refresh rate, or 60; 0: no cap)",
         [](AppOptions& o, const char* v) -> std::string {
             long long n = 0;
             if (!wholeNumber(v, 0, 1000, n))
                 return std::string("--max-fps: expected a whole number from 0 to 1000, found '") + v + "'";
             // A stored 0 means no cap, which differs from the unset optional that leaves the
             // default rate in force.
             o.maxFrameRate = static_cast<int>(n);
             return "";
         }},
        {"--script", "FILE", "a script file", "play the scenario script FILE (headless unless --window); exit 1 when a check fails",
         [](AppOptions& o, const char* v) { return o.script = v, ""; }},
        {"--window", "", "", "with --script: play the script in a window (needs a display), at the same fixed frame time",
         [](AppOptions& o, const char*) { return o.window = true, ""; }},
        {"--scene", "NAME", "a scene name", "open the listed scene NAME instead of the first (e.g. GamePlay)",
         [](AppOptions& o, const char* v) { return o.scene = v, ""; }},
        {"--level", "N", "a level number", "the level to play, 1 to 10 (with --scene GamePlay: straight into it)",
         [](AppOptions& o, const char* v) -> std::string {
             long long n = 0;
             if (!wholeNumber(v, 1, 10, n))
                 return std::string("--level: expected a level number from 1 to 10, found '") + v + "'";
             o.level = static_cast<int>(n);
             return "";
         }},
        {"--autoplay", "LEVELS", "all or a level number",
         "headless, the automatic player plays LEVELS (all: 1 to 10 in a row); exit 1 unless it completes them",
         [](AppOptions& o, const char* v) -> std::string {
             // Both forms end as a first and a last level: "all" gives {1, 10} and "7" gives {7,
             // 7}.
             long long n = 0;
             if (std::string_view(v) == "all")
                 o.autoplay = std::pair{1, 10};
             else if (wholeNumber(v, 1, 10, n))
                 o.autoplay = std::pair{static_cast<int>(n), static_cast<int>(n)};
             else
                 return std::string("--autoplay: expected all or a level number from 1 to 10, found '") + v + "'";
             return "";
         }},
        {"--hash-at", "N", "a frame number", "print the state hash (every transform and the game's values) after frame N",
         [](AppOptions& o, const char* v) -> std::string {
             long long n = 0;
             if (!wholeNumber(v, 1, kMostFrames, n))
                 return "--hash-at: expected a frame number from 1 to " + std::to_string(kMostFrames) + ", found '" + v + "'";
             o.hashAt = n;
             return "";
         }},
        {"--record", "FILE", "a file to write", "write every input event and frame time of the run to FILE (an input record)",
         [](AppOptions& o, const char* v) { return o.record = v, ""; }},
        {"--replay", "FILE", "an input record", "play the input record FILE headless, frame by frame, and exit",
         [](AppOptions& o, const char* v) { return o.replay = v, ""; }},
        {"--screenshot", "FILE", "a PNG file", "in the window, write a PNG of frame N of --frames N to FILE and exit",
         [](AppOptions& o, const char* v) { return o.screenshot = v, ""; }},
    };
    return table;
}

}  // namespace

std::string usage() {
    std::string text = "usage: skyrook [flags]\n";
    for (const Flag& f : flags()) {
        std::string left = "  " + std::string(f.name) + (f.word.empty() ? "" : " " + std::string(f.word));
        // Pads the left column to 22 characters but keeps at least one blank after a longer entry,
        // and never cuts one short. "  --help" has 8 characters and gets 14 blanks.
        left.resize(std::max<size_t>(left.size() + 1, 22), ' ');
        text += left + std::string(f.help) + "\n";
    }
    return text + "Exit status: 0 done, 1 a scenario check failed, 2 bad flags, content or script.\n";
}

std::string defaultDataDir() {
    if (const char* xdg = env("XDG_DATA_HOME")) return std::string(xdg) + "/skyrook";
    if (const char* home = env("HOME")) return std::string(home) + "/.local/share/skyrook";
    // Without either the save data goes next to where the game was started, and the log says where.
    std::error_code ec;
    // Given an error code, current_path does not throw; on failure it returns an empty path and
    // the result is the relative name skyrook-data.
    const std::string here = (std::filesystem::current_path(ec) / "skyrook-data").string();
    sky::Log::warning("neither $XDG_DATA_HOME nor $HOME is set: the save data is kept in " + here);
    return here;
}

std::optional<AppOptions> parseOptions(int argc, const char* const* argv, std::string& error) {
    AppOptions options;
    for (int i = 1; i < argc; ++i) {
        // -h becomes --help before the lookup, so it needs no row of its own and --help does not
        // list it.
        const std::string_view name = argv[i] == std::string_view("-h") ? "--help" : argv[i];
        const auto flag = std::find_if(flags().begin(), flags().end(), [&](const Flag& f) { return f.name == name; });
        if (flag == flags().end()) {
            error = "unknown flag '" + std::string(argv[i]) + "' (see --help)";
            return std::nullopt;
        }
        const char* value = "";
        if (!flag->expected.empty()) {
            // A following word that starts with "--" counts as a missing value, so "--data-dir
            // --headless" is reported instead of using the flag as a folder. "-5" gets past this
            // test and is left to the setter.
            if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--")) {
                error = std::string(name) + ": expected " + std::string(flag->expected) + " after it";
                return std::nullopt;
            }
            value = argv[++i];
        }
        // A flag given twice overwrites its earlier value: "--frames 5 --frames 9" ends with 9.
        error = flag->set(options, value);
        if (!error.empty()) return std::nullopt;
    }
    // Must run before headless is derived below: here it still means that --headless itself was
    // given.
    if (options.window && (options.script.empty() || options.headless)) {
        error = "--window: plays a --script in a window; it needs --script and does not go with --headless";
        return std::nullopt;
    }
    // Scripts without --window, the automatic player and replays all imply headless, and the
    // screenshot rule further down relies on seeing that.
    if ((!options.script.empty() && !options.window) || options.autoplay || !options.replay.empty()) options.headless = true;
    if (!options.script.empty() && options.autoplay) {
        error = "--autoplay: plays by itself; it does not go with --script";
        return std::nullopt;
    }
    if (!options.replay.empty() && (!options.script.empty() || options.autoplay || !options.record.empty() ||
                                    !options.scene.empty() || options.level)) {
        error = "--replay: plays the record's own input from the record's own start; it does not go with --script, "
                "--autoplay, --record, --scene or --level";
        return std::nullopt;
    }
    if (!options.screenshot.empty() && (!options.frames || *options.frames < 1)) {
        error = "--screenshot: needs --frames N (at least 1), the frame to take it after";
        return std::nullopt;
    }
    // The script is tested separately because a script with --window is not headless. The display
    // test comes later, so a missing display does not count as --headless here.
    if (!options.screenshot.empty() && (options.headless || !options.script.empty())) {
        error = "--screenshot: needs the window; it does not go with --headless or --script";
        return std::nullopt;
    }
    // A script asked for in a window does not fall back to headless: its run says there is no display.
    if (!options.headless && !options.window && noDisplay()) options.headless = options.displayMissing = true;
    // Comes last because finding the default may log a warning, which a refused command line
    // should not cause. An empty --data-dir value also gets the default.
    if (options.dataDir.empty()) options.dataDir = defaultDataDir();
    return options;
}

}  // namespace skyrook
