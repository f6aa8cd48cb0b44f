/*
 * Makes the ad mediation manager known to a component registry.
 */
#include "kits/ads/ads.h"

#include "kits/ads/ad_mediation_manager.h"

namespace sky {

void registerAdsComponents(ComponentRegistry& registry) { registry.add<AdMediationManager>("AdMediationManager"); }

}  // namespace sky
