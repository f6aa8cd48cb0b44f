#pragma once
// The camera that follows a vehicle. It sits on an object that also carries a Camera and stays
// disabled until a driver takes a vehicle: the hand-over copies the vehicle's camera-view setting
// in, sets the target and enables this behaviour and the Camera.
//
// View 0 is the chase view: `distance` metres behind the target along its heading on the ground,
// `height` metres above its origin, looking along the heading pitched down by `angle` degrees.
// Views 1.. are the offsets of `views` in the target's space, looking along the target's forward.
// ChangeView() steps to the next view and back to the chase view after the last one.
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

    void ChangeView();
    /// Puts the camera where the current view has it.
    void follow();

    void onEnable() override;
    void onLateFrame() override;
    static void describe(Schema<VehicleCamera>& s);
};

}  // namespace sky
