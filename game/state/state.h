#pragma once
// Game state and level data: the gameplay scene's registry.

namespace sky {
class ComponentRegistry;
}

namespace skyrook {

/// Registers "GameManager"; doing it again changes nothing.
void registerStateComponents(sky::ComponentRegistry& registry);

}  // namespace skyrook
