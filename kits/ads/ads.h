#pragma once
// The ad-mediation kit: AdSdk (ad_sdk.h) for the game, AdMediationManager (ad_mediation_manager.h)
// behind it, behaviour files (ad_behaviour.h).

namespace sky {

class ComponentRegistry;

/// Registers "AdMediationManager".
void registerAdsComponents(ComponentRegistry& registry);

}  // namespace sky
