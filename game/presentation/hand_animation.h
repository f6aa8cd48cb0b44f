#pragma once
// The tutorial hand: from where it stood when it started, it glides to its target control over
// 3 s (exponential ease-out), rests there, and jumps back to start again, every 4.1 s. Each glide
// heads for where the target is when it begins. Hidden, it stops for good.
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace skyrook {

class HandAnimation : public sky::Component {
public:
    sky::Ref<sky::SceneObject> target;
    /// World position of the hand when it started.
    sky::Vec3 startingPostion{0, 0, 0};

    void onStart() override;

    static void describe(sky::Schema<HandAnimation>& s);

private:
    sky::Routine loop();
};

}  // namespace skyrook
