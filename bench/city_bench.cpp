// The city of the gameplay scene: laying it out from its description, and loading the whole
// "GamePlay" scene with the city built (the scene file, every object, the city's meshes and
// colliders), as a level start does.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/scene/scene_errors.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "game/state/game_constants.h"
#include "kits/citygen/city_description.h"
#include "kits/citygen/city_layout.h"

namespace {

void BM_CityLayout(benchmark::State& state) {
    sky::CityDescription d;
    sky::SceneErrors errors;
    if (!sky::loadCityDescription(std::string(SKYROOK_CONTENT_DIR) + "/city/city.json", d, errors)) {
        state.SkipWithError("the city description did not load");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(sky::buildCityLayout(d).pieces.size());
}
BENCHMARK(BM_CityLayout)->Unit(benchmark::kMillisecond);

void BM_GameplaySceneLoadWithCity(benchmark::State& state) {
    auto engine = std::make_unique<sky::Engine>();
    skyrook::installGame(*engine, {SKYROOK_CONTENT_DIR, ""});
    skyrook::GameConstants::levelNo = 1;
    for (auto _ : state) {
        if (!sky::Scenes::get().loadNow("GamePlay")) {
            state.SkipWithError("the gameplay scene did not load");
            return;
        }
    }
}
BENCHMARK(BM_GameplaySceneLoadWithCity)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
