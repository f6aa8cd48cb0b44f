#pragma once
// In-level presentation: the hero's extras and the intro cut scene.

namespace sky {
class ComponentRegistry;
}

namespace skyrook {

/// Registers "TpsPlayerController" and "CutScene"; doing it again changes nothing.
void registerPresentationComponents(sky::ComponentRegistry& registry);

}  // namespace skyrook
