#include "engine/animation/animation.h"

#include "engine/animation/animation_player.h"
#include "engine/animation/animator.h"

namespace sky {

void registerAnimationComponents(ComponentRegistry& registry) {
    // Registering twice would free the first types while components and bindings point at them.
    registry.add<Animator>("Animator");
    registry.add<AnimationPlayer>("AnimationPlayer");
}

}  // namespace sky
