/*
 * Publishes eight ad operations by name and forwards each to the ad facade. The panel keeps no
 * state of its own, so the result of a call depends on what was requested before it.
 */
#include "game/ads/ad_test_panel.h"

#include "game/ads/ad_manager.h"

namespace skyrook {

void AdTestPanel::describe(sky::Schema<AdTestPanel>& s) {
    s.op("CreateBanner", &AdTestPanel::CreateBanner)
        .op("HideBanner", &AdTestPanel::HideBanner)
        .op("ShowBanner", &AdTestPanel::ShowBanner)
        .op("DestroyBanner", &AdTestPanel::DestroyBanner)
        .op("LoadInterstitial", &AdTestPanel::LoadInterstitial)
        .op("ShowInterstitial", &AdTestPanel::ShowInterstitial)
        .op("LoadRV", &AdTestPanel::LoadRV)
        .op("ShowRV", &AdTestPanel::ShowRV);
}

void AdTestPanel::CreateBanner() { AdManager::CreateBanner(); }
void AdTestPanel::HideBanner() { AdManager::HideBanner(); }
void AdTestPanel::ShowBanner() { AdManager::ShowBanner(); }
void AdTestPanel::DestroyBanner() { AdManager::DestoryBanner(); }
// Passes the identifier itself, by reference, so this works as the very first ad call too: the
// facade fills the string before it uses it.
void AdTestPanel::LoadInterstitial() { AdManager::Load_Interstitial(AdManager::interstitial_MM); }
void AdTestPanel::ShowInterstitial() { AdManager::Show_interstitial(AdManager::interstitial_MM); }
void AdTestPanel::LoadRV() { AdManager::Load_RewardedVideo(); }
void AdTestPanel::ShowRV() { AdManager::Show_RewardedVideo(); }

}  // namespace skyrook
