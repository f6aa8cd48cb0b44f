/*
 * Switches a car between two owners, the traffic components and the vehicle kit, by enabling one
 * set of parts or releasing the body to physics. onFrame runs one side at a time: in traffic it
 * watches for a reason to leave, and out of it for the moment to return. leaveTraffic and
 * returnWhenUnseen undo each other, so a part switched in one needs its counterpart in the other.
 */
#include "game/city/traffic_driver.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/city/city_traffic.h"
#include "game/city/civilian_car.h"
#include "game/city/out_of_sight.h"
#include "game/city/traffic_route.h"
#include "kits/citygen/road_network.h"
#include "kits/path/path_follower.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_parts.h"

namespace skyrook {
namespace {

// Metres between the points tried along a loop for the one nearest to the car.
constexpr float kPathStep = 1;

}  // namespace

void TrafficDriver::onFrame() {
    if (inTraffic_) {
        if (driver->status != sky::VehicleStatus::AIDriven || seatTaken()) leaveTraffic();
        return;
    }
    // Remembered because the status will have changed again by the time he gets out; without it,
    // the car could not be told from one that nobody drove.
    if (driver->status == sky::VehicleStatus::PlayerDriven) drivenAway_ = true;
    const bool left = !seatTaken() && driver->status != sky::VehicleStatus::PlayerDriven;
    if (drivenAway_ && left) returnWhenUnseen();
}

bool TrafficDriver::seatTaken() const {
    const sky::SceneObject* seat = parts->sitPoint.tryGet();
    return seat != nullptr && !seat->children().empty();
}

void TrafficDriver::leaveTraffic() {
    inTraffic_ = false;
    civilianCar->PauseTheCivilianCar();
    civilianCar->setEnabled(false);
    path->setEnabled(false);
    if (TrafficRoute* way = route.tryGet()) way->setEnabled(false);
    volume->setEnabled(false);
    body->setKinematic(false);
}

void TrafficDriver::returnWhenUnseen() {
    const sky::Vec3 here = object().position();
    if (seen(here)) return;
    TrafficRoute* way = route.tryGet();
    const sky::RoadNetwork* roads = way != nullptr && way->traffic ? way->traffic->roads() : nullptr;
    // The search along the path is needed only without a road network; otherwise the nearest lane
    // supplies the point.
    const float along = roads != nullptr ? 0 : nearestOnPath(here);
    const sky::Vec3 back = roads != nullptr ? roads->nearestLane(here).point : path->pointAt(along);
    if (seen(back)) return;

    // The speeds are cleared before the body turns kinematic, so the motion from the drive is not
    // carried into traffic.
    body->setVelocity({0, 0, 0});
    body->setAngularVelocity({0, 0, 0});
    body->setKinematic(true);
    path->setEnabled(true);
    if (roads != nullptr) {
        way->setEnabled(true);
        way->startNear(here);  // puts the car on its lane, on its way again
    } else {
        // A copy of the points is handed over, so setPoints does not read from the list it may be
        // replacing.
        path->setPoints(std::vector<sky::Vec3>(path->points), along);  // puts the car there, along its lane
    }
    volume->setEnabled(true);
    civilianCar->setEnabled(true);
    driver->setStatus(sky::VehicleStatus::AIDriven);
    civilianCar->ResumeTheCivilianCar();
    inTraffic_ = true;
    // Cleared so that a later exit by status alone does not count as a drive by the player.
    drivenAway_ = false;
}

bool TrafficDriver::seen(sky::Vec3 point) const { return playerCanSee(hero.tryGet(), returnDistance, point); }

// Tries a point every metre from the start, so the result is a whole number of metres: a path of
// 3.5 m is tried at 0, 1, 2 and 3. On a tie the earlier point stays, and an empty path gives 0.
float TrafficDriver::nearestOnPath(sky::Vec3 point) const {
    float best = 0, bestDistance = INFINITY;
    for (float metres = 0; metres < path->length(); metres += kPathStep) {
        const float d = glm::distance(path->pointAt(metres), point);
        if (d < bestDistance) {
            bestDistance = d;
            best = metres;
        }
    }
    return best;
}

void TrafficDriver::describe(sky::Schema<TrafficDriver>& s) {
    s.field("civilianCar", &TrafficDriver::civilianCar)
        .field("path", &TrafficDriver::path)
        .field("route", &TrafficDriver::route)
        .field("driver", &TrafficDriver::driver)
        .field("parts", &TrafficDriver::parts)
        .field("body", &TrafficDriver::body)
        .field("volume", &TrafficDriver::volume)
        .field("hero", &TrafficDriver::hero)
        .field("returnDistance", &TrafficDriver::returnDistance);
}

}  // namespace skyrook
