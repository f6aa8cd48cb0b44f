// Frame cost of the game's own gameplay scene, loaded from content/ and played headless at 1/60 s
// frames on level 1, after the intro and the objective: the hero standing with the beam off, and
// the hero flying with the laser beam on (a ray cast and a line every frame). Each case runs 3,000
// frames (50 s of play, inside the level's 90 s), so that the clock never runs out while measuring.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "game/play/game_play_script.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"

namespace {

constexpr float kFrameTime = 1.0f / 60;

void seconds(sky::Engine& engine, float s) {
    for (int i = 0; i < static_cast<int>(s / kFrameTime); ++i) engine.tick(kFrameTime);
}

void BM_GameplayFrame(benchmark::State& state) {
    const bool flyingWithBeam = state.range(0) != 0;
    auto engine = std::make_unique<sky::Engine>();
    skyrook::installGame(*engine, {SKYROOK_CONTENT_DIR, ""});
    skyrook::GameConstants::levelNo = 1;
    if (!sky::Scenes::get().loadNow("GamePlay")) {
        state.SkipWithError("the gameplay scene did not load");
        return;
    }
    seconds(*engine, 27.5f);  // the intro and the wake-up
    skyrook::GamePlayScript& play = *skyrook::GameManager::_Instence->_gamePlayScript;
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

}  // namespace
