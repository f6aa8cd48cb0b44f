// skyrook: opens the game's first scene and runs it, in a window or headless.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "app/content_location.h"
#include "app/auto_player.h"
#include "app/game_values.h"
#include "app/input_record.h"
#include "app/options.h"
#include "app/scenario.h"
#include "app/state_hash.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "game/outcome/countdown.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"
#include "kits/ads/ad_mediation_manager.h"

#ifdef SKYROOK_HAS_DESKTOP
#include "desktop/desktop.h"
#include "desktop/gamepad_map.h"
#include "desktop/window_state.h"
#endif

#ifndef SKYROOK_VERSION
#define SKYROOK_VERSION "unknown"
#endif
#ifndef SKYROOK_DEFAULT_CONTENT_DIR
#define SKYROOK_DEFAULT_CONTENT_DIR "content"
#endif

namespace {

// One line whenever the scene, the level or the result changes, and every ten seconds.
class ProgressPrinter {
public:
    explicit ProgressPrinter(sky::Engine& engine) : engine_(engine) {}
    void operator()() {
        const std::string scene = sky::Scenes::get().currentName();
        const int level = skyrook::GameConstants::levelNo;
        const char* result = skyrook::GameConstants::levelComplete ? "level complete"
                             : skyrook::GameConstants::levelFailed ? "level failed"
                             : skyrook::GameConstants::isGamePause ? "paused"
                             : skyrook::GameConstants::isGameStarted ? "playing"
                                                                     : "-";
        const bool changed = scene != scene_ || level != level_ || result != result_;
        if (!changed && engine_.unscaledTime() < nextAt_) return;
        scene_ = scene, level_ = level, result_ = result;
        nextAt_ = engine_.unscaledTime() + 10;
        std::printf("[%7.1f s] scene %s, level %d, time left %s, %s\n", engine_.unscaledTime(), scene.c_str(), level,
                    timeLeft().c_str(), result);
        std::fflush(stdout);
    }

private:
    static std::string timeLeft() {
        auto* timer = skyrook::registry::find(skyrook::registry::countdown);
        if (timer == nullptr) return "-";
        const int s = static_cast<int>(timer->timeLeft < 0 ? 0 : timer->timeLeft);
        char text[16];
        std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
        return text;
    }
    sky::Engine& engine_;
    std::string scene_, result_;
    int level_ = -1;
    double nextAt_ = 0;
};

// After each frame: the state hash once frame `at` is done, when asked for.
std::function<void()> hashPrinter(sky::Engine& engine, std::optional<long long> at) {
    if (!at) return [] {};
    return [&engine, at] {
        if (engine.frame() != *at) return;
        std::printf("state hash at frame %lld: %s\n", *at, skyrook::stateHashText(skyrook::stateHash(engine)).c_str());
        std::fflush(stdout);
    };
}

// One frame, with the input recorder around it when there is one.
void tick(sky::Engine& engine, skyrook::InputRecorder* recorder, float seconds) {
    if (recorder) recorder->beforeFrame(seconds);
    engine.tick(seconds);
    if (recorder) recorder->afterFrame();
}

// The record's frames, each with its own events and time step.
int replay(sky::Engine& engine, skyrook::InputReplayer& replayer, const skyrook::AppOptions& options) {
    const auto printHash = hashPrinter(engine, options.hashAt);
    while (!replayer.done(engine) && !sky::Platform::quitRequested() && (!options.frames || engine.frame() < *options.frames)) {
        if (sky::Scenes::get().pending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const float seconds = replayer.beforeFrame(engine);
        engine.tick(seconds);
        printHash();
    }
    std::printf("replayed %lld frames of %s\n", engine.frame(), options.replay.c_str());
    return 0;
}

// Plays a script; `run` says how frames run (headless unless it has the window's frame).
int playScript(sky::Engine& engine, skyrook::Scenario& scenario, const skyrook::AppOptions& options,
               skyrook::InputRecorder* recorder, skyrook::ScenarioOptions run) {
    const auto printHash = hashPrinter(engine, options.hashAt);
    run.frameTime = options.frameTime.value_or(1.0f / 60.0f);
    run.afterFrame = [&printHash, recorder] {
        if (recorder) recorder->afterFrame();
        printHash();
    };
    if (recorder) run.beforeFrame = [recorder](float seconds) { recorder->beforeFrame(seconds); };
    // `key` steps play the window's own key map.
    const std::filesystem::path keyMapFile = std::filesystem::path(options.contentDir) / "config" / "keymap.json";
    run.keyMap = sky::KeyMap::load(keyMapFile, run.keyMapMissing);
    // Under a full-screen ad Return and Escape are its close button, as in the window.
    if (run.keyMap) run.keyMap->setCloseCover([] {
        sky::AdMediationManager* ads = sky::AdMediationManager::current();
        return ads != nullptr && ads->closeFullScreen();
    });
    if (!scenario.run(engine, run)) {
        std::fprintf(stderr, "skyrook: %s\n", scenario.failure().c_str());
        return 1;
    }
    std::printf("scenario passed: %s\n", options.script.c_str());
    return 0;
}

int runHeadless(sky::Engine& engine, const skyrook::AppOptions& options, skyrook::InputRecorder* recorder,
                skyrook::Scenario* scenario) {
    const float frameTime = options.frameTime.value_or(1.0f / 60.0f);
    const auto printHash = hashPrinter(engine, options.hashAt);
    if (scenario) return playScript(engine, *scenario, options, recorder, {});
    // With neither a script nor a frame count the automatic player plays every level.
    if (options.autoplay || !options.frames) {
        const auto [first, last] = options.autoplay.value_or(std::pair{1, 10});
        std::printf("the automatic player plays levels %d to %d headless\n", first, last);
        skyrook::AutoPlayer player(engine, first, last);
        ProgressPrinter progress(engine);
        // Each level has its own limit; this one only ends a run that never reaches a level.
        const double limit = 300.0 * (last - first + 2);
        while (!player.finished() && !sky::Platform::quitRequested() && engine.unscaledTime() < limit &&
               (!options.frames || engine.frame() < *options.frames)) {
            if (sky::Scenes::get().pending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            tick(engine, recorder, frameTime);
            progress();
            printHash();
            player.afterFrame();
        }
        std::printf("the automatic player completed %d of %d levels\n", player.completed(), last - first + 1);
        return player.allCompleted() ? 0 : 1;
    }
    const long long frames = *options.frames;
    for (long long i = 0; i < frames && !sky::Platform::quitRequested(); ++i) {
        tick(engine, recorder, frameTime);
        printHash();
    }
    return 0;
}

#ifdef SKYROOK_HAS_DESKTOP
// Opened before the first scene, so that the scene starts with the window's screen size. Without
// a window (the reason goes to stderr) the game plays headless.
std::unique_ptr<sky::desktop::Desktop> openWindow(sky::Engine& engine, const skyrook::AppOptions& options,
                                                  skyrook::InputRecorder* recorder) {
    sky::desktop::DesktopOptions window;
    if (recorder) {
        window.beforeTick = [recorder](float seconds) { recorder->beforeFrame(seconds); };
        window.afterTick = [recorder] { recorder->afterFrame(); };
    }
    window.keyMapFile = std::filesystem::path(options.contentDir) / "config" / "keymap.json";
    window.maxFrameRate = options.maxFrameRate;
    window.gamepadFile = std::filesystem::path(options.contentDir) / "config" / "gamepad.json";
    // A run of a set number of frames (a screenshot, a check) opens as asked, and leaves the
    // player's window where it was.
    if (!options.frames) window.windowStateFile = sky::desktop::WindowState::defaultFile();
    std::string error;
    auto desktop = sky::desktop::Desktop::open(engine, window, error);
    if (!desktop) std::fprintf(stderr, "skyrook: %s: playing headless\n", error.c_str());
    return desktop;
}

// The window a script plays in: it shows the game at the window's default size and takes nothing a
// person does in it (the script is the only player, so the run goes as it does headless).
std::unique_ptr<sky::desktop::Desktop> openScriptWindow(sky::Engine& engine) {
    sky::desktop::DesktopOptions window;
    window.playerInput = false;
    std::string error;
    auto desktop = sky::desktop::Desktop::open(engine, window, error);
    if (!desktop) std::fprintf(stderr, "skyrook: --window: %s\n", error.c_str());
    return desktop;
}

// A script's frames in the window. Each frame first shows the picture the frame before drew, then
// takes the window's events, runs the engine frame and draws, so that a `screenshot` step reads the
// picture of the last frame from the back buffer.
class ScriptWindow {
public:
    explicit ScriptWindow(sky::desktop::Desktop& desktop) : desktop_(desktop) {}
    ~ScriptWindow() {
        if (drawn_) desktop_.present();
    }
    ScriptWindow(const ScriptWindow&) = delete;
    ScriptWindow& operator=(const ScriptWindow&) = delete;

    bool tick(float seconds) {
        if (drawn_) desktop_.present();
        drawn_ = true;
        // A quitting game stops the window's own loop, not a script (`expect quit` checks it).
        return desktop_.step(seconds) || sky::Platform::quitRequested();
    }
    std::string screenshot(const std::string& file) const {
        if (!drawn_) return "no frame has been drawn yet (run one first: frames 1)";
        std::string error;
        if (desktop_.capture().savePng(file, error)) return "";
        const std::filesystem::path folder = std::filesystem::path(file).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) return "there is no folder " + folder.string();
        // The step's line names the file already: "cannot write shot.png: cannot be written whole (...)".
        return error.compare(0, file.size() + 2, file + ": ") == 0 ? error.substr(file.size() + 2) : error;
    }

private:
    sky::desktop::Desktop& desktop_;
    bool drawn_ = false;
};
#endif

// What the run was given before its first frame: a replay, a script, a recording, a window.
struct Prepared {
    std::optional<skyrook::InputReplayer> replayer;
    std::optional<skyrook::Scenario> scenario;
    std::unique_ptr<skyrook::InputRecorder> recorder;
#ifdef SKYROOK_HAS_DESKTOP
    std::unique_ptr<sky::desktop::Desktop> window;
#endif
    bool windowed = false;
};

// Every listed scene and every configuration file, checked before anything is installed or opens:
// a fault in a later scene would otherwise only show when the player reaches it, and the check's
// lines are the only ones that say it. False, with the faults on stderr, when there is one.
bool checkContent(const std::string& contentDir) {
    skyrook::registerGameComponents(sky::ComponentRegistry::global());
    auto faults = skyrook::checkGameContent(contentDir);
#ifdef SKYROOK_HAS_DESKTOP
    // The gamepad's table belongs to the desktop front end, which reads it when a window opens.
    if (std::string padError; !sky::desktop::GamepadMap::load(std::filesystem::path(contentDir) / "config" / "gamepad.json", padError))
        faults.push_back(padError);
#endif
    for (const auto& line : faults) std::fprintf(stderr, "skyrook: %s\n", line.c_str());
    return faults.empty();
}

// The answers that need no game (--help, --steps, --version); none when the game is to run.
std::optional<int> answerWithoutGame(const skyrook::AppOptions& options) {
    if (options.help) {
        std::fputs(skyrook::usage().c_str(), stdout);
        return 0;
    }
    if (options.steps) {
        std::fputs(skyrook::Scenario::reference().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("skyrook %s\n", SKYROOK_VERSION);
        return 0;
    }
    return std::nullopt;
}

// Reads and checks everything the run needs, opens the window and the first scene. False, with
// the reasons on stderr, when the run cannot start.
bool prepare(sky::Engine& engine, skyrook::AppOptions& options, Prepared& run) {
    std::string error;
    // A replay starts as its record did; a recording notes how its run starts.
    if (!options.replay.empty()) {
        auto record = skyrook::InputRecord::load(options.replay, error);
        if (!record) {
            std::fprintf(stderr, "skyrook: %s\n", error.c_str());
            return false;
        }
        if (record->scene != "-") options.scene = record->scene;
        if (record->level != 0) options.level = record->level;
        run.replayer.emplace(std::move(*record));
    }
    // A script is read whole before a window opens or anything runs: a malformed line stops here.
    if (!options.script.empty()) {
        run.scenario = skyrook::Scenario::load(options.script, error);
        if (!run.scenario) {
            std::fprintf(stderr, "skyrook: %s\n", error.c_str());
            return false;
        }
    }
    if (options.window && skyrook::noDisplay()) {
        std::fprintf(stderr, "skyrook: --window: no display to open the window on ($DISPLAY and $WAYLAND_DISPLAY are empty)\n");
        return false;
    }
    if (!options.record.empty()) {
        run.recorder = std::make_unique<skyrook::InputRecorder>();
        if (!run.recorder->open(engine, options.record, options.scene, options.level.value_or(0), error)) {
            std::fprintf(stderr, "skyrook: %s\n", error.c_str());
            return false;
        }
    }
#ifdef SKYROOK_HAS_DESKTOP
    run.window = options.headless ? nullptr
                 : options.window ? openScriptWindow(engine)
                                  : openWindow(engine, options, run.recorder.get());
    run.windowed = run.window != nullptr;
#else
    if (!options.headless && !options.window)
        std::fprintf(stderr, "skyrook: built without the desktop front end: playing headless\n");
#endif
    if (options.window && !run.windowed) {
#ifndef SKYROOK_HAS_DESKTOP
        std::fprintf(stderr, "skyrook: --window: this build has no desktop front end\n");
#endif
        return false;
    }
    if (!options.screenshot.empty() && !run.windowed) {
        std::fprintf(stderr, "skyrook: --screenshot: there is no window to take it from\n");
        return false;
    }
    // Headless frames, and windowed ones with --frame-time, step by simulated time: runs repeat.
    // A recorded run does too, so that its replay switches scenes at the same frames.
    // A script in the window, too: it reaches the same state as headless.
    sky::Scenes::get().setSimulatedTime(!run.windowed || options.frameTime.has_value() || run.recorder != nullptr ||
                                        run.scenario);
    if (options.level) skyrook::GameConstants::levelNo = *options.level;
    const bool opened = options.scene.empty() ? sky::Scenes::get().openFirst() : sky::Scenes::get().loadNow(options.scene);
    if (!opened) {
        std::fprintf(stderr, "skyrook: scene %s of %s/scenes.json could not be opened\n",
                     options.scene.empty() ? "(the first)" : options.scene.c_str(), options.contentDir.c_str());
        return false;
    }
    return true;
}

// Plays the prepared run to its end: a script, the window's own loop, a replay, the automatic
// player or a number of headless frames. The exit status.
int play(sky::Engine& engine, const skyrook::AppOptions& options, Prepared& run) {
#ifdef SKYROOK_HAS_DESKTOP
    if (run.window && run.scenario) {
        ScriptWindow frames(*run.window);
        skyrook::ScenarioOptions script;
        script.tick = [&frames](float seconds) { return frames.tick(seconds); };
        script.screenshot = [&frames](const std::string& file) { return frames.screenshot(file); };
        return playScript(engine, *run.scenario, options, run.recorder.get(), std::move(script));
    }
    if (run.window) return run.window->run({options.frameTime, options.frames, options.screenshot});
#endif
    return run.replayer ? replay(engine, *run.replayer, options)
                        : runHeadless(engine, options, run.recorder.get(), run.scenario ? &*run.scenario : nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = skyrook::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "skyrook: %s\n", error.c_str());
        return 2;
    }
    if (const auto answered = answerWithoutGame(*options)) return *answered;
    if (options->contentDir.empty())
        options->contentDir = skyrook::defaultContentDir(skyrook::runningExecutable(), SKYROOK_DEFAULT_CONTENT_DIR);
    if (!std::filesystem::is_directory(options->contentDir)) {
        std::fprintf(stderr, "skyrook: %s: no content folder there (see --content)\n", options->contentDir.c_str());
        return 2;
    }

    if (!checkContent(options->contentDir)) return 2;

    skyrook::addGameScenarioValues();
    sky::Engine engine;
    skyrook::installGame(engine, {options->contentDir, options->dataDir});
    if (options->displayMissing) std::fprintf(stderr, "skyrook: no display: playing headless\n");
    Prepared run;
    if (!prepare(engine, *options, run)) return 2;
    const int status = play(engine, *options, run);
    if (run.recorder && !run.recorder->close(error)) {
        std::fprintf(stderr, "skyrook: %s\n", error.c_str());
        return 2;
    }
    return status;
}
