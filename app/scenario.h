#pragma once
// Scenario scripts: a line-based language that plays and checks a headless run.
//
// One step per line; '#' starts a comment; texts with blanks go in double quotes. Paths name scene
// objects from the root ("HUD/PauseButton"). The steps and the conditions of `until` and `expect`
// are tables in scenario_steps.cpp and scenario_checks.cpp: each entry names its words, says what
// it does (reference() prints the tables for docs/scenarios.md), checks its words before anything
// runs and runs or checks itself. A line's words are read by scenario_words.h, a run's state is
// scenario_run.h's player.
//
// While a background scene load is pending each frame also gives the loader a millisecond of wall
// time, so that simulated frames never outrun it.
// Every input step runs the frames its gesture takes (press, release, click, hold, let-go and tap
// one frame each, drag STEPS + 2 frames), so that the next line sees what the input did.
// A failed expectation prints "FILE:LINE: expected ..., found ..." and the run exits non-zero.
//
// The runner itself knows no window: in one, the executable hands it the window's frame (events,
// engine frame, picture) and its screenshot. Frames step by the same fixed frame time either way,
// so a script reaches the same state in the window as headless.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/key_map.h"

namespace sky {
class Engine;
}

namespace skyrook {

struct ScenarioOptions {
    float frameTime = 1.0f / 60.0f;
    /// Called right before every frame with its time step (an input recorder).
    std::function<void(float)> beforeFrame;
    /// Called after every frame the script runs (progress print-outs).
    std::function<void()> afterFrame;
    /// The window's key map (content/config/keymap.json), which `key` steps play as the window
    /// does: keys before a frame, then the key map's movement keys, then the frame. Without one,
    /// `key` steps fail with `keyMapMissing`.
    std::optional<sky::KeyMap> keyMap;
    std::string keyMapMissing = "no key map";
    /// Runs one frame of `seconds`; false when frames cannot go on (the window was closed), which
    /// fails the step that asked for the frame. Empty: the engine's own tick (headless).
    std::function<bool(float seconds)> tick;
    /// Writes the picture of the last frame to a PNG file; "" when written, else why not. Empty
    /// when there is no picture (headless): `screenshot` steps then log a warning and pass.
    std::function<std::string(const std::string& file)> screenshot;
};

/// A value that `value NAME ...` can read; the game adds its own.
using ScenarioValue = std::function<double()>;

/// A setting that `set NAME N` writes: a whole number from `least` to `most`.
struct ScenarioSetting {
    int least = 0;
    int most = 0;
    std::function<void(int)> write;
};

class Scenario {
public:
    /// A script file is at most this long (the longest the game has is a few kilobytes).
    static constexpr std::size_t kMaxScriptBytes = 4u << 20;
    /// `repeat` and `together` blocks nest at most this deep.
    static constexpr std::size_t kMaxBlockDepth = 64;

    /// Parses a script; a malformed line is reported in `error` as "FILE:LINE: ...".
    static std::optional<Scenario> parse(const std::string& fileName, const std::string& text, std::string& error);
    /// Reads the regular file at `path` (at most kMaxScriptBytes) and parses it.
    static std::optional<Scenario> load(const std::string& path, std::string& error);

    /// Runs every step against the engine. Returns true when every expectation held; otherwise
    /// `failure()` says where and what.
    bool run(sky::Engine& engine, const ScenarioOptions& options);
    const std::string& failure() const { return failure_; }

    static void addValue(const std::string& name, ScenarioValue value);
    static void addSetting(const std::string& name, ScenarioSetting setting);
    /// Every value the game added, by name, as it reads now.
    static std::vector<std::pair<std::string, double>> readValues();

    /// The steps and conditions as the Markdown tables of docs/scenarios.md.
    static std::string reference();

    struct Step {
        int line = 0;
        std::vector<std::string> words;
        std::vector<Step> body;  // the steps of a block (repeat, together) up to its end
    };

private:
    std::string fileName_;
    std::vector<Step> steps_;
    std::string failure_;
};

}  // namespace skyrook
