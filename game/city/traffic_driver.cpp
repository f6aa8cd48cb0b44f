/*
 * Switches a car between following its traffic path and being driven or left standing, checked
 * every frame. Leaving happens at once and hands the car to physics. Going back needs three
 * things: the player has driven it, nobody is in it, and neither the car nor its re-entry point is
 * seen. inTraffic_ and drivenAway_ carry that state from frame to frame.
 */
#include "game/city/traffic_driver.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "game/city/civilian_car.h"
#include "kits/path/path_follower.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_parts.h"

namespace skyrook {
namespace {

// Beyond this a car is a speck even in the middle of the view.
constexpr float kSightRange = 180;
// Metres between the points tried along a loop for the one nearest to the car.
constexpr float kPathStep = 1;

}  // namespace

void TrafficDriver::onFrame() {
    if (inTraffic_) {
        if (driver->status != sky::VehicleStatus::AIDriven || seatTaken()) leaveTraffic();
        return;
    }
    // First tested the frame after the car left traffic. It latches, because the status has
    // changed again by the time the car stands empty.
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
    volume->setEnabled(false);
    body->setKinematic(false);
}

void TrafficDriver::returnWhenUnseen() {
    const sky::Vec3 here = object().position();
    if (seen(here)) return;
    // The loop is walked only after the car itself proves unseen, so a car in view costs no path
    // search.
    const float along = nearestOnPath(here);
    if (seen(path->pointAt(along))) return;

    body->setVelocity({0, 0, 0});
    body->setAngularVelocity({0, 0, 0});
    body->setKinematic(true);
    // Passes a copy of the follower's own points: the loop stays the same and only the distance
    // along it changes.
    path->setPoints(std::vector<sky::Vec3>(path->points), along);  // puts the car there, along its lane
    path->setEnabled(true);
    volume->setEnabled(true);
    civilianCar->setEnabled(true);
    // Must be AIDriven before the next onFrame, which would otherwise take the car straight out of
    // traffic again.
    driver->setStatus(sky::VehicleStatus::AIDriven);
    civilianCar->ResumeTheCivilianCar();
    inTraffic_ = true;
    drivenAway_ = false;
}

bool TrafficDriver::seen(sky::Vec3 point) const {
    if (const sky::SceneObject* h = hero.tryGet(); h != nullptr && glm::distance(h->position(), point) < returnDistance)
        return true;
    const sky::Camera* camera = sky::Camera::main();
    if (camera == nullptr) return false;
    // x and y run from 0 to 1 across the view and z is the depth: x 1.1 still counts as seen, x
    // 1.2 does not, nor does depth 200.
    const sky::Vec3 v = camera->worldToViewportPoint(point);
    // A little round the view's edges: a car's body reaches past its centre.
    const bool inView = v.z > 0 && v.x > -0.15f && v.x < 1.15f && v.y > -0.15f && v.y < 1.15f;
    return inView && v.z < kSightRange;
}

float TrafficDriver::nearestOnPath(sky::Vec3 point) const {
    float best = 0, bestDistance = INFINITY;
    // A loop 2.5 m long is tried at 0, 1 and 2; of equal distances the first is kept, and a zero
    // length gives 0.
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
        .field("driver", &TrafficDriver::driver)
        .field("parts", &TrafficDriver::parts)
        .field("body", &TrafficDriver::body)
        .field("volume", &TrafficDriver::volume)
        .field("hero", &TrafficDriver::hero)
        .field("returnDistance", &TrafficDriver::returnDistance);
}

}  // namespace skyrook
