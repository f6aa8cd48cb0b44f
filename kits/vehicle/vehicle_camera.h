#pragma once
// The camera that follows a vehicle. It sits on an object that also carries a Camera and stays
// disabled until a driver takes a vehicle: the hand-over copies the vehicle's camera-view setting
// in, sets the target and enables this behaviour and the Camera.
//
// View 0 is the chase view: `distance` metres behind the target along its heading on the ground,
// `height` metres above its origin, looking along the heading pitched down by `angle` degrees.
// Views 1.. are the offsets of `views` in the target's space, looking along the target's forward.
// ChangeView() steps to the next view and back to the chase view after the last one.
//
// The chase view widens with the target's speed, so that the road ahead shows as it comes faster:
// towards `widestAtKmh` the camera draws back by up to `widenDistance` metres and its Camera's
// field of view opens by up to `widenFieldOfView` degrees over the one it had when enabled,
// easing there over about half a second.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {

class VehicleCamera : public Component {
public:
    Ref<SceneObject> target;
    float distance = 6;
    float height = 2;
    float angle = 10;
    std::vector<Vec3> views;
    /// 0: the chase view; n: views[n - 1].
    int currentView = 0;
    float widestAtKmh = 90;
    float widenDistance = 2.5f;     // metres
    float widenFieldOfView = 12;    // degrees

    void ChangeView();
    /// Puts the camera where the current view has it.
    void follow();

    void onEnable() override;
    void onLateFrame() override;
    static void describe(Schema<VehicleCamera>& s);

    /// 0..1: how far the chase view has widened.
    float widened() const { return widened_; }

private:
    /// Eases the widening towards the target's speed over `seconds`.
    void widen(float seconds);

    float widened_ = 0;
    float baseFieldOfView_ = -1;  // the Camera's own, taken when enabled; below 0 before that
};

}  // namespace sky
