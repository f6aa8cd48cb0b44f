#include "kits/character/character_event.h"

#include "engine/core/engine.h"

namespace sky {

void CharacterEvent::raise(SceneObject& character) const {
    // A listener may add listeners; walk a copy.
    const auto copy = listeners_;
    for (const auto& listener : copy)
        Engine::guard(character.path() + " character event", [&] { listener(character); });
}

}  // namespace sky
