// The gameplay frame of the whole populated city: the game's own gameplay scene on level 1, played
// headless at 1/60 s frames after the intro and the objective, with every traffic car, pedestrian
// and police officer that the scene's CityPopulation makes, at 1x, 2x and 4x its counts (the
// growth should be linear), and at 0x: the same scene with nobody in the streets. The last case takes every traffic car out of traffic first, as if the
// hero had left each one standing, so that all of them are vehicle-kit cars resting on their
// wheels in the physics: what a traffic car costs at most.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scenes.h"
#include "game/city/city_population.h"
#include "game/game_runtime.h"
#include "game/play/game_play_script.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"
#include "kits/vehicle/vehicle_driver.h"

namespace {

constexpr float kFrameTime = 1.0f / 60;

void seconds(sky::Engine& engine, float s) {
    for (int i = 0; i < static_cast<int>(s / kFrameTime); ++i) engine.tick(kFrameTime);
}

// The gameplay scene's plan with the population's counts multiplied by `scale`; false when the
// scene has no CityPopulation with all three counts.
bool scalePopulation(sky::ScenePlan& plan, int scale) {
    int scaled = 0;
    for (auto& o : plan.objects)
        for (auto& c : o.components) {
            if (c.type->name != "CityPopulation") continue;
            for (auto& f : c.fields)
                if (f.field->name == "trafficCars" || f.field->name == "pedestrians" || f.field->name == "officersPerSite") {
                    f.value = f.value.get<int>() * scale;
                    ++scaled;
                }
        }
    return scaled == 3;
}

void BM_PopulatedCityFrame(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const bool parked = state.range(1) != 0;
    auto engine = std::make_unique<sky::Engine>();
    skyrook::installGame(*engine, {SKYROOK_CONTENT_DIR, ""});
    skyrook::GameConstants::levelNo = 1;
    sky::ScenePlan plan = sky::planSceneFile(SKYROOK_CONTENT_DIR, "scenes/gameplay.json");
    if (!plan.ok() || !scalePopulation(plan, scale)) {
        state.SkipWithError("the gameplay scene has no population to scale");
        return;
    }
    if (!sky::loadScene(*engine, plan, "GamePlay").empty()) {
        state.SkipWithError("the gameplay scene did not load");
        return;
    }
    seconds(*engine, 27.5f);  // the intro and the wake-up
    skyrook::registry::gamePlay()->OkButton_OnClick();
    const skyrook::CityPopulation* population = nullptr;
    for (const auto& c : engine->scene().components())
        if (auto* p = dynamic_cast<skyrook::CityPopulation*>(c.get())) population = p;
    if (population == nullptr) {
        state.SkipWithError("no population");
        return;
    }
    if (parked) {
        for (const auto& c : engine->scene().components())
            if (auto* driver = dynamic_cast<sky::VehicleDriver*>(c.get()); driver != nullptr && driver->status == sky::VehicleStatus::AIDriven)
                driver->setStatus(sky::VehicleStatus::EmptyEngineOn);
        seconds(*engine, 2);  // they leave traffic and settle on their wheels
    }
    for (auto _ : state) engine->tick(kFrameTime);
    state.counters["cars"] = population->madeCars();
    state.counters["pedestrians"] = population->madePedestrians();
    state.counters["officers"] = population->madeOfficers();
    state.SetLabel(std::to_string(scale) + "x population" + (parked ? ", every traffic car parked in the physics" : ""));
}
BENCHMARK(BM_PopulatedCityFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
