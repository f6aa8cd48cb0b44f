#pragma once
// Powers and cameras: the objective distance arrow.

namespace sky {
class ComponentRegistry;
}

namespace skyrook {

/// Registers "IntelligentDistanceCalculator"; doing it again changes nothing.
void registerPowersComponents(sky::ComponentRegistry& registry);

}  // namespace skyrook
