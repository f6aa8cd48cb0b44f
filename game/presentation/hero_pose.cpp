#include "game/presentation/hero_pose.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "kits/character/hero_controller.h"

namespace skyrook {
namespace {

constexpr float kCrouchSeconds = 0.35f;
constexpr float kLimbRest = 90;  // the limbs hang straight down at 90 degrees about x

// Moves `current` towards `target` by the share of the gap that `rate` per second closes.
float approach(float current, float target, float rate, float dt) {
    return current + (target - current) * (1 - std::exp(-rate * dt));
}

void turn(sky::Ref<sky::SceneObject>& limb, float degreesX) {
    if (sky::SceneObject* o = limb.tryGet()) o->setLocalEulerAngles({degreesX, 0, 0});
}

}  // namespace

void HeroPose::onLateFrame() {
    const float dt = sky::Time::delta();
    clock_ += dt;
    const sky::Vec3 v = motor->rigidBody().velocity();
    const float ground = std::hypot(v.x, v.z);
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const bool flying = motor->isFlying;
    if (flying != wasFlying_) crouch_ = kCrouchSeconds;  // take-off or landing
    wasFlying_ = flying;
    crouch_ = std::max(0.0f, crouch_ - dt);
    const float knees = 55 * std::sin(3.14159f * crouch_ / kCrouchSeconds);

    if (flying) {
        const float fast = std::clamp(speed / fastFlightSpeed, 0.0f, 1.0f);
        lean_ = approach(lean_, flightLean * fast, 4, dt);
        const float drift = 4 * std::sin(clock_ * 2.2f);  // legs float a little
        turn(leftUpperLeg, kLimbRest - 6 + drift - knees);
        turn(rightUpperLeg, kLimbRest - 6 - drift - knees);
        turn(leftLowerLeg, 10 + knees * 2);
        turn(rightLowerLeg, 10 + knees * 2);
        // The right fist goes ahead (up, along the leaning body) as the speed rises; the left arm
        // lies along the side.
        turn(rightUpperArm, kLimbRest - 175 * fast);
        turn(rightLowerArm, 0);
        turn(leftUpperArm, kLimbRest - 15 * fast);
        turn(leftLowerArm, 20 * (1 - fast));
    } else {
        lean_ = approach(lean_, std::clamp(ground / runSpeed, 0.0f, 1.0f) * 12, 6, dt);
        const float stride = std::clamp(ground / runSpeed, 0.0f, 1.0f);
        phase_ += dt * (4 + 6 * stride) * (ground > 0.2f ? 1.0f : 0.0f);
        const float swing = std::sin(phase_) * (25 + 25 * stride) * std::min(1.0f, ground / 0.8f);
        turn(leftUpperLeg, kLimbRest - swing - knees);
        turn(rightUpperLeg, kLimbRest + swing - knees);
        turn(leftLowerLeg, std::max(0.0f, -std::sin(phase_)) * 50 * stride + knees * 2);
        turn(rightLowerLeg, std::max(0.0f, std::sin(phase_)) * 50 * stride + knees * 2);
        turn(leftUpperArm, kLimbRest + swing * 0.8f);
        turn(rightUpperArm, kLimbRest - swing * 0.8f);
        turn(leftLowerArm, -20 * stride);
        turn(rightLowerArm, -20 * stride);
    }
    if (sky::SceneObject* h = hips.tryGet()) h->setLocalEulerAngles({lean_, 0, 0});

    // The cape streams behind: from hanging straight down at rest towards lying level behind the
    // hero at full speed, in the world; the chest's own lean is taken off, so that in fast flight
    // it lies along the back. It flutters with the speed.
    const float trail = std::clamp(speed / fastFlightSpeed, 0.0f, 1.0f);
    const float flutter = (flying ? 6.0f : 2.0f) * trail * std::sin(clock_ * 13);
    capeAngle_ = approach(capeAngle_, std::max(6.0f, 6 + 80 * trail - lean_), 5, dt);
    if (sky::SceneObject* c = cape.tryGet()) c->setLocalEulerAngles({capeAngle_ + flutter, 0, 0});
}

void HeroPose::describe(sky::Schema<HeroPose>& s) {
    s.field("motor", &HeroPose::motor)
        .field("hips", &HeroPose::hips)
        .field("leftUpperArm", &HeroPose::leftUpperArm)
        .field("rightUpperArm", &HeroPose::rightUpperArm)
        .field("leftLowerArm", &HeroPose::leftLowerArm)
        .field("rightLowerArm", &HeroPose::rightLowerArm)
        .field("leftUpperLeg", &HeroPose::leftUpperLeg)
        .field("rightUpperLeg", &HeroPose::rightUpperLeg)
        .field("leftLowerLeg", &HeroPose::leftLowerLeg)
        .field("rightLowerLeg", &HeroPose::rightLowerLeg)
        .field("cape", &HeroPose::cape)
        .field("runSpeed", &HeroPose::runSpeed)
        .field("fastFlightSpeed", &HeroPose::fastFlightSpeed)
        .field("flightLean", &HeroPose::flightLean);
}

}  // namespace skyrook
