/*
 * Keeps a camera in orbit around a smoothed pivot above the target. The state is the pivot, yaw
 * and pitch: onLateFrame updates them from the look axes and the target's position, and place()
 * then derives the camera's position and rotation from them. onStart sets all three before the
 * first place(), so the camera does not glide in from the world origin.
 */
#include "kits/character/third_person_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/physics_world.h"

namespace sky {

void ThirdPersonCamera::setOrbit(float yawDegrees, float pitchDegrees) {
    yaw_ = normalizeAngle(yawDegrees);
    // std::clamp needs its low bound no higher than its high one; with minPitch above maxPitch the
    // pitch simply becomes maxPitch.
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
    // At the default speed an axis value of 1 over a 0.02 s frame turns 2.4 degrees. The vertical
    // axis is subtracted, so a positive value lowers the pitch.
    setOrbit(yaw_ + VirtualAxes::value(lookAxisX) * lookSpeed * dt,
             pitch_ - VirtualAxes::value(lookAxisY) * lookSpeed * dt);
    const Vec3 wanted = targetPivot();
    pivot_ = followSmooth > 0 ? lerp(pivot_, wanted, followSmooth * dt) : wanted;
    place();
}

void ThirdPersonCamera::place() {
    const Vec3 back = -(fromEuler(Vec3(pitch_, yaw_, 0)) * axis::forward);
    float reach = distance;
    if (auto* world = Engine::current().module<PhysicsWorld>()) {
        for (const RayHit& hit : world->raycastAll(pivot_, back, distance)) {
            // The ray starts at the pivot, so it may meet the target's own parts, which must not
            // pull the camera in.
            if (hit.object->isWithin(*target) || hit.object->isWithin(object())) continue;
            // A wall at 2 m gives a reach of 1.8 with the default padding; one closer than the
            // padding puts the camera on the pivot.
            reach = std::max(0.0f, hit.distance - clipPadding);
            break;
        }
    }
    object().setPosition(pivot_ + back * reach);
    // Taken from the orbit direction, not from the two positions, so it still holds when the reach
    // is 0.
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
