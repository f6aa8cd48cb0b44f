#pragma once
// A level's electrified barrier and the breaker that feeds it: while it holds, `barrier` (a gate
// with a collider) stands in the way. The hero's ground shock (the power that sends a shock ring
// over the ground from his feet, the animator's "magic2") set off within `reach` of the breaker
// overloads it for good: the barrier drops (hidden) and `sparks` show. It only watches the power;
// the power itself does what it always does.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class Animator;
}

namespace skyrook {

class PowerBreaker : public sky::Component {
public:
    sky::Ref<sky::Animator> animator;   // the hero's, whose "magic2" is the ground shock
    sky::Ref<sky::SceneObject> barrier;  // hidden once tripped
    sky::Ref<sky::SceneObject> sparks;   // shown once tripped
    float reach = 8;                     // metres on the ground plane from the hero's feet

    void onFrame() override;
    bool tripped() const { return tripped_; }

    static void describe(sky::Schema<PowerBreaker>& s);

private:
    bool tripped_ = false;
};

}  // namespace skyrook
