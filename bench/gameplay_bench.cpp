// Frame cost of the game's own gameplay scene, loaded from content/ and played headless at 1/60 s
// frames on level 1, after the intro and the objective: the hero standing with the beam off, and
// the hero flying with the laser beam on (a ray cast and a line every frame). Each case runs 3,000
// frames (50 s of play, inside the level's 90 s), so that the clock never runs out while measuring.
// And the hero driving a car at top speed through downtown.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/downtown_drive.h"
#include "engine/core/engine.h"
#include "engine/input/virtual_axes.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "game/play/game_play_script.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"
#include "kits/vehicle/vehicle_controller.h"

namespace {

constexpr float kFrameTime = 1.0f / 60;

void seconds(sky::Engine& engine, float s) {
    for (int i = 0; i < static_cast<int>(s / kFrameTime); ++i) engine.tick(kFrameTime);
}

// Level 1 of the gameplay scene, past the intro and the wake-up; null (the case skipped) when the
// scene does not load.
std::unique_ptr<sky::Engine> levelOneInPlay(benchmark::State& state) {
    auto engine = std::make_unique<sky::Engine>();
    skyrook::installGame(*engine, {SKYROOK_CONTENT_DIR, ""});
    skyrook::GameConstants::levelNo = 1;
    if (!sky::Scenes::get().loadNow("GamePlay")) {
        state.SkipWithError("the gameplay scene did not load");
        return nullptr;
    }
    seconds(*engine, 27.5f);
    return engine;
}

void BM_GameplayFrame(benchmark::State& state) {
    const bool flyingWithBeam = state.range(0) != 0;
    auto engine = levelOneInPlay(state);
    if (!engine) return;
    skyrook::GamePlayScript& play = *skyrook::registry::gamePlay();
    play.OkButton_OnClick();
    if (flyingWithBeam) {
        play.FlyingButton_Onclick();
        play.OnPointerDown_UpButton();
        seconds(*engine, 1.5f);
        play.OnPointerUp_UpButton();
        play.magic1();
        seconds(*engine, 0.6f);
        if (!play.leser->shownInTree()) state.SkipWithError("the beam did not come on");
    }
    for (auto _ : state) engine->tick(kFrameTime);
    state.SetLabel(flyingWithBeam ? "flying, beam on" : "standing, beam off");
}
BENCHMARK(BM_GameplayFrame)->Arg(0)->Arg(1)->Iterations(3000)->Unit(benchmark::kMicrosecond);


// The hero driving level 1's car at top speed (120 km/h) east through downtown, held in his lane,
// with the city's traffic and pedestrians about: 600 frames, 10 s and some 330 m of street.
void BM_DrivingFrame(benchmark::State& state) {
    auto engine = levelOneInPlay(state);
    if (!engine) return;
    skyrook::registry::gamePlay()->OkButton_OnClick();
    const auto drive = bench::startDriving(*engine, state, [&] { engine->tick(kFrameTime); });
    if (!drive) return;
    for (auto _ : state) {
        drive->steer();
        engine->tick(kFrameTime);
    }
    sky::VirtualAxes::clearAll();
    state.counters["km/h at the end"] = drive->car->get<sky::VehicleController>()->speedKmh();
    state.SetLabel("driving 120 km/h through downtown");
}
BENCHMARK(BM_DrivingFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
