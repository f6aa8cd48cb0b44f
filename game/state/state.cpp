/*
 * Makes the gameplay registry class known to the engine under its scene name.
 */
#include "game/state/state.h"

#include "engine/core/schema.h"
#include "game/state/game_manager.h"

namespace skyrook {

void registerStateComponents(sky::ComponentRegistry& registry) {
    registry.add<GameManager>("GameManager");
}

}  // namespace skyrook
