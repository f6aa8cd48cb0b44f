/*
 * Each physics step turns the stored drive input into engine force, brakes and wheel angle on the
 * body, then rights a vehicle that has been overturned too long. setDriveInput only stores values;
 * onPhysicsStep works out from the driver's status whether anybody drives, and drive ignores the
 * input if not. The references they use are looked up once in onStart, so that has to run first.
 * The bike hooks in twice: afterControls adds the lean at the end of drive, and its own step holds
 * a riderless bike on its stand afterwards.
 */
#include "kits/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/vehicle_body.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_parts.h"

namespace sky {
namespace {

constexpr float kKmhPerMs = 3.6f;
// sin 20°: an up axis lower than this above the horizon has the vehicle on its side or roof.
constexpr float kOverturnedUp = 0.342f;
// Metres per second below which a bike nobody rides is put on its stand.
constexpr float kStandSpeed = 0.3f;

}  // namespace

// Non-finite input becomes 0 before the clamp, because std::clamp passes a NaN straight through
// and it would reach the body's forces.
void VehicleController::setDriveInput(float throttle, float steering, bool handbrake) {
    throttle_ = std::isfinite(throttle) ? std::clamp(throttle, -1.0f, 1.0f) : 0.0f;
    steering_ = std::isfinite(steering) ? std::clamp(steering, -1.0f, 1.0f) : 0.0f;
    handbrake_ = handbrake;
}

float VehicleController::speedKmh() const {
    const VehicleBody* body = body_.tryGet();
    return body != nullptr ? body->forwardSpeed() * kKmhPerMs : 0.0f;
}

void VehicleController::onStart() {
    body_ = object().get<VehicleBody>();
    driver_ = object().get<VehicleDriver>();
    parts_ = object().get<VehicleParts>();
    rigidBody_ = object().get<RigidBody>();
    // A missing body or driver is only reported: without a body onPhysicsStep returns at once, and
    // without a driver the vehicle counts as undriven and holds its brakes.
    if (!body_) Log::error(object().path() + ": a vehicle controller needs a VehicleBody on its object");
    if (!driver_) Log::error(object().path() + ": a vehicle controller needs a VehicleDriver on its object");
}

void VehicleController::onPhysicsStep() {
    VehicleBody* body = body_.tryGet();
    if (body == nullptr) return;
    const VehicleDriver* driver = driver_.tryGet();
    const bool driven = driver != nullptr && (driver->status == VehicleStatus::PlayerDriven ||
                                              driver->status == VehicleStatus::AIDriven);
    if (VehicleParts* parts = parts_.tryGet()) parts->driving = driven;
    drive(*body, driven);
    recoverIfOverturned();
}

void VehicleController::drive(VehicleBody& body, bool driven) {
    const float step = Time::fixedStep;
    const float throttle = driven ? throttle_ : 0.0f;
    const float speed = speedKmh();
    // These values stand at zero throttle: a driven vehicle coasts, an undriven one holds full
    // brake.
    float force = 0, brake = driven ? coastBrake : brakeForce;
    if (throttle > 0) {
        // The pull fades over the last tenth of the top speed, so speed settles just under it.
        const float headroom = std::clamp((topSpeed - speed) / (0.1f * topSpeed), 0.0f, 1.0f);
        // With topSpeed 120 the divisor is 12, so 114 km/h leaves a headroom of 0.5 and half the
        // pull.
        force = engineForce * throttle * headroom;
        brake = 0;
    } else if (throttle < 0) {
        if (speed > 3) {
            brake = brakeForce * -throttle;
        } else {
            // Speed is negative in reverse, hence the plus: with topSpeed 120 and reverseShare 0.4
            // the limit is 48 km/h, and at -42 the headroom is 6 / 12 = 0.5.
            const float headroom = std::clamp((topSpeed * reverseShare + speed) / (0.1f * topSpeed), 0.0f, 1.0f);
            force = engineForce * reverseShare * throttle * headroom;
            brake = 0;
        }
    }
    body.setEngineForce(force);
    body.setBrake(brake);
    body.setRearBrake(driven && handbrake_ ? handbrakeForce : 0.0f);

    // With the default fields this gives 32 degrees at rest, 16 at 60 km/h and about 10.7 at 120.
    // Reversing counts as standing still.
    const float limit = maxSteer / (1 + std::max(speed, 0.0f) / steerHalfSpeed);
    wheelAngle_ = moveTowards(wheelAngle_, (driven ? steering_ : 0.0f) * limit, steerRate * step);
    body.setSteering(wheelAngle_);
    afterControls(body, wheelAngle_);
}

void VehicleController::recoverIfOverturned() {
    const Vec3 up = object().rotation() * axis::up;
    if (up.y >= kOverturnedUp) {
        // One upright step clears the count, so only an unbroken spell on the side or roof adds up
        // to recoverAfter.
        overturned_ = 0;
        return;
    }
    overturned_ += Time::fixedStep;
    if (overturned_ < recoverAfter) return;
    overturned_ = 0;
    // Keep the heading: the forward axis projected on the ground (or the up axis, for a vehicle
    // standing on its nose or tail).
    Vec3 heading = object().rotation() * axis::forward;
    heading.y = 0;
    // normalize below needs a vector of some length; a zero one would give a NaN rotation.
    if (glm::length(heading) < 1e-3f) heading = Vec3(up.x, 0, up.z);
    if (glm::length(heading) < 1e-3f) heading = axis::forward;
    object().setPosition(object().position() + Vec3(0, 1, 0));
    object().setRotation(lookRotation(glm::normalize(heading)));
    if (RigidBody* rb = rigidBody_.tryGet()) {
        // Without this the body would carry its tumble on from the new pose.
        rb->setVelocity(Vec3(0));
        rb->setAngularVelocity(Vec3(0));
    }
    Log::info(object().path() + ": set back on its wheels");
}

void CarController::PlayOpenDoor() {
    if (AudioSource* s = openDoorSound.tryGet()) s->play();
}

void CarController::PlayCloseDoor() {
    if (AudioSource* s = closeDoorSound.tryGet()) s->play();
}

void CarController::describe(Schema<CarController>& s) {
    describeController(s);
    s.field("openDoorSound", &CarController::openDoorSound).field("closeDoorSound", &CarController::closeDoorSound);
}

void BikeController::onPhysicsStep() {
    // The base step goes first, so the controls are set and an overturned bike is righted before
    // the stand reads or holds its pose.
    VehicleController::onPhysicsStep();
    RigidBody* rb = object().get<RigidBody>();
    const VehicleBody* body = object().get<VehicleBody>();
    const VehicleDriver* driver = object().get<VehicleDriver>();
    if (rb == nullptr || body == nullptr || driver == nullptr) return;
    const bool ridden = driver->status == VehicleStatus::PlayerDriven || driver->status == VehicleStatus::AIDriven;
    const float speed = glm::length(rb->velocity());
    // While held, the horizontal velocity is zeroed every step, so sideways speed seen here was
    // gained since the last one and a slow push does not build up.
    if (!sideStand || ridden || rb->isKinematic || (onStand_ && speed > knockedOffAt)) {
        onStand_ = false;
        return;
    }
    if (!onStand_) {
        if (body->wheelsOnGround() < static_cast<int>(body->wheels.size()) || speed > kStandSpeed) return;
        onStand_ = true;
        // The pose is taken once, as the stand goes down, and every later step returns to it, so
        // small nudges do not add up to a drift.
        standPosition_ = object().position();
        standRotation_ = object().rotation();
    }
    // Whatever nudged it along the ground or turned it in the last step is undone; its springs
    // keep it up as before.
    const Vec3 velocity = rb->velocity();
    object().setPosition({standPosition_.x, object().position().y, standPosition_.z});
    object().setRotation(standRotation_);
    rb->setVelocity({0, velocity.y, 0});
    rb->setAngularVelocity(Vec3(0));
}

void BikeController::afterControls(VehicleBody& body, float steering) {
    const float fullness = std::clamp(speedKmh() / leanFullSpeed, 0.0f, 1.0f);
    // Half of maxSteer at half of leanFullSpeed gives 0.5 * 25 * 0.5 = 6.25 degrees with the
    // default maxLean. Reversing gives no lean, and the test on maxSteer avoids dividing by zero.
    body.setLean(maxSteer > 0 ? steering / maxSteer * maxLean * fullness : 0.0f);
}

void BikeController::describe(Schema<BikeController>& s) {
    describeController(s);
    s.field("maxLean", &BikeController::maxLean)
        .field("leanFullSpeed", &BikeController::leanFullSpeed)
        .field("sideStand", &BikeController::sideStand)
        .field("knockedOffAt", &BikeController::knockedOffAt);
}

}  // namespace sky
