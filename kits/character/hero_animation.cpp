/*
 * Looks up the hero's components once at start, then each late frame copies motor and health state
 * one way into the Animator, keeping no copy of its own between frames.
 */
#include "kits/character/hero_animation.h"

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "kits/character/health.h"
#include "kits/character/hero_motor.h"

namespace sky {

void HeroAnimation::onStart() {
    motor_ = object().get<HeroMotor>();
    health_ = object().get<Health>();
    if (!animator) animator = object().getInChildren<Animator>();
    // A missing motor or Animator is only logged, and the late frame then writes nothing; a
    // missing Health is allowed, so it goes unreported.
    if (!motor_) Log::error(object().path() + ": the hero animation needs a hero controller on its object");
    if (!animator) Log::error(object().path() + ": the hero animation finds no Animator");
}

void HeroAnimation::onLateFrame() {
    // Both were reported at the start when missing.
    const HeroMotor* motorPtr = motor_.tryGet();
    Animator* animPtr = animator.tryGet();
    if (motorPtr == nullptr || animPtr == nullptr) return;
    const HeroMotor& motor = *motorPtr;
    Animator& anim = *animPtr;
    // The direction has unit length, so the stick share scales it: half stick straight ahead gives
    // x 0 and z 0.5.
    const Vec3 local = object().inverseTransformDirection(motor.moveDirection()) * motor.inputMagnitude();
    anim.setFloat("InputHorizontal", local.x);
    anim.setFloat("InputVertical", local.z);
    anim.setFloat("InputMagnitude", motor.inputMagnitude());
    anim.setBool("IsGrounded", motor.isGrounded());
    anim.setBool("IsSprinting", motor.isSprinting);
    anim.setFloat("GroundDistance", motor.groundDistance());
    anim.setBool("isFlying", motor.isFlying);
    const Health* health = health_.tryGet();
    // Health is optional, so everything that doesn't need it is written before this return.
    if (health == nullptr) return;
    anim.setBool("isDead", health->isDead());
    if (Animator* b = body.tryGet()) b->setBool("isDead", health->isDead());
}

void HeroAnimation::describe(Schema<HeroAnimation>& s) {
    s.field("animator", &HeroAnimation::animator).field("body", &HeroAnimation::body);
}

}  // namespace sky
