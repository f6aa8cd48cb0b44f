#pragma once
// The game's side of advertising: the facade AdManager (ad_manager.h), the event listener and
// the ad test panel.

namespace sky {
class ComponentRegistry;
}

namespace skyrook {

/// Registers "AdEventListener" and "AdTestPanel".
void registerAdsGameComponents(sky::ComponentRegistry& registry);

}  // namespace skyrook
