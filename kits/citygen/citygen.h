#pragma once
// The city kit: a city laid out from a compact description (districts, blocks, streets, heights,
// palettes, a seed), built into merged static meshes and colliders per chunk, with its road
// network as data (city_builder.h, city_layout.h, road_network.h). It knows nothing of any game.
#include "engine/core/schema.h"

namespace sky {

/// Registers "CityBuilder"; doing it again changes nothing.
void registerCitygenComponents(ComponentRegistry& registry);

}  // namespace sky
