/*
 * Places its object relative to the target when enabled, in each late frame and right after a view
 * change, all through follow().
 */
#include "kits/vehicle/vehicle_camera.h"

namespace sky {

void VehicleCamera::ChangeView() {
    // The chase view takes number 0, so views.size() is itself a valid view: with two offsets the
    // order is 0, 1, 2, 0.
    currentView = currentView >= static_cast<int>(views.size()) ? 0 : currentView + 1;
    follow();
}

void VehicleCamera::follow() {
    const SceneObject* t = target.tryGet();
    if (t == nullptr) return;
    if (currentView < 0 || currentView > static_cast<int>(views.size())) currentView = 0;
    const Quat rotation = t->rotation();
    if (currentView > 0) {
        // Dividing by the scale cancels the target's own, so offsets keep their length on a scaled
        // vehicle.
        object().setPosition(t->transformPoint(views[currentView - 1] / t->lossyScale()));
        object().setRotation(rotation);
        return;
    }
    Vec3 heading = rotation * axis::forward;
    heading.y = 0;
    // A target pointing straight up or down has no heading on the ground, and normalizing a zero
    // vector would yield NaN.
    heading = glm::length(heading) > 1e-4f ? glm::normalize(heading) : axis::forward;
    object().setPosition(t->position() - heading * distance + axis::up * height);
    object().setRotation(lookRotation(heading) * angleAxis(angle, axis::right));
}

void VehicleCamera::onEnable() { follow(); }

void VehicleCamera::onLateFrame() { follow(); }

void VehicleCamera::describe(Schema<VehicleCamera>& s) {
    s.field("target", &VehicleCamera::target)
        .field("distance", &VehicleCamera::distance)
        .field("height", &VehicleCamera::height)
        .field("angle", &VehicleCamera::angle)
        .field("views", &VehicleCamera::views)
        .field("currentView", &VehicleCamera::currentView)
        .op("ChangeView", &VehicleCamera::ChangeView);
}

}  // namespace sky
