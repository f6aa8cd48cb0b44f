#pragma once
// Animation: the Animator controller and the AnimationPlayer of keyframed clips with events.
#include "engine/core/schema.h"

namespace sky {

/// Registers Animator and AnimationPlayer. Calling it again changes nothing.
void registerAnimationComponents(ComponentRegistry& registry);

}  // namespace sky
