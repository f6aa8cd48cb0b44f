#pragma once
// Test buttons for trying the ads by hand: each operation makes one request of the ad facade.
#include "engine/core/schema.h"

namespace skyrook {

class AdTestPanel : public sky::Component {
public:
    void CreateBanner();
    void HideBanner();
    void ShowBanner();
    void DestroyBanner();
    /// The main-menu interstitial.
    void LoadInterstitial();
    void ShowInterstitial();
    void LoadRV();
    void ShowRV();

    static void describe(sky::Schema<AdTestPanel>& s);
};

}  // namespace skyrook
