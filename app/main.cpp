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
#include "game/state/game_constants.h"

#ifndef SKYROOK_DEFAULT_CONTENT_DIR
#define SKYROOK_DEFAULT_CONTENT_DIR "content"
#endif

namespace {

int runHeadless(sky::Engine& engine, const skyrook::AppOptions& options) {
    const float frameTime = options.frameTime.value_or(1.0f / 60.0f);
    if (!options.script.empty()) {
        std::string error;
        auto scenario = skyrook::Scenario::load(options.script, error);
        if (!scenario) {
            std::fprintf(stderr, "skyrook: %s\n", error.c_str());
            return 2;
        }
        skyrook::ScenarioOptions run;
        run.frameTime = frameTime;
        if (!scenario->run(engine, run)) {
            std::fprintf(stderr, "skyrook: %s\n", scenario->failure().c_str());
            return 1;
        }
        std::printf("scenario passed: %s\n", options.script.c_str());
        return 0;
    }
    const long long frames = options.frames.value_or(600);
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
