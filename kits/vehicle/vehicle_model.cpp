/*
 * Builds a vehicle's look from mesh children and animates it from the motion seen between frames.
 * build makes the shell, wheels and door panel and fits the physics wheels to the model; onStart
 * calls it only when needed. onLateFrame compares position and yaw with the last frame to get
 * speed and turn, hands these to poseWheels when physics does not move the wheels, and sets the
 * lamps' glow on the body's material.
 */
#include "kits/vehicle/vehicle_model.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/vehicle_body.h"
#include "engine/render/mesh_renderer.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_driver.h"

namespace sky {
namespace {

constexpr float kRadToDeg = 57.2957795f;
constexpr float kMaxSteer = 35;         // degrees the wheels show at most
constexpr float kSlowingDown = 1.5f;    // m/s² of slowing that lights the brake lights
constexpr float kBrakeHoldSeconds = 0.4f;
constexpr float kStanding = 0.3f;       // m/s

MeshRenderer& showModel(SceneObject& at, const std::shared_ptr<const ModelMesh>& mesh, Color paint) {
    auto& renderer = at.add<MeshRenderer>();
    renderer.model = mesh;
    renderer.material.setColor(paint);
    // Lamps start dark; onLateFrame later updates the glow on the body's renderer only.
    renderer.material.setColor(kLampGlowProperty, Color{0, 0, 0, 1});
    return renderer;
}

// Radians from -pi to pi: 0 faces along +z, and positive turns towards +x.
float yawOf(const SceneObject& o) {
    const Vec3 f = o.forward();
    return std::atan2(f.x, f.z);
}

}  // namespace

void VehicleModel::onStart() {
    if (!built_ || model != builtModel_ || paint != builtPaint_ || rideHeight != builtRide_) build();
}

MeshRenderer* VehicleModel::bodyRenderer() const { return body_.tryGet(); }

void VehicleModel::build() {
    for (auto& made : made_)
        if (SceneObject* o = made.tryGet()) o->destroy();
    made_.clear();
    wheels_.clear();
    built_ = true;
    builtModel_ = model;
    builtPaint_ = paint;
    builtRide_ = rideHeight;
    const VehicleModelParts& parts = vehicleModel(model);
    // The floor keeps the steering angle in poseWheels usable for a model with fewer than two
    // wheels, whose wheelbase is 0.
    wheelbase_ = std::max(0.5f, parts.wheelbase());
    // The models have their ground at y = 0, so everything is lowered by the ride height.
    const Vec3 down{0, -rideHeight, 0};
    Scene& scene = object().scene();

    SceneObject& shell = scene.create("Model", &object());
    shell.setLocalPosition(down);
    body_ = showModel(shell, parts.body, paint);
    made_.emplace_back(shell);

    VehicleBody* physics = object().get<VehicleBody>();
    for (size_t i = 0; i < parts.wheels.size(); ++i) {
        const Vec3 centre = parts.wheels[i] + down;
        const bool front = centre.z > 0;
        SceneObject* holder = nullptr;
        // Wheels are paired by index, so the body must list them in the model's order: for a car
        // front -x, front +x, rear -x, rear +x; for the motorbike front, rear.
        if (physics != nullptr && i < physics->wheels.size()) {
            VehicleWheel& w = physics->wheels[i];
            // Only x and z follow the model; the connection's height stays as the body has it.
            w.connection.x = centre.x;
            w.connection.z = centre.z;
            w.radius = parts.wheelRadius;
            holder = w.visual.tryGet();
        }
        SceneObject* tyre = nullptr;
        if (holder != nullptr) {
            tyre = &scene.create("Tyre", holder);
        } else {
            // With no visual to hang from, one object serves as both holder and tyre.
            holder = tyre = &scene.create("Wheel", &object());
            holder->setLocalPosition(centre);
        }
        showModel(*tyre, parts.wheel, paint);
        // Only the tyre is recorded, not a visual that belongs to the body, so the next build
        // leaves that object alone.
        made_.emplace_back(*tyre);
        wheels_.push_back({Ref<SceneObject>(*holder), centre, parts.wheelRadius, front});
    }

    if (SceneObject* hinge = door.tryGet(); hinge != nullptr && parts.door) {
        hinge->setLocalPosition(parts.doorHinge + down);
        SceneObject& panel = scene.create("Panel", hinge);
        showModel(panel, parts.door, paint);
        made_.emplace_back(panel);
    }
    // Makes the next frame only record its place, so no jump since the last tracked frame is read
    // as motion.
    tracked_ = false;
}

void VehicleModel::onLateFrame() {
    const float dt = Time::delta();
    clock_ += dt;
    const Vec3 at = object().position();
    const float yaw = yawOf(object());
    float travelled = 0, turned = 0, speed = lastSpeed_;
    if (tracked_ && dt > 0) {
        travelled = glm::dot(at - lastPosition_, object().forward());
        turned = yaw - lastYaw_;
        // Takes the short way round where yaw wraps: from 3.1 to -3.1 the difference is -6.2,
        // which becomes about +0.08.
        if (turned > 3.14159265f) turned -= 6.2831853f;
        if (turned < -3.14159265f) turned += 6.2831853f;
        speed = travelled / dt;
    }
    // Comparing magnitudes makes this positive when losing speed in either direction.
    const float slowing = tracked_ && dt > 0 ? (std::abs(lastSpeed_) - std::abs(speed)) / dt : 0;
    tracked_ = true;
    lastPosition_ = at;
    lastYaw_ = yaw;
    lastSpeed_ = speed;

    const VehicleBody* physics = object().get<VehicleBody>();
    if (physics == nullptr || !physics->simulating()) poseWheels(travelled, turned, dt);

    const VehicleDriver* driver = object().get<VehicleDriver>();
    const bool engineOn = driver != nullptr && driver->status != VehicleStatus::EmptyEngineOff;
    bool pedal = false;
    if (const VehicleController* controller = object().get<VehicleController>();
        controller != nullptr && driver != nullptr && driver->status == VehicleStatus::PlayerDriven) {
        const float throttle = controller->throttleInput();
        pedal = (throttle < -0.05f && speed > kStanding) || (throttle > 0.05f && speed < -kStanding);
    }
    // Each slowing frame restarts the hold, so the lights do not flicker when the measured speed
    // wavers. Going from 10 to 9.9 m/s in 0.02 s is 5 m/s², well over the threshold.
    brakeHold_ = slowing > kSlowingDown && std::abs(speed) + std::abs(lastSpeed_) > 0 ? kBrakeHoldSeconds
                                                                                     : std::max(0.0f, brakeHold_ - dt);
    braking_ = engineOn && (pedal || brakeHold_ > 0 || std::abs(speed) < kStanding);
    const bool beacons = engineOn && model == VehicleModelKind::Police;
    glow_ = {engineOn ? 0.9f : 0.0f, engineOn ? (braking_ ? 1.4f : 0.3f) : 0.0f,
             beacons ? 0.5f + 0.5f * std::sin(clock_ * 14) : 0.0f};
    if (MeshRenderer* b = body_.tryGet()) b->material.setColor(kLampGlowProperty, Color{glow_.x, glow_.y, glow_.z, 1});
}

void VehicleModel::poseWheels(float travelled, float turned, float dt) {
    // Distance over radius is the angle rolled in radians: 0.33 m on a 0.33 m wheel turns it about
    // 57 degrees. The first wheel's radius serves for all of them, and fmod keeps the angle small
    // enough to stay precise.
    spin_ = std::fmod(spin_ + travelled / std::max(0.05f, wheels_.empty() ? 0.3f : wheels_.front().radius) * kRadToDeg, 360.0f);
    // The steering angle of a wheel on the path the vehicle turns along (its curvature).
    if (std::abs(travelled) > 1e-3f) {
        // Turn over distance is the path's curvature: with a 2.7 m wheelbase, 0.02 rad over 0.2 m
        // gives atan(0.27), about 15 degrees. Almost no travel would make the ratio noise, so the
        // angle is then kept.
        const float wanted = std::clamp(std::atan(wheelbase_ * turned / travelled) * kRadToDeg, -kMaxSteer, kMaxSteer);
        // Closes a tenth of the gap in a 0.01 s frame; the cap at 1 prevents overshoot in long
        // frames.
        steer_ += (wanted - steer_) * std::min(1.0f, dt * 10);
    }
    for (const Wheel& w : wheels_) {
        SceneObject* o = w.object.tryGet();
        if (o == nullptr) continue;
        o->setLocalPosition(w.rest);
        // The spin applies first, about the wheel's own axle, then the steering; the other way
        // round a steered wheel would wobble as it rolls.
        o->setLocalRotation(angleAxis(w.steered ? steer_ : 0, axis::up) * angleAxis(spin_, axis::right));
    }
}

void VehicleModel::describe(Schema<VehicleModel>& s) {
    s.field("model", &VehicleModel::model,
            EnumNames<VehicleModelKind>{{{"hatchback", VehicleModelKind::Hatchback},
                                         {"saloon", VehicleModelKind::Saloon},
                                         {"van", VehicleModelKind::Van},
                                         {"pickup", VehicleModelKind::Pickup},
                                         {"police", VehicleModelKind::Police},
                                         {"motorbike", VehicleModelKind::Motorbike}}})
        .field("paint", &VehicleModel::paint)
        .field("rideHeight", &VehicleModel::rideHeight)
        .field("door", &VehicleModel::door);
}

}  // namespace sky
