/*
 * Turns look input into a yaw and a pitch and puts the camera object on the orbit they describe.
 * The smoothed pivot and the two angles are the state kept between frames. Both onStart() and
 * onLateFrame() bring that state up to date first and then call place(), which only reads it and
 * works out the camera's position and rotation afresh.
 */
#include "kits/character/third_person_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/virtual_axes.h"
#include "engine/render/camera_reach.h"
#include "engine/render/view_blockers.h"

namespace sky {

namespace {
constexpr float kBelowLeaves = 1.0f;  // metres up the target where the camera starts under leaves
}  // namespace

void ThirdPersonCamera::setOrbit(float yawDegrees, float pitchDegrees) {
    yaw_ = normalizeAngle(yawDegrees);
    // std::clamp needs a low bound not above its high one, so the low one is capped: with minPitch
    // 70 and maxPitch 60 the pitch is held at 60.
    pitch_ = std::clamp(pitchDegrees, std::min(minPitch, maxPitch), maxPitch);
}

Vec3 ThirdPersonCamera::targetPivot() const { return target->position() + axis::up * height; }

void ThirdPersonCamera::onStart() {
    pivot_ = targetPivot();
    setOrbit(target->eulerAngles().y, startPitch);
    place();
}

void ThirdPersonCamera::onLateFrame() {
    const float dt = Time::delta();
    setOrbit(yaw_ + VirtualAxes::value(lookAxisX) * lookSpeed * dt,
             pitch_ - VirtualAxes::value(lookAxisY) * lookSpeed * dt);
    const Vec3 wanted = targetPivot();
    // At followSmooth 10, a frame of 0.02 s closes 0.2 of the remaining gap.
    pivot_ = followSmooth > 0 ? lerp(pivot_, wanted, followSmooth * dt) : wanted;
    place();
}

void ThirdPersonCamera::place() {
    // Points from the pivot towards the camera, hence the minus.
    const Vec3 back = -(fromEuler(Vec3(pitch_, yaw_, 0)) * axis::forward);
    // From inside a tree's leaves (the hero under a low crown) the camera goes out below them,
    // from his chest.
    Vec3 from = pivot_;
    if (ViewBlockers::touches(from, clipPadding)) from = target->position() + axis::up * std::min(height, kBelowLeaves);
    object().setPosition(clearViewPoint(from, back, distance, clipPadding, {target.tryGet(), &object()}));
    object().setRotation(lookRotation(-back));
}

void ThirdPersonCamera::describe(Schema<ThirdPersonCamera>& s) {
    s.field("target", &ThirdPersonCamera::target)
        .field("distance", &ThirdPersonCamera::distance)
        .field("height", &ThirdPersonCamera::height)
        .field("followSmooth", &ThirdPersonCamera::followSmooth)
        .field("lookAxisX", &ThirdPersonCamera::lookAxisX)
        .field("lookAxisY", &ThirdPersonCamera::lookAxisY)
        .field("lookSpeed", &ThirdPersonCamera::lookSpeed)
        .field("minPitch", &ThirdPersonCamera::minPitch)
        .field("maxPitch", &ThirdPersonCamera::maxPitch)
        .field("startPitch", &ThirdPersonCamera::startPitch)
        .field("clipPadding", &ThirdPersonCamera::clipPadding);
}

}  // namespace sky
