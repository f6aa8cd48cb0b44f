// Frame cost of the game's own gameplay scene, loaded from content/ and played headless at 1/60 s
// frames on level 1, after the intro and the objective: the hero standing with the beam off, and
// the hero flying with the laser beam on (a ray cast and a line every frame). Each case runs 3,000
// frames (50 s of play, inside the level's 90 s), so that the clock never runs out while measuring.
// And the hero driving a car at top speed through downtown.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "game/play/game_play_script.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"
#include "game/presentation/tps_player_controller.h"
#include "kits/citygen/city_builder.h"
#include "kits/citygen/city_layout.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_game_control.h"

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


// The hero driving level 1's car at top speed (120 km/h) east through downtown, held in his lane,
// with the city's traffic and pedestrians about: 600 frames, 10 s and some 330 m of street.
void BM_DrivingFrame(benchmark::State& state) {
    auto engine = std::make_unique<sky::Engine>();
    skyrook::installGame(*engine, {SKYROOK_CONTENT_DIR, ""});
    skyrook::GameConstants::levelNo = 1;
    if (!sky::Scenes::get().loadNow("GamePlay")) {
        state.SkipWithError("the gameplay scene did not load");
        return;
    }
    seconds(*engine, 27.5f);
    skyrook::GameManager::_Instence->_gamePlayScript->OkButton_OnClick();
    sky::SceneObject* car = engine->scene().find("Level1CarA");
    sky::SceneObject& hero = skyrook::GameManager::_Instence->_tpsPlayerContoller->object();
    hero.setPosition(engine->scene().find("Level1CarA/Handle")->position());
    seconds(*engine, 0.2f);
    sky::VehicleGameControl::driving = true;  // the get-in button
    seconds(*engine, 6);
    if (hero.parent() == nullptr) {
        state.SkipWithError("the hero did not get in");
        return;
    }
    const sky::CityLayout& city = *engine->scene().find("City")->get<sky::CityBuilder>()->layout();
    const sky::Lane& lane = city.network.lanes()[static_cast<size_t>(city.network.nearestLane({-300, 0, 201}).lane)];
    car->setPosition(city.network.nearestLane({-300, 0, 201}).point + sky::Vec3(0, 0.3f, 0));
    car->setRotation(sky::fromEuler({0, glm::degrees(std::atan2(lane.direction.x, lane.direction.z)), 0}));
    car->get<sky::RigidBody>()->setVelocity(lane.direction * (120 / 3.6f));
    sky::VirtualAxes::registerAxis("Vertical");
    sky::VirtualAxes::registerAxis("Horizontal");
    sky::VirtualAxes::set("Vertical", 1);
    for (auto _ : state) {
        const sky::Vec3 heading = car->rotation() * sky::axis::forward;
        const float ahead = glm::dot(car->position() - lane.start, lane.direction) + 20;
        sky::Vec3 aim = lane.start + lane.direction * ahead - car->position();
        aim = glm::normalize(sky::Vec3(aim.x, 0, aim.z));
        sky::VirtualAxes::set("Horizontal", std::clamp(-3 * (heading.x * aim.z - heading.z * aim.x), -1.0f, 1.0f));
        engine->tick(kFrameTime);
    }
    sky::VirtualAxes::clearAll();
    const float kmh = car->get<sky::VehicleController>()->speedKmh();
    state.counters["km/h at the end"] = kmh;
    state.SetLabel("driving 120 km/h through downtown");
}
BENCHMARK(BM_DrivingFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
