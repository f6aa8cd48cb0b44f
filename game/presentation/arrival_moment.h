#pragma once
// The moment between the level's last car counting and the result screen: the camera the player
// sees through glides in `blendSeconds` from where it was to a view of the finish point that took
// the car, `distance` metres off on the side the camera was on and `height` metres up, and turns
// slowly round it until the result screen opens. The finish points report each counted car
// (Watch); the moment plays only once the level is complete, so only the completing car starts it.
// What would stand in the way of the view (`hiddenWhilePlaying`: the laser's reticle) hides when
// it starts; the level ends with it, so nothing brings them back.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace skyrook {

class ArrivalMoment : public sky::Component {
public:
    float distance = 13;      // metres
    float height = 7;         // metres
    float blendSeconds = 0.6f;
    float turnSpeed = 10;     // degrees per second round the finish point
    std::vector<sky::Ref<sky::SceneObject>> hiddenWhilePlaying;

    /// A car has just counted at `finishPoint`.
    void Watch(sky::SceneObject& finishPoint);
    void onLateFrame() override;

    /// True while the moment holds the camera.
    bool playing() const { return age_ >= 0; }

    static void describe(sky::Schema<ArrivalMoment>& s);

private:
    sky::Ref<sky::SceneObject> finish_;
    float age_ = -1;  // seconds into the moment; below 0 before it
    sky::Vec3 fromPosition_{0, 0, 0}, side_{0, 0, 1};
    sky::Quat fromRotation_{1, 0, 0, 0};
};

}  // namespace skyrook
