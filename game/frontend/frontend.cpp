/*
 * Adds the front end's component types to the registry passed in, each under a string equal to its
 * class name.
 */
#include "game/frontend/frontend.h"

#include "engine/core/schema.h"
#include "game/frontend/game_utilities.h"
#include "game/frontend/loading_script.h"
#include "game/frontend/sound_manger_script.h"

namespace skyrook {

void registerFrontendComponents(sky::ComponentRegistry& registry) {
    registry.add<LoadingScript>("LoadingScript");
    registry.add<SoundMangerScript>("SoundMangerScript");
    registry.add<GameUtilities>("GameUtilities");
}

}  // namespace skyrook
