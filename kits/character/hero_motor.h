#pragma once
// The hero's motor: moves a dynamic capsule body over the ground at walk, run or sprint speed,
// turns it towards where it goes and keeps it on the ground.
//
// Code asks for movement with move(); the motor follows the request on every physics step by
// setting the body's planar velocity to its own smoothed value, so a planar push by a force lasts
// one step (pushed every frame, it keeps adding its step's worth of speed); the vertical velocity
// is left to gravity and forces. The hero turns towards the request each frame. At the end of its frame update the motor runs `beforeGroundCheck`
// and then, unless the hero is flying or `skipGroundCheck` is set, the ground check: a ray down
// from the capsule's centre measures the distance under the feet, and an airborne hero is pulled
// down by `extraGravity` on top of the body's own gravity.
//
// The body should freeze its rotation (the motor keeps the hero upright and sets its yaw). A
// kinematic body (the hero carried by something) is neither moved nor turned.
#include <functional>

#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {

class CapsuleCollider;
class RigidBody;

class HeroMotor : public Component {
public:
    // Speeds in metres per second: walk at half stick, run at full stick, sprint at full stick
    // while sprinting.
    float walkSpeed = 2;
    float runSpeed = 3;
    float sprintSpeed = 4;
    /// Degrees per second of turning towards the movement direction.
    float rotationSpeed = 540;
    /// How quickly the planar velocity follows a new request, per second; 50 or more is at once.
    float movementSmooth = 10;
    /// Extra pull towards the ground while airborne, metres per second².
    float extraGravity = 10;
    /// Distance under the feet, metres, below which the hero stands on the ground.
    float groundedDistance = 0.1f;
    /// How far below the feet the ground ray looks, metres; no ground reads as this distance.
    float groundCheckDistance = 10;
    /// Layers the ground ray sees, bit n for layer n; -1 is every layer.
    int groundLayers = -1;

    /// Flying: no ground check and no pull. Gravity is the body's own business.
    bool isFlying = false;
    /// Sprint speed instead of walk and run speed.
    bool isSprinting = false;
    /// Leaves the ground check out of the frame (the hero sits in a vehicle, say).
    bool skipGroundCheck = false;
    /// Called at the end of every frame update, just before the ground check is decided: the
    /// place for game code to set speeds and skipGroundCheck for the frame. It is kept as long as
    /// the motor lives: capture Refs to anything that may end first.
    std::function<void(HeroMotor&)> beforeGroundCheck;

    /// Asks for movement along a world direction; its planar part, cut to length 1, is the share
    /// of full stick. Stays in force until the next request.
    void move(Vec3 worldDirection);
    /// Drops the request and the planar velocity at once.
    void stop();
    /// Measures the ground and pulls an airborne hero down (called by the frame update).
    void checkGround();

    /// The body the motor drives; throws MissingReference when the hero has none.
    RigidBody& rigidBody() const;
    /// Share of full stick of the current request, 0..1.
    float inputMagnitude() const { return magnitude_; }
    /// Unit planar direction of the current request (zero when there is none).
    Vec3 moveDirection() const { return direction_; }
    /// Planar speed, metres per second, that the current request asks for.
    float targetSpeed() const;
    bool isGrounded() const { return grounded_; }
    /// Metres from the feet to the ground as last measured.
    float groundDistance() const { return groundDistance_; }

    void onStart() override;
    /// Turning, then the end-of-frame step (beforeGroundCheck, ground check).
    void onFrame() override;
    void onPhysicsStep() override;

protected:
    template <class C>
    static void describeMotor(Schema<C>& s) {
        s.template field<float>("walkSpeed", &HeroMotor::walkSpeed)
            .template field<float>("runSpeed", &HeroMotor::runSpeed)
            .template field<float>("sprintSpeed", &HeroMotor::sprintSpeed)
            .template field<float>("rotationSpeed", &HeroMotor::rotationSpeed)
            .template field<float>("movementSmooth", &HeroMotor::movementSmooth)
            .template field<float>("extraGravity", &HeroMotor::extraGravity)
            .template field<float>("groundedDistance", &HeroMotor::groundedDistance)
            .template field<float>("groundCheckDistance", &HeroMotor::groundCheckDistance)
            .template field<int>("groundLayers", &HeroMotor::groundLayers)
            .template field<bool>("isFlying", &HeroMotor::isFlying)
            .template field<bool>("isSprinting", &HeroMotor::isSprinting)
            .template field<bool>("skipGroundCheck", &HeroMotor::skipGroundCheck);
    }

private:
    bool carried() const;

    Ref<RigidBody> body_;
    Ref<CapsuleCollider> capsule_;  // may be empty: the object's origin is then the feet
    Vec3 direction_{0, 0, 0};
    float magnitude_ = 0;
    Vec3 planarVelocity_{0, 0, 0};  // what the motor asks of the body; y is always 0
    bool grounded_ = false;
    float groundDistance_ = 0;
};

}  // namespace sky
