#pragma once
// The look of a vehicle: one of the vehicle models (vehicle_models.h) in a paint colour, its
// wheels turning and steering, its lamps lit.
//
// Put it on the vehicle's root object. When it starts (unless built since its fields last
// changed), and whenever build() is called, it shows the model's body as a child, `rideHeight` metres below the
// origin, and a wheel under every wheel of the object's VehicleBody (under each wheel's visual
// object, whose place on the chassis and radius it sets to the model's, so that the physics wheels
// are where the body's arches are); without a VehicleBody it makes its own wheels. A car's driver
// door (`door`, the CarParts' hinge object) is moved to the model's hinge and given its panel.
//
// Every frame, after the animation stage: while the VehicleBody does not simulate the wheels (a
// kinematic vehicle moved along its path by traffic, a level's pushed car) the wheels roll with the
// distance the vehicle moves and the front ones steer with how fast it turns. Lamps: head and tail
// lamps are lit while the engine runs (the VehicleDriver's status is not EmptyEngineOff); the tail
// lamps brighten to brake lights while the vehicle slows down, while the driver brakes against the
// motion, and while it stands with its engine running; a police car's beacons flash while its
// engine runs. Without a VehicleDriver the engine counts as off.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "kits/vehicle/vehicle_models.h"

namespace sky {

class MeshRenderer;

class VehicleModel : public Component {
public:
    VehicleModelKind model = VehicleModelKind::Saloon;
    Color paint{0.15f, 0.35f, 0.75f, 1};
    /// Metres from the object's origin down to the ground under its wheels at rest.
    float rideHeight = 0.22f;
    /// The car's door hinge (may be empty; a motorbike has none).
    Ref<SceneObject> door;

    /// Shows the model anew (after `model` or `paint` changed).
    void build();

    /// The lamps' glow of the last frame: head lamps, tail lamps, beacons (0 off).
    Vec3 lampGlow() const { return glow_; }
    /// True while the brake lights are on.
    bool braking() const { return braking_; }
    /// The body's renderer (after build()).
    MeshRenderer* bodyRenderer() const;

    /// Builds, unless build() was called since the fields last changed.
    void onStart() override;
    void onLateFrame() override;

    static void describe(Schema<VehicleModel>& s);

private:
    struct Wheel {
        Ref<SceneObject> object;
        Vec3 rest;  // its local place at rest
        float radius;
        bool steered;
    };
    void poseWheels(float travelled, float turned, float dt);

    Ref<MeshRenderer> body_;
    bool built_ = false;
    VehicleModelKind builtModel_ = VehicleModelKind::Saloon;
    Color builtPaint_{0, 0, 0, 0};
    float builtRide_ = 0;
    std::vector<Ref<SceneObject>> made_;  // what build() made, taken away by the next build()
    std::vector<Wheel> wheels_;
    float wheelbase_ = 2.5f;
    bool tracked_ = false;  // the last frame's place is known
    Vec3 lastPosition_{0};
    float lastYaw_ = 0, lastSpeed_ = 0;
    float spin_ = 0, steer_ = 0;  // degrees
    float brakeHold_ = 0;         // seconds the brake lights stay on after slowing down
    float clock_ = 0;
    bool braking_ = false;
    Vec3 glow_{0};
};

}  // namespace sky
