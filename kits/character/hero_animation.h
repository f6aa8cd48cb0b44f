#pragma once
// The hero's locomotion animation: every frame, after the animation stage, it writes the
// motor's state into the hero's animation controller:
//
//   "InputHorizontal", "InputVertical"  floats: the movement request in the hero's own frame
//                                       (x to its right, z ahead), scaled by the stick share;
//   "InputMagnitude"                    float: the stick share, 0..1;
//   "IsGrounded", "IsSprinting"         bools;
//   "GroundDistance"                    float: metres under the feet;
//   "isFlying"                          bool: the motor's flying flag, right after "GroundDistance";
//   "isDead"                            bool, when the hero has a Health.
//
// The controller must define every one of them (the animator logs an unknown name once). The
// body's own Animator (a PersonModel's, which plays the clips), when named, is told "isDead" too,
// so that the dead hero falls.
#include "engine/core/schema.h"

namespace sky {

class Animator;
class Health;
class HeroMotor;

class HeroAnimation : public Component {
public:
    /// The controller written to; empty: the Animator on the hero or below it.
    Ref<Animator> animator;
    /// The body's Animator that plays its clips; may be empty.
    Ref<Animator> body;

    void onStart() override;
    void onLateFrame() override;

    static void describe(Schema<HeroAnimation>& s);

private:
    Ref<HeroMotor> motor_;
    Ref<Health> health_;  // may be empty
};

}  // namespace sky
