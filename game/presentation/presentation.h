#pragma once
// In-level presentation: the hero's extras.

namespace sky {
class ComponentRegistry;
}

namespace skyrook {

/// Registers "TpsPlayerController"; doing it again changes nothing.
void registerPresentationComponents(sky::ComponentRegistry& registry);

}  // namespace skyrook
