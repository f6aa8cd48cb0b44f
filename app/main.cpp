// skyrook: opens the game's first scene and runs it, headless or (later) in a window.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/game_values.h"
#include "app/options.h"
#include "app/scenario.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "game/outcome/countdown.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"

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
        if (!changed && engine_.realTime() < nextAt_) return;
        scene_ = scene, level_ = level, result_ = result;
        nextAt_ = engine_.realTime() + 10;
        std::printf("[%7.1f s] scene %s, level %d, time left %s, %s\n", engine_.realTime(), scene.c_str(), level,
                    timeLeft().c_str(), result);
        std::fflush(stdout);
    }

private:
    static std::string timeLeft() {
        auto* registry = skyrook::GameManager::_Instence.tryGet();
        auto* timer = registry ? registry->timer.tryGet() : nullptr;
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

int runHeadless(sky::Engine& engine, const skyrook::AppOptions& options) {
    const float frameTime = options.frameTime.value_or(1.0f / 60.0f);
    // With neither a script nor a frame count the automatic player plays its demo.
    const bool demo = options.script.empty() && !options.frames;
    const std::string script = demo ? options.contentDir + "/demo/autoplay.scn" : options.script;
    if (!script.empty()) {
        std::string error;
        auto scenario = skyrook::Scenario::load(script, error);
        if (!scenario) {
            std::fprintf(stderr, "skyrook: %s\n", error.c_str());
            return 2;
        }
        skyrook::ScenarioOptions run;
        run.frameTime = frameTime;
        if (demo) {
            std::printf("playing the demo headless: %s\n", script.c_str());
            run.afterFrame = ProgressPrinter(engine);
        }
        if (!scenario->run(engine, run)) {
            std::fprintf(stderr, "skyrook: %s\n", scenario->failure().c_str());
            return 1;
        }
        std::printf(demo ? "demo finished: %s\n" : "scenario passed: %s\n", script.c_str());
        return 0;
    }
    const long long frames = *options.frames;
    for (long long i = 0; i < frames && !sky::Platform::quitRequested(); ++i) engine.tick(frameTime);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = skyrook::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "skyrook: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(skyrook::usage().c_str(), stdout);
        return 0;
    }
    if (options->contentDir.empty()) options->contentDir = SKYROOK_DEFAULT_CONTENT_DIR;
    if (!std::filesystem::is_directory(options->contentDir)) {
        std::fprintf(stderr, "skyrook: %s: no content folder there (see --content)\n", options->contentDir.c_str());
        return 2;
    }

    skyrook::addGameScenarioValues();
    sky::Engine engine;
    skyrook::installGame(engine, {options->contentDir, options->dataDir});
    if (options->level) skyrook::GameConstants::levelNo = *options->level;
    const bool opened = options->scene.empty() ? sky::Scenes::get().openFirst() : sky::Scenes::get().loadNow(options->scene);
    if (!opened) {
        std::fprintf(stderr, "skyrook: scene %s of %s/scenes.json could not be opened\n",
                     options->scene.empty() ? "(the first)" : options->scene.c_str(), options->contentDir.c_str());
        return 2;
    }
    return runHeadless(engine, *options);
}
