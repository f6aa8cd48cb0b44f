/*
 * Places the camera from the target's pose, either behind it or at a fixed offset, and eases a
 * widening factor from the target's physics speed. widen runs before follow, because the chase
 * distance uses the factor it has just updated.
 */
#include "kits/vehicle/vehicle_camera.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/camera_reach.h"

namespace sky {
namespace {

constexpr float kKmhPerMs = 3.6f;
constexpr float kWidenRate = 2;  // per second: the widening covers its gap in about half a second
constexpr float kClearance = 0.3f;  // metres the chase camera keeps from walls and leaves

}  // namespace

// With 3 views the steps run 0, 1, 2, 3, 0; with none it stays at 0.
void VehicleCamera::ChangeView() {
    currentView = currentView >= static_cast<int>(views.size()) ? 0 : currentView + 1;
    follow();
}

void VehicleCamera::follow() {
    const SceneObject* t = target.tryGet();
    if (t == nullptr) return;
    if (currentView < 0 || currentView > static_cast<int>(views.size())) currentView = 0;
    const Quat rotation = t->rotation();
    if (currentView > 0) {
        // transformPoint applies the target's scale, so dividing by it first keeps the offset in
        // world units.
        object().setPosition(t->transformPoint(views[currentView - 1] / t->lossyScale()));
        object().setRotation(rotation);
        return;
    }
    // Flattened so that the vehicle's pitch and roll do not tip the chase view; a target pointing
    // straight up or down falls back to the world's forward.
    Vec3 heading = rotation * axis::forward;
    heading.y = 0;
    heading = glm::length(heading) > 1e-4f ? glm::normalize(heading) : axis::forward;
    // Pulled in from behind, along the line from above the vehicle, in front of a wall or the
    // leaves of a tree.
    const Vec3 above = t->position() + axis::up * height;
    object().setPosition(clearViewPoint(above, -heading, distance + widenDistance * widened_, kClearance, {t, &object()}));
    object().setRotation(lookRotation(heading) * angleAxis(angle, axis::right));
}

void VehicleCamera::widen(float seconds) {
    const SceneObject* t = target.tryGet();
    const RigidBody* body = t != nullptr ? t->get<RigidBody>() : nullptr;
    const float kmh = body != nullptr ? glm::length(body->velocity()) * kKmhPerMs : 0.0f;
    // At 45 km/h with widestAtKmh 90 the goal is 0.5: 1.25 m further back and 6 degrees wider by
    // default. The offset views ease back to 0.
    const float goal = currentView == 0 && widestAtKmh > 0 ? std::clamp(kmh / widestAtKmh, 0.0f, 1.0f) : 0.0f;
    widened_ = moveTowards(widened_, goal, kWidenRate * seconds);
    if (Camera* camera = object().get<Camera>(); camera != nullptr && baseFieldOfView_ > 0)
        camera->fieldOfView = baseFieldOfView_ + widenFieldOfView * widened_;
}

void VehicleCamera::onEnable() {
    // Taken only once, so enabling again while the field of view is still widened does not make
    // that the new base.
    if (const Camera* camera = object().get<Camera>(); camera != nullptr && baseFieldOfView_ < 0)
        baseFieldOfView_ = camera->fieldOfView;
    widened_ = 0;
    // A step of zero seconds changes no widening but writes the base field of view back to the
    // Camera.
    widen(0);
    follow();
}

void VehicleCamera::onLateFrame() {
    widen(Time::delta());
    follow();
}

void VehicleCamera::describe(Schema<VehicleCamera>& s) {
    s.field("target", &VehicleCamera::target)
        .field("distance", &VehicleCamera::distance)
        .field("height", &VehicleCamera::height)
        .field("angle", &VehicleCamera::angle)
        .field("views", &VehicleCamera::views)
        .field("currentView", &VehicleCamera::currentView)
        .field("widestAtKmh", &VehicleCamera::widestAtKmh)
        .field("widenDistance", &VehicleCamera::widenDistance)
        .field("widenFieldOfView", &VehicleCamera::widenFieldOfView)
        .op("ChangeView", &VehicleCamera::ChangeView);
}

}  // namespace sky
