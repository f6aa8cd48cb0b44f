/*
 * Registers the mini-map component on its own, under the name registerGameComponents also uses.
 */
#include "game/frontend/map.h"

#include "engine/core/schema.h"
#include "game/frontend/map_camera.h"

namespace skyrook {

void registerMapComponents(sky::ComponentRegistry& registry) {
    registry.add<MapCamera>("MapCamera");
}

}  // namespace skyrook
