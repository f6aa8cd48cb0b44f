/*
 * Makes the two ad components known to a component registry, each under its class name as text.
 */
#include "game/ads/ads.h"

#include "engine/core/schema.h"
#include "game/ads/ad_event_listener.h"
#include "game/ads/ad_test_panel.h"

namespace skyrook {

void registerAdsGameComponents(sky::ComponentRegistry& registry) {
    registry.add<AdEventListener>("AdEventListener");
    registry.add<AdTestPanel>("AdTestPanel");
}

}  // namespace skyrook
