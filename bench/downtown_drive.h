#pragma once
// Level 1's car driven at top speed (120 km/h) east through downtown and held in its lane, with
// the city's traffic and pedestrians about: the set-up after the objective, and the steering
// before each frame. Shared by the headless and the window's driving benchmarks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/engine.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/rigid_body.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/registry.h"
#include "kits/citygen/city_builder.h"
#include "kits/citygen/city_layout.h"
#include "kits/vehicle/vehicle_game_control.h"

namespace bench {

struct DowntownDrive {
    sky::SceneObject* car = nullptr;
    sky::Lane lane;

    /// The steering of the frame to come: towards a point 20 m ahead on the lane, full throttle.
    void steer() const {
        const sky::Vec3 heading = car->rotation() * sky::axis::forward;
        const float ahead = glm::dot(car->position() - lane.start, lane.direction) + 20;
        sky::Vec3 aim = lane.start + lane.direction * ahead - car->position();
        aim = glm::normalize(sky::Vec3(aim.x, 0, aim.z));
        sky::VirtualAxes::set("Horizontal", std::clamp(-3 * (heading.x * aim.z - heading.z * aim.x), -1.0f, 1.0f));
    }
};

/// The hero gets into level 1's car (`tick` runs one 1/60 s frame) and the car is set going down
/// the lane; nothing, with the benchmark skipped, when he does not get in.
template <class Tick>
std::optional<DowntownDrive> startDriving(sky::Engine& engine, benchmark::State& state, Tick tick) {
    const auto seconds = [&](float s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) tick();
    };
    DowntownDrive drive;
    drive.car = engine.scene().find("Level1CarA");
    sky::SceneObject& hero = skyrook::registry::hero()->object();
    hero.setPosition(engine.scene().find("Level1CarA/Handle")->position());
    seconds(0.2f);
    sky::VehicleGameControl::driving() = true;  // the get-in button
    seconds(6);
    if (hero.parent() == nullptr) {
        state.SkipWithError("the hero did not get in");
        return std::nullopt;
    }
    const sky::CityLayout& city = *engine.scene().find("City")->get<sky::CityBuilder>()->layout();
    const auto start = city.network.nearestLane({-300, 0, 201});
    drive.lane = city.network.lanes()[static_cast<size_t>(start.lane)];
    drive.car->setPosition(start.point + sky::Vec3(0, 0.3f, 0));
    drive.car->setRotation(sky::fromEuler({0, glm::degrees(std::atan2(drive.lane.direction.x, drive.lane.direction.z)), 0}));
    drive.car->get<sky::RigidBody>()->setVelocity(drive.lane.direction * (120 / 3.6f));
    sky::VirtualAxes::registerAxis("Vertical");
    sky::VirtualAxes::registerAxis("Horizontal");
    sky::VirtualAxes::set("Vertical", 1);
    return drive;
}

}  // namespace bench
