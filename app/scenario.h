#pragma once
// Scenario scripts: a line-based language that plays and checks a headless run.
//
// One step per line; '#' starts a comment; texts with blanks go in double quotes. Paths name scene
// objects from the root ("HUD/PauseButton").
//
//   frames N                      run N frames of the frame time
//   wait S                        run frames for S seconds of real time
//   press PATH | release PATH     pointer down / up on a UI object's centre
//   click PATH                    press and release on a UI object
//   drag PATH DX DY [STEPS]       press, move by (DX, DY) canvas units in STEPS moves, release
//   hold KEY | let-go KEY         key down / key up ("Escape" is the back key)
//   tap KEY                       hold, one frame, let go
//   axis NAME VALUE               set a virtual axis
//   place PATH X Y Z              move an object to a world position (a tester's hand)
//   push PATH VX VY VZ            give an object's rigid body that velocity change
//   set NAME NUMBER               set a named game setting (the game adds them, e.g. levelNo)
//   open SCENE                    switch to a listed scene at the end of the next frame
//   until CONDITION [within S]    run frames until CONDITION holds (default limit 30 s)
//   expect CONDITION              fail unless CONDITION holds now
//
// Conditions:
//   shown PATH | hidden PATH      the object is (not) shown in the tree
//   text PATH "TEXT"              a Text component's content
//   color PATH COLOUR             a Text's or Image's colour: a name or r g b [a] in 0..1 or 0..255
//   pref KEY VALUE                a saved value (absent reads 0)
//   log "FRAGMENT"                a log line containing FRAGMENT has been written
//   no-log "FRAGMENT"             no such line has been written
//   scene NAME                    the current scene
//   value NAME OP NUMBER          a named game value (time, timescale, frame, and those the game
//                                 adds) compared with OP: == != < <= > >=
//   url "ADDRESS"                 the address was handed to the platform's opener
//   sound "CLIP"                  the audio layer was asked to play CLIP (as a clip or a one-shot)
//   ad KIND ["PARAMETERS"]        the ad SDK was asked for KIND (ShowInterstitial, ShowBanner, ...),
//                                 with PARAMETERS within its parameters if given (show=false)
//   quit                          the game asked to quit
//   muted PATH | unmuted PATH     the audio source on the object is (not) muted
//
// While a background scene load is pending each frame also gives the loader a millisecond of wall
// time, so that simulated frames never outrun it.
// Every input step runs the frames its gesture takes: press, release, click, hold, let-go and tap
// one frame each, drag STEPS + 2 frames, so that the next line sees what the input did.
// A failed expectation prints "FILE:LINE: expected ..., found ..." and the run exits non-zero.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sky {
class Engine;
class CapturingLog;
}

namespace skyrook {

struct ScenarioOptions {
    float frameTime = 1.0f / 60.0f;
    /// Called after every frame the script runs (progress print-outs).
    std::function<void()> afterFrame;
};

/// A value that `value NAME ...` can read; the game adds its own.
using ScenarioValue = std::function<double()>;
/// A setting that `set NAME NUMBER` writes; the game adds its own.
using ScenarioSetting = std::function<void(double)>;

class Scenario {
public:
    /// Parses a script; a malformed line is reported in `error()` as "FILE:LINE: ...".
    static std::optional<Scenario> parse(const std::string& fileName, const std::string& text, std::string& error);
    static std::optional<Scenario> load(const std::string& path, std::string& error);

    /// Runs every step against the engine. Returns true when every expectation held; otherwise
    /// `failure()` says where and what.
    bool run(sky::Engine& engine, const ScenarioOptions& options);
    const std::string& failure() const { return failure_; }

    static void addValue(const std::string& name, ScenarioValue value);
    static void addSetting(const std::string& name, ScenarioSetting setting);

    struct Step {
        int line = 0;
        std::vector<std::string> words;
    };

private:
    bool runStep(sky::Engine& engine, const Step& step, const ScenarioOptions& options);
    bool check(sky::Engine& engine, const std::vector<std::string>& words, size_t at, std::string& found) const;
    void frame(sky::Engine& engine, const ScenarioOptions& options);
    bool fail(const Step& step, const std::string& message);

    std::string fileName_;
    std::vector<Step> steps_;
    const sky::CapturingLog* log_ = nullptr;  // the lines written since run() began
    std::string failure_;
};

}  // namespace skyrook
