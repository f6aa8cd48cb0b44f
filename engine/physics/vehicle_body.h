#pragma once
// A raycast vehicle: a dynamic RigidBody carried by wheels that are rays with springs.
//
// Put it on the object of a dynamic RigidBody (the chassis, with its colliders). Each physics step
// (in this component's onPhysicsStep, before the world's step) every wheel casts a ray down from
// its connection point: the suspension pushes the chassis up where the ray meets solid ground, the
// tyre's grip resists sliding sideways, and the wheel's engine force and brake act along its
// rolling direction. Steered wheels turn about the chassis' up axis. Rays ignore the chassis
// itself and trigger volumes. The chassis' centre of mass is its object's origin, so a low origin
// keeps the vehicle on its wheels.
//
// The upright keeper (uprightStiffness above 0) turns the chassis' up axis towards the world's up
// leaned sideways by `lean` degrees: what holds a two-wheeled vehicle up and leans it into turns.
//
// Controls (engine force, brake, steering, lean) stay as set until set again. A kinematic or
// disabled chassis is not driven. The wheels' visual objects (children of the chassis) are posed
// every frame from the suspension, the steering and the wheel's spin.
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {

/// {"connection": [x, y, z], "radius": 0.34, "steered": true, "driven": false, "visual": "@./WheelFL"}
struct VehicleWheel {
    /// Where the suspension meets the chassis, in the chassis object's local space, metres.
    Vec3 connection{0, 0, 0};
    float radius = 0.35f;
    /// Turns with the steering.
    bool steered = false;
    /// Receives the engine force.
    bool driven = false;
    /// Posed as the wheel; may be empty.
    Ref<SceneObject> visual;
};

template <>
struct FieldCodec<VehicleWheel> {
    static constexpr const char* expected =
        "a wheel {\"connection\": [x, y, z], \"radius\", \"steered\", \"driven\", \"visual\": \"@path\"}";
    static bool read(const Json& j, VehicleWheel& out, FieldReader& r);
};

class VehicleBody : public Component {
public:
    std::vector<VehicleWheel> wheels;
    /// Length of the unloaded spring, metres.
    float suspensionRestLength = 0.3f;
    /// Longest compression or extension from rest, metres.
    float suspensionTravel = 0.25f;
    /// Spring rate per kilogram of chassis (newtons per metre per kilogram).
    float suspensionStiffness = 20;
    /// Damping of the spring while it extends and while it compresses.
    float suspensionDamping = 2.3f;
    float suspensionCompression = 4.4f;
    /// Tyre grip: the largest friction impulse is this times the wheel's load.
    float grip = 1.2f;
    /// 0..1: how much the tyres' sideways grip rolls the chassis; low values keep it from tipping.
    float rollInfluence = 0.1f;
    /// Per second²; 0: no upright keeper.
    float uprightStiffness = 0;
    /// Per second: damps the chassis' roll while the upright keeper works.
    float uprightDamping = 0;

    VehicleBody();
    ~VehicleBody() override;

    /// Newtons on every driven wheel.
    void setEngineForce(float newtons);
    /// Newtons of braking on every wheel.
    void setBrake(float newtons);
    /// Newtons of braking on the wheels that are not steered (a handbrake).
    void setRearBrake(float newtons);
    /// Degrees of the steered wheels; positive turns right.
    void setSteering(float degrees);
    /// Degrees the upright keeper leans the chassis; positive leans right.
    void setLean(float degrees);

    /// Metres per second along the chassis' forward axis (negative backwards).
    float forwardSpeed() const;
    /// Wheels whose ray met the ground in the last step.
    int wheelsOnGround() const;
    /// True while the body simulates its wheels (dynamic and enabled, after its first step).
    bool simulating() const;
    /// Steering as last set, degrees.
    float steering() const { return steering_; }

    void onPhysicsStep() override;
    void onLateFrame() override;
    void onDisable() override;

    static void describe(Schema<VehicleBody>& s);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float engineForce_ = 0;
    float brake_ = 0;
    float rearBrake_ = 0;
    float steering_ = 0;
    float lean_ = 0;
};

}  // namespace sky
