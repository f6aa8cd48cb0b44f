#include "game/presentation/hero_pose.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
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
    const sky::SceneObject* beam = laserBeam.tryGet();
    const bool aiming = beam != nullptr && beam->shownInTree();
    // The laser aims the right arm itself.
    auto turnRight = [aiming](sky::Ref<sky::SceneObject>& limb, float degreesX) {
        if (!aiming) turn(limb, degreesX);
    };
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
        turnRight(rightUpperArm, kLimbRest - 175 * fast);
        turnRight(rightLowerArm, 0);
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
        turnRight(rightUpperArm, kLimbRest - swing * 0.8f);
        turn(leftLowerArm, -20 * stride);
        turnRight(rightLowerArm, -20 * stride);
    }
    if (sky::SceneObject* h = hips.tryGet()) h->setLocalEulerAngles({lean_, 0, 0});
    powerArms(dt);
    if (sky::SceneObject* arm = rightUpperArm.tryGet()) {
        rightArm_ = arm->localEulerAngles().x;
        if (rightArm_ > 180) rightArm_ -= 360;
    }

    // The cape streams behind: from hanging straight down at rest towards lying level behind the
    // hero at full speed, in the world; the chest's own lean is taken off, so that in fast flight
    // it lies along the back. It flutters with the speed.
    const float trail = std::clamp(speed / fastFlightSpeed, 0.0f, 1.0f);
    const float flutter = (flying ? 6.0f : 2.0f) * trail * std::sin(clock_ * 13);
    capeAngle_ = approach(capeAngle_, std::max(6.0f, 6 + 80 * trail - lean_), 5, dt);
    if (sky::SceneObject* c = cape.tryGet()) c->setLocalEulerAngles({capeAngle_ + flutter, 0, 0});
}

bool HeroPose::powerArms(float dt) {
    sky::Animator* a = animator.tryGet();
    if (a == nullptr) return false;
    const bool strike = a->getBool("magic2"), blast = a->getBool("magic3");
    strikeFor_ = strike ? (strikeFor_ < 0 ? 0 : strikeFor_ + dt) : -1;
    blastFor_ = blast ? (blastFor_ < 0 ? 0 : blastFor_ + dt) : -1;
    if (strikeFor_ >= 0) {
        // Up overhead in 0.3 s, down in front by 0.45 s, then held low.
        const float up = std::clamp(strikeFor_ / 0.3f, 0.0f, 1.0f);
        const float down = std::clamp((strikeFor_ - 0.3f) / 0.15f, 0.0f, 1.0f);
        const float angle = kLimbRest - 180 * up + 150 * down;
        for (auto* arm : {&leftUpperArm, &rightUpperArm}) turn(*arm, angle);
        for (auto* arm : {&leftLowerArm, &rightLowerArm}) turn(*arm, 0);
        return true;
    }
    if (blastFor_ >= 0) {
        const float out = std::clamp(blastFor_ / 0.15f, 0.0f, 1.0f);
        for (auto* arm : {&leftUpperArm, &rightUpperArm}) turn(*arm, kLimbRest - 90 * out);
        for (auto* arm : {&leftLowerArm, &rightLowerArm}) turn(*arm, 0);
        return true;
    }
    return false;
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
        .field("animator", &HeroPose::animator)
        .field("laserBeam", &HeroPose::laserBeam)
        .field("runSpeed", &HeroPose::runSpeed)
        .field("fastFlightSpeed", &HeroPose::fastFlightSpeed)
        .field("flightLean", &HeroPose::flightLean);
}

}  // namespace skyrook
