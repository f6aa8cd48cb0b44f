#pragma once
// The hero's body language over what his body's Animator plays (his idle, walk and run blended by
// his speed, as for the people; humanoid.h's bones, which hang straight down at rest and swing
// forward by a negative turn about x): it moves nothing but the limbs, the hips and the cape, and
// changes no play. In flight the hips lean forward with the speed until the hero lies flat at full
// speed, legs together and the right fist ahead; his flight pose blends in over a quarter of a
// second as he takes off and out again as he lands. He crouches on take-off and on landing; his
// cape hangs at rest, streams out behind the faster he goes and flutters in flight.
//
// The powers show in the arms: the second ("magic2") raises both fists overhead and brings them
// down, the third ("magic3") thrusts both palms ahead. While the laser beam shows, the right arm is
// left to the laser's own aim.
//
// Runs after the animation stage, so the wake-up clip's pose of the body and the Animator's pose of
// the limbs are there to build on; the hips and limbs it turns are below the body.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class Animator;
class HeroController;
class PersonModel;
}  // namespace sky

namespace skyrook {

class HeroPose : public sky::Component {
public:
    sky::Ref<sky::HeroController> motor;  // the hero's motor
    /// The body whose bones these are: posed every frame for this pose to build on.
    sky::Ref<sky::PersonModel> body;
    sky::Ref<sky::SceneObject> hips;
    sky::Ref<sky::SceneObject> leftUpperArm, rightUpperArm, leftLowerArm, rightLowerArm;
    sky::Ref<sky::SceneObject> leftUpperLeg, rightUpperLeg, leftLowerLeg, rightLowerLeg;
    sky::Ref<sky::SceneObject> cape;
    sky::Ref<sky::Animator> animator;      // the power flags; may be empty
    sky::Ref<sky::SceneObject> laserBeam;  // may be empty
    /// Flight speed, m/s, at which the hero lies flat.
    float fastFlightSpeed = 14;
    /// Degrees the hips lean forward at full flight speed.
    float flightLean = 78;

    void onStart() override;
    void onLateFrame() override;

    /// Hips lean of the last frame, degrees forward.
    float lean() const { return lean_; }
    /// Cape angle of the last frame, degrees back from hanging along the chest.
    float capeAngle() const { return capeAngle_; }
    /// Degrees the right upper arm was turned to about x in the last frame, -180..180 (0 hangs
    /// down, -90 points ahead).
    float rightArm() const { return rightArm_; }
    /// Seconds left of the take-off or landing crouch.
    float crouch() const { return crouch_; }
    /// How far the flight pose has blended in, 0 (on foot) to 1.
    float flightBlend() const { return flight_; }

    static void describe(sky::Schema<HeroPose>& s);

private:
    /// The arms of a power under way; false when none is.
    bool powerArms(float dt);

    float lean_ = 0;
    float flight_ = 0;
    float capeAngle_ = 0;
    float crouch_ = 0;
    float rightArm_ = 0;
    float clock_ = 0;
    bool wasFlying_ = false;
    float strikeFor_ = -1, blastFor_ = -1;  // seconds into the power; below 0 when idle
};

}  // namespace skyrook
