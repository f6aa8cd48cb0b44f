#include "game/presentation/hero_pose.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "kits/character/hero_controller.h"
#include "kits/character/humanoid.h"
#include "kits/character/person_model.h"

namespace skyrook {
namespace {

constexpr float kCrouchSeconds = 0.35f;
// The flight pose blends in and out over about a quarter of a second (to 95% in 0.25 s).
constexpr float kFlightBlendRate = 12;

// Moves `current` towards `target` by the share of the gap that `rate` per second closes.
float approach(float current, float target, float rate, float dt) {
    return current + (target - current) * (1 - std::exp(-rate * dt));
}

// The bone's local rotation moved `amount` of the way from what it is to `degreesX` about x.
void blendTo(sky::Ref<sky::SceneObject>& limb, float degreesX, float amount) {
    if (sky::SceneObject* o = limb.tryGet()) o->setLocalRotation(sky::slerp(o->localRotation(), sky::fromEuler({degreesX, 0, 0}), amount));
}

void turn(sky::Ref<sky::SceneObject>& limb, float degreesX) { blendTo(limb, degreesX, 1); }

// Turns the bone further by `degreesX` about its own x, over the pose it has.
void bend(sky::Ref<sky::SceneObject>& limb, float degreesX) {
    if (sky::SceneObject* o = limb.tryGet()) o->setLocalRotation(o->localRotation() * sky::fromEuler({degreesX, 0, 0}));
}

}  // namespace

void HeroPose::onStart() {
    if (sky::PersonModel* b = body.tryGet()) b->poseEveryFrame();
}

void HeroPose::onLateFrame() {
    const float dt = sky::Time::delta();
    const sky::SceneObject* beam = laserBeam.tryGet();
    const bool aiming = beam != nullptr && beam->shownInTree();
    clock_ += dt;
    const sky::Vec3 v = motor->rigidBody().velocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const bool flying = motor->isFlying;
    if (flying != wasFlying_) crouch_ = kCrouchSeconds;  // take-off or landing
    wasFlying_ = flying;
    crouch_ = std::max(0.0f, crouch_ - dt);
    flight_ = approach(flight_, flying ? 1.0f : 0.0f, kFlightBlendRate, dt);
    if (flight_ < 0.001f) flight_ = 0;
    if (flight_ > 0.999f) flight_ = 1;

    const float fast = std::clamp(speed / fastFlightSpeed, 0.0f, 1.0f);
    lean_ = approach(lean_, flying ? flightLean * fast : 0.0f, 4, dt);
    if (flight_ > 0) {
        // Over the Animator's pose: the legs float together, a little bent; the right fist goes
        // ahead (up, along the leaning body) as the speed rises; the left arm lies along the side.
        const float drift = 4 * std::sin(clock_ * 2.2f);
        blendTo(leftUpperLeg, -6 + drift, flight_);
        blendTo(rightUpperLeg, -6 - drift, flight_);
        blendTo(leftLowerLeg, 10, flight_);
        blendTo(rightLowerLeg, 10, flight_);
        if (!aiming) {
            blendTo(rightUpperArm, -175 * fast, flight_);
            blendTo(rightLowerArm, 0, flight_);
        }
        blendTo(leftUpperArm, -15 * fast, flight_);
        blendTo(leftLowerArm, 20 * (1 - fast), flight_);
    }
    if (sky::SceneObject* h = hips.tryGet()) {
        h->setLocalRotation(sky::slerp(h->localRotation(), sky::fromEuler({lean_, 0, 0}), flight_));
        if (flight_ > 0) {
            // The stride's rise and fall of the hips gives way to the body's rest height.
            sky::Vec3 at = h->localPosition();
            at.y += (sky::humanoidSkeleton()[0].rest.y - at.y) * flight_;
            h->setLocalPosition(at);
        }
    }
    // The crouch: thighs forward, shins back by twice as much, the hips down so the feet stay put.
    const float knees = 55 * std::sin(3.14159f * crouch_ / kCrouchSeconds);
    if (knees > 0) {
        bend(leftUpperLeg, -knees);
        bend(rightUpperLeg, -knees);
        bend(leftLowerLeg, 2 * knees);
        bend(rightLowerLeg, 2 * knees);
        if (sky::SceneObject* h = hips.tryGet(); h != nullptr && !flying)
            h->setLocalPosition(h->localPosition() - sky::Vec3{0, sky::humanoidLegLength() * (1 - std::cos(glm::radians(knees))), 0});
    }
    powerArms(dt);
    if (sky::SceneObject* arm = rightUpperArm.tryGet()) {
        // From the way the arm hangs, not from Euler angles, which turn over past straight ahead.
        const sky::Vec3 along = arm->localRotation() * sky::Vec3{0, -1, 0};
        rightArm_ = -glm::degrees(std::atan2(along.z, -along.y));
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
        const float angle = -180 * up + 150 * down;
        for (auto* arm : {&leftUpperArm, &rightUpperArm}) turn(*arm, angle);
        for (auto* arm : {&leftLowerArm, &rightLowerArm}) turn(*arm, 0);
        return true;
    }
    if (blastFor_ >= 0) {
        const float out = std::clamp(blastFor_ / 0.15f, 0.0f, 1.0f);
        for (auto* arm : {&leftUpperArm, &rightUpperArm}) turn(*arm, -90 * out);
        for (auto* arm : {&leftLowerArm, &rightLowerArm}) turn(*arm, 0);
        return true;
    }
    return false;
}

void HeroPose::describe(sky::Schema<HeroPose>& s) {
    s.field("motor", &HeroPose::motor)
        .field("body", &HeroPose::body)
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
        .field("fastFlightSpeed", &HeroPose::fastFlightSpeed)
        .field("flightLean", &HeroPose::flightLean);
}

}  // namespace skyrook
