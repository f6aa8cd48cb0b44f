#pragma once
// The front end's mini-map.

namespace sky {
class ComponentRegistry;
}

namespace skyrook {

/// Registers "MapCamera"; doing it again changes nothing.
void registerMapComponents(sky::ComponentRegistry& registry);

}  // namespace skyrook
