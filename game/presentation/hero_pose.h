#pragma once
// The hero's body language, on top of what the motor does (it moves nothing but the limbs, the
// hips and the cape, and changes no play): a walk and run cycle that swings arms and legs with the
// ground speed; in flight the hips lean forward with the speed until the hero lies flat at full
// speed, legs together and the right fist ahead; a crouch on take-off and on landing; a cape that
// hangs at rest, streams out behind the faster the hero goes and flutters in flight.
//
// The powers show in the arms: the second ("magic2") raises both fists overhead and brings them
// down, the third ("magic3") thrusts both palms ahead. While the laser beam shows, the right arm is
// left to the laser's own aim.
//
// Runs after the animation stage, so the wake-up clip's pose of the body stays as it is; the hips
// and limbs it turns are below the body.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class Animator;
class HeroController;
}  // namespace sky

namespace skyrook {

class HeroPose : public sky::Component {
public:
    sky::Ref<sky::HeroController> motor;  // the hero's motor
    sky::Ref<sky::SceneObject> hips;
    sky::Ref<sky::SceneObject> leftUpperArm, rightUpperArm, leftLowerArm, rightLowerArm;
    sky::Ref<sky::SceneObject> leftUpperLeg, rightUpperLeg, leftLowerLeg, rightLowerLeg;
    sky::Ref<sky::SceneObject> cape;
    sky::Ref<sky::Animator> animator;      // the power flags; may be empty
    sky::Ref<sky::SceneObject> laserBeam;  // may be empty
    /// Ground speed, m/s, at which the stride is at its longest.
    float runSpeed = 6;
    /// Flight speed, m/s, at which the hero lies flat.
    float fastFlightSpeed = 14;
    /// Degrees the hips lean forward at full flight speed.
    float flightLean = 78;

    void onLateFrame() override;

    /// Hips lean of the last frame, degrees forward.
    float lean() const { return lean_; }
    /// Cape angle of the last frame, degrees back from hanging along the chest.
    float capeAngle() const { return capeAngle_; }
    /// Degrees the right upper arm was turned to in the last frame, -180..180 (90 hangs down, 0
    /// points ahead).
    float rightArm() const { return rightArm_; }
    /// Seconds left of the take-off or landing crouch.
    float crouch() const { return crouch_; }

    static void describe(sky::Schema<HeroPose>& s);

private:
    /// The arms of a power under way; false when none is.
    bool powerArms(float dt);

    float phase_ = 0;  // stride cycle, radians
    float lean_ = 0;
    float capeAngle_ = 0;
    float crouch_ = 0;
    float rightArm_ = 90;
    float clock_ = 0;
    bool wasFlying_ = false;
    float strikeFor_ = -1, blastFor_ = -1;  // seconds into the power; below 0 when idle
};

}  // namespace skyrook
