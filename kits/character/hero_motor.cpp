/*
 * Turns a stored movement request into body velocity, yaw and ground state. move() records
 * direction and magnitude, onPhysicsStep blends the planar velocity towards them, and onFrame
 * turns the hero, runs the hook and then measures the ground. The request persists between calls,
 * so a caller has to send zero or call stop() to end it.
 */
#include "kits/character/hero_motor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "kits/character/motion.h"

namespace sky {

void HeroMotor::move(Vec3 worldDirection) {
    const Vec3 flat = planar(worldDirection);
    const float length = glm::length(flat);
    // Written as a negation so that a NaN length also counts as no request and is never divided
    // by.
    if (!(length > 1e-6f)) {
        direction_ = Vec3(0);
        magnitude_ = 0;
        return;
    }
    direction_ = flat / length;
    magnitude_ = std::min(length, 1.0f);
}

void HeroMotor::stop() {
    move(Vec3(0));
    // Without this the next physics step would blend on from the old velocity and the hero would
    // glide.
    planarVelocity_ = Vec3(0);
    if (RigidBody* body = body_.tryGet(); body != nullptr && !body->isKinematic)
        body->setVelocity({0, body->velocity().y, 0});
}

float HeroMotor::targetSpeed() const {
    if (magnitude_ <= 0) return 0;
    if (isSprinting) return sprintSpeed * magnitude_;
    // Half stick walks, full stick runs, in between blends.
    if (magnitude_ <= 0.5f) return walkSpeed * magnitude_ * 2;
    // With the default speeds, stick 0.25 gives 1 m/s, 0.5 gives 2 and 0.75 gives 2.5; both
    // branches meet at walkSpeed.
    return lerp(walkSpeed, runSpeed, (magnitude_ - 0.5f) * 2);
}

void HeroMotor::onStart() {
    body_ = object().get<RigidBody>();
    capsule_ = object().getInChildren<CapsuleCollider>();
    if (!body_) Log::error(object().path() + ": the hero motor needs a RigidBody on its object");
}

RigidBody& HeroMotor::rigidBody() const { return *body_; }

bool HeroMotor::carried() const { return body_->isKinematic; }

void HeroMotor::onFrame() {
    if (body_ && !carried()) turnTowards(object(), direction_, rotationSpeed * Time::delta());
    if (beforeGroundCheck) beforeGroundCheck(*this);
    // While the check is left out, the grounded flag and ground distance keep their last values.
    if (!isFlying && !skipGroundCheck) checkGround();
}

void HeroMotor::checkGround() {
    const Vec3 down = -axis::up;
    const Vec3 centre = capsule_ ? object().transformPoint(capsule_->center()) : object().position();
    const float halfHeight = capsule_ ? capsule_->height() * 0.5f * object().lossyScale().y : 0.0f;
    groundDistance_ = groundCheckDistance;
    if (auto* world = Engine::current().module<PhysicsWorld>()) {
        // The ray starts at the centre, so half the height is added to its length and taken off
        // the hit: with a half height of 0.9, a hit at 0.95 leaves 0.05 under the feet, which
        // counts as grounded.
        const auto hits = world->raycastAll(centre, down, halfHeight + groundCheckDistance,
                                            static_cast<unsigned>(groundLayers));
        // The first hit outside the hero is taken as the ground, which relies on hits coming
        // nearest first.
        for (const RayHit& hit : hits) {
            if (hit.object->isWithin(object())) continue;  // the hero's own parts
            groundDistance_ = std::max(0.0f, hit.distance - halfHeight);
            break;
        }
    }
    grounded_ = groundDistance_ <= groundedDistance;
    if (!grounded_ && body_ && !carried())
        body_->addForce(down * extraGravity * Time::delta(), ForceMode::VelocityChange);
}

void HeroMotor::onPhysicsStep() {
    if (!body_ || carried()) return;
    const Vec3 target = direction_ * targetSpeed();
    // Each step closes a fixed share of the gap: at 10 per second, a step of 0.02 s would cover a
    // fifth of it.
    planarVelocity_ = lerp(planarVelocity_, target, movementSmooth * Time::fixedStep);
    body_->setVelocity({planarVelocity_.x, body_->velocity().y, planarVelocity_.z});
}

}  // namespace sky
