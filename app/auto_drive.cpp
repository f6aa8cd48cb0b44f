#include "app/auto_drive.h"

#include <algorithm>
#include <cmath>

#include "app/hero_controls.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/physics/rigid_body.h"
#include "game/state/registry.h"
#include "game/vehicles/drive_vehicle_tps.h"
#include "game/vehicles/get_in_prompt.h"
#include "kits/character/hero_controller.h"
#include "kits/character/third_person_camera.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_parts.h"

namespace skyrook {
namespace {

const std::string kGetInButton = "Canvas/HUD/VehicleHud/GetInButton";
const std::string kGetOutButton = "Canvas/HUD/VehicleHud/DrivePanel/GetOutButton";
constexpr float kVehicleReach = 60;       // metres: a parked car farther from the hero is not walked to
constexpr float kTurnAroundMetres = 40;
constexpr float kFacingDegrees = 20;      // on foot, the hero walks once the view is this close to the handle
constexpr float kFullSteerDegrees = 25;   // the wheel is full over for the target this far to a side
constexpr float kCrawling = 1.5f;         // metres per second: under full throttle, no headway
constexpr double kCrawlSeconds = 1.5;     // crawling this long backs the vehicle up
constexpr double kReverseSeconds = 1.5;
constexpr double kStopSeconds = 3;        // braking at most this long before getting out
constexpr float kStopped = 1;             // metres per second
constexpr double kWalkSeconds = 20;       // to the handle
constexpr double kBoardSeconds = 10;      // from the press of Get in to the seat, or out of it again
constexpr double kChaseSeconds = 45;
constexpr float kRamReach = 25;           // metres: this near the car getting away, the chase slows down
constexpr float kRamSpeed = 6;            // to this many metres per second: a knock
constexpr float kTailMetres = 1.5f;       // behind the centre of the fleeing car's tail: the point the knock goes for
constexpr float kShoveSpeed = 7;          // metres per second while shoving a stopped car
constexpr float kShoveBehind = 3;         // metres behind the car (away from the goal) to shove it from
constexpr float kShoveAside = 2;          // and at most this far off the line through it to the goal
constexpr float kLineUpMetres = 8;        // the spot behind it from which a shove starts
constexpr double kPressAgainSeconds = 1.5;  // still seated this long after Get out: press it again

float degrees(float radians) { return radians * 180.0f / 3.14159265f; }

// Degrees from `heading` round to `want` on the ground plane (positive: `want` is to the right).
float turnTo(sky::Vec3 heading, sky::Vec3 want) {
    return degrees(std::atan2(heading.z * want.x - heading.x * want.z, heading.x * want.x + heading.z * want.z));
}

DriveVehicleTPS* heroDrive() {
    sky::HeroController* hero = registry::find(registry::heroController);
    return hero ? hero->object().get<DriveVehicleTPS>() : nullptr;
}

}  // namespace

double AutoDrive::inPhase() const { return engine_.unscaledTime() - phaseSince_; }

void AutoDrive::enter(Phase phase) {
    phase_ = phase;
    phaseSince_ = engine_.unscaledTime();
    slowSince_ = -1;
}

bool AutoDrive::start(sky::SceneObject& target, sky::Vec3 goal) {
    goal_ = goal;
    sky::HeroController* hero = registry::find(registry::heroController);
    if (hero == nullptr) return false;
    const sky::Vec3 at = hero->object().position();
    // The nearest, counting one that faces against the way the target goes (it drives off the way
    // it faces, and is shoved on that way) as this much farther: it would have to turn in the
    // street first.
    const sky::Vec3 toTarget = target.forward();
    sky::SceneObject* nearest = nullptr;
    float best = 1e9f;
    for (sky::SceneObject* root : engine_.scene().roots()) {
        const auto* driver = root->get<sky::VehicleDriver>();
        const auto* parts = root->get<sky::CarParts>();
        if (driver == nullptr || parts == nullptr || parts->handleTrigger.tryGet() == nullptr || !root->shownInTree()) continue;
        if (driver->status != sky::VehicleStatus::EmptyEngineOff && driver->status != sky::VehicleStatus::EmptyEngineOn) continue;
        const float d = glm::distance(root->position(), at);
        if (d > kVehicleReach) continue;
        const float score = d + (glm::dot(root->forward(), toTarget) < 0 ? kTurnAroundMetres : 0);
        if (score < best) best = score, nearest = root;
    }
    if (nearest == nullptr) return false;
    vehicle_ = *nearest;
    target_ = target;
    enter(Phase::ToVehicle);
    return true;
}

void AutoDrive::abandon() {
    controls_.letGo();
    phase_ = Phase::Idle;
}

void AutoDrive::walkToTheHandle() {
    sky::SceneObject* vehicle = vehicle_.tryGet();
    const auto* parts = vehicle ? vehicle->get<sky::CarParts>() : nullptr;
    sky::SceneObject* handle = parts ? parts->handleTrigger.tryGet() : nullptr;
    sky::ThirdPersonCamera* view = registry::find(registry::heroCamera);
    sky::HeroController* hero = registry::find(registry::heroController);
    if (handle == nullptr || view == nullptr || hero == nullptr || inPhase() > kWalkSeconds) return abandon();
    const auto* prompt = hero->object().get<GetInPrompt>();
    sky::SceneObject* getIn = engine_.scene().find(kGetInButton);
    if (prompt != nullptr && prompt->vehicle() == vehicle && getIn != nullptr && getIn->shownInTree()) {
        controls_.move(0, 0);
        if (controls_.click(getIn)) {
            ++drives_;
            enter(Phase::GettingIn);
        }
        return;
    }
    // The handle's volume reaches round the whole car: walking at the car itself finds it.
    const sky::Vec2 off = controls_.lookAlong(view->object().position(), vehicle->position());
    controls_.move(0, std::abs(off.x) < kFacingDegrees ? 1.0f : 0.0f);
}

void AutoDrive::steerAt(sky::Vec3 point, float topSpeed) {
    sky::SceneObject& vehicle = *vehicle_.tryGet();
    const sky::Vec3 way = point - vehicle.position();
    const float turn = turnTo(vehicle.forward(), way);
    const float steer = std::clamp(turn / kFullSteerDegrees, -1.0f, 1.0f);
    const auto* body = vehicle.get<sky::RigidBody>();
    const float speed = body ? glm::length(sky::Vec2{body->velocity().x, body->velocity().z}) : 0;
    const double now = engine_.unscaledTime();
    if (phase_ == Phase::Reversing) {
        // Backing up with the wheel the other way turns the nose towards the target.
        controls_.move(reverseSteer_, -1);
        if (inPhase() > kReverseSeconds) enter(Phase::Driving);
        return;
    }
    const float throttle = speed > topSpeed ? -0.5f : std::abs(turn) < 60 ? 1.0f : 0.5f;
    controls_.move(steer, throttle);
    if (speed >= kCrawling || throttle < 0) {
        slowSince_ = -1;
    } else if (slowSince_ < 0) {
        slowSince_ = now;
    } else if (now - slowSince_ > kCrawlSeconds) {
        reverseSteer_ = -steer;
        enter(Phase::Reversing);
    }
}

void AutoDrive::getOut() {
    controls_.move(0, 0);
    if (controls_.click(engine_.scene().find(kGetOutButton))) enter(Phase::GettingOut);
}

void AutoDrive::frame(bool fleeing) {
    sky::SceneObject* vehicle = vehicle_.tryGet();
    if (phase_ == Phase::Idle || vehicle == nullptr) return abandon();
    const sky::VehicleDriver* driven = sky::VehicleDriver::playerVehicle();
    const bool seated = driven != nullptr && &driven->object() == vehicle;
    switch (phase_) {
        case Phase::Idle:
            return;
        case Phase::ToVehicle:
            return walkToTheHandle();
        case Phase::GettingIn: {
            const DriveVehicleTPS* drive = heroDrive();
            if (seated && drive != nullptr && drive->playerCarStatus == PlayerCarStatus::Sit) return enter(Phase::Driving);
            if (inPhase() > kBoardSeconds) return abandon();
            return;
        }
        case Phase::Driving:
        case Phase::Reversing: {
            sky::SceneObject* target = target_.tryGet();
            if (!seated) return abandon();
            // Counted: the car is in; the drive is over.
            if (target == nullptr || !target->compareTag("car") || inPhase() > kChaseSeconds) return enter(Phase::Stopping);
            const float near = glm::distance(target->position(), vehicle->position()) < kRamReach ? kRamSpeed : 1e9f;
            // Fleeing: from far, straight for it; close, in from straight behind it (a knock on its
            // tail keeps it on its lane; one on a corner throws it at the kerb).
            if (fleeing) {
                const bool close = near < 1e9f;
                return steerAt(close ? target->position() - target->forward() * kTailMetres : target->position(), near);
            }
            // Stopped: shoved from the side away from the goal. From anywhere else the car comes
            // round to a spot behind it on the line from the goal first.
            sky::Vec3 way = goal_ - target->position();
            way.y = 0;
            way = glm::length(way) > 1e-3f ? glm::normalize(way) : vehicle->forward();
            const sky::Vec3 from = vehicle->position() - target->position();
            const float behind = -glm::dot(from, way);
            const float aside = glm::length(sky::Vec2{from.x + way.x * behind, from.z + way.z * behind});
            if (behind > kShoveBehind && aside < kShoveAside) return steerAt(target->position(), kShoveSpeed);
            return steerAt(target->position() - way * kLineUpMetres, kShoveSpeed);
        }
        case Phase::Stopping: {
            const auto* body = vehicle->get<sky::RigidBody>();
            const float speed = body ? glm::length(body->velocity()) : 0;
            if (speed > kStopped && inPhase() < kStopSeconds) {
                // Brake: throttle against the way it rolls.
                const float along = body ? glm::dot(body->velocity(), vehicle->forward()) : 0;
                return controls_.move(0, along > 0 ? -1.0f : 1.0f);
            }
            return getOut();
        }
        case Phase::GettingOut: {
            const DriveVehicleTPS* drive = heroDrive();
            if (!seated && (drive == nullptr || drive->playerCarStatus == PlayerCarStatus::Idle)) return abandon();
            // A press too soon after getting in is not taken: press again.
            if (seated && inPhase() > kPressAgainSeconds) return getOut();
            if (inPhase() > kBoardSeconds) return abandon();
            return;
        }
    }
}

}  // namespace skyrook
