#pragma once
// A camera glide: every physics step the camera carrying this component moves a share of the way
// towards `currentView`'s world position and turns each of its world Euler angles a share of the
// way (along the shorter arc) towards the target's. The share is step time × `transitionSpeed`,
// clamped to 1, so the camera approaches exponentially and never stops by itself.
//
// The component is disabled in the scene until a target is given: the laser enables it on the
// gameplay camera when it takes over a dish, the intro sets the cut-scene camera's target shot by
// shot. Enabled without a target, the camera holds still (one error line says so).
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace skyrook {

class CameraViewGamepLay : public sky::Component {
public:
    float transitionSpeed = 1;  // share of the way per second of game time
    sky::Ref<sky::SceneObject> currentView;

    /// Sets the target to `views`.
    void MoveToTarget(sky::SceneObject& views);

    void onPhysicsStep() override;

    static void describe(sky::Schema<CameraViewGamepLay>& s);

private:
    bool reportedNoTarget_ = false;  // the missing target has been logged since the last one
};

}  // namespace skyrook
