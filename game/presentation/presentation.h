#pragma once
// In-level presentation: the hero's extras, the intro cut scene, typewriter text, the tutorial hand
// and the collected-items panel.

namespace sky {
class ComponentRegistry;
}

namespace skyrook {

/// Registers "TpsPlayerController", "CutScene", "WordByWordScript", "HandAnimation",
/// "GarbageItems_UI" and "GarbageItemContainer"; doing it again changes nothing.
void registerPresentationComponents(sky::ComponentRegistry& registry);

}  // namespace skyrook
