#pragma once
// The controller of a vehicle: turns drive input into the vehicle body's engine force, brakes and
// steering, and puts a vehicle that has lain on its side or roof back on its wheels.
//
// Input (throttle -1..1, steering -1..1, handbrake) comes from setDriveInput(): the drive controls
// for a player-driven vehicle, traffic code for an AI-driven one. An empty vehicle (status 0 or 1)
// ignores input and holds its brakes. Throttle pulls up to `topSpeed`; negative throttle brakes
// while the vehicle rolls forwards and reverses once it has (nearly) stopped. Steering narrows as
// speed grows, so a fast vehicle does not spin. A vehicle whose up axis has pointed below 20°
// above the horizon for `recoverAfter` seconds is set upright on the spot, a metre up, at rest.
//
// Needs a VehicleBody and a VehicleDriver on its object; the parts record's driving flag follows
// the status (AI- or player-driven).
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {

class AudioSource;
class RigidBody;
class VehicleBody;
class VehicleDriver;
class VehicleParts;

class VehicleController : public Component {
public:
    /// Km/h the engine pulls up to.
    float topSpeed = 120;
    /// Newtons on each driven wheel at full throttle.
    float engineForce = 3000;
    /// Share of the engine force used backwards.
    float reverseShare = 0.4f;
    /// Newtons on each wheel at full brake, and on each wheel while parked.
    float brakeForce = 3500;
    /// Newtons on each rear wheel with the handbrake on.
    float handbrakeForce = 6000;
    /// Newtons on each wheel when coasting (engine braking and rolling resistance).
    float coastBrake = 150;
    /// Degrees of the steered wheels at full steering, standing still.
    float maxSteer = 32;
    /// Km/h at which full steering has halved.
    float steerHalfSpeed = 60;
    /// Degrees per second the wheels turn towards the requested steering.
    float steerRate = 120;
    /// Seconds on the side or roof before the vehicle is set upright.
    float recoverAfter = 3;

    /// Sets the drive input until set again; values are clamped to -1..1.
    void setDriveInput(float throttle, float steering, bool handbrake);
    float throttleInput() const { return throttle_; }
    float steeringInput() const { return steering_; }
    bool handbrakeInput() const { return handbrake_; }
    /// Km/h along the vehicle's forward axis (negative backwards).
    float speedKmh() const;

    void onStart() override;
    void onPhysicsStep() override;

protected:
    template <class C>
    static void describeController(Schema<C>& s) {
        s.template field<float>("topSpeed", &VehicleController::topSpeed);
        s.template field<float>("engineForce", &VehicleController::engineForce);
        s.template field<float>("reverseShare", &VehicleController::reverseShare);
        s.template field<float>("brakeForce", &VehicleController::brakeForce);
        s.template field<float>("handbrakeForce", &VehicleController::handbrakeForce);
        s.template field<float>("coastBrake", &VehicleController::coastBrake);
        s.template field<float>("maxSteer", &VehicleController::maxSteer);
        s.template field<float>("steerHalfSpeed", &VehicleController::steerHalfSpeed);
        s.template field<float>("steerRate", &VehicleController::steerRate);
        s.template field<float>("recoverAfter", &VehicleController::recoverAfter);
    }
    /// Called every step after the body's controls are set; `steering` is the wheels' degrees.
    virtual void afterControls(VehicleBody& body, float steering) {}

private:
    void drive(VehicleBody& body, bool driven);
    void recoverIfOverturned();

    Ref<VehicleBody> body_;
    Ref<VehicleDriver> driver_;
    Ref<VehicleParts> parts_;
    Ref<RigidBody> rigidBody_;
    float throttle_ = 0, steering_ = 0;
    bool handbrake_ = false;
    float wheelAngle_ = 0;   // degrees the steered wheels stand at
    float overturned_ = 0;   // seconds on the side or roof
};

/// A car's controller, with the door sounds.
class CarController : public VehicleController {
public:
    Ref<AudioSource> openDoorSound;
    Ref<AudioSource> closeDoorSound;

    /// Plays the sound from the start; nothing when the source is empty.
    void PlayOpenDoor();
    void PlayCloseDoor();

    static void describe(Schema<CarController>& s);
};

/// A motorbike's controller: leans the bike into its turns through the body's upright keeper.
/// With `sideStand` on, a bike that nobody rides stands on its stand once it has come to rest on
/// both wheels: it is held where it stands, so someone walking into it does not shove it round.
/// It leaves the stand when it is driven, or when a blow (a car running into it) moves it faster
/// than `knockedOffAt` metres per second within one step.
class BikeController : public VehicleController {
public:
    /// Degrees of lean at full steering once `leanFullSpeed` is reached.
    float maxLean = 25;
    /// Km/h from which the bike leans fully; slower, it leans less.
    float leanFullSpeed = 30;
    bool sideStand = true;
    float knockedOffAt = 1.8f;

    void onPhysicsStep() override;
    /// True while the bike stands on its stand.
    bool onStand() const { return onStand_; }

    static void describe(Schema<BikeController>& s);

protected:
    void afterControls(VehicleBody& body, float steering) override;

private:
    bool onStand_ = false;
    Vec3 standPosition_{0, 0, 0};
    Quat standRotation_{1, 0, 0, 0};
};

}  // namespace sky
