#pragma once
// The game's ad facade: its four ad units and one call per SDK request it makes.
//
// The identifiers come from content/config/ads.json (see ad_config.h), read the first time the
// class is used; they do not change afterwards.
#include <string>

namespace skyrook {

class AdManager {
public:
    static std::string bannerAd_Id;
    static std::string interstitial_MM;
    static std::string interstitial_GO;
    static std::string RewardedVideo_ID;

    /// Banner of `bannerAd_Id` at the top centre, at most 320 x 50.
    static void CreateBanner();
    static void ShowBanner();
    static void HideBanner();
    static void DestoryBanner();

    /// `adUnit` is `interstitial_MM` or `interstitial_GO`.
    static void Load_Interstitial(const std::string& adUnit);
    static void Show_interstitial(const std::string& adUnit);
    static void Destory_interstitial(const std::string& adUnit);

    /// Logs the request line, then asks for a video of `RewardedVideo_ID` with the game's targeting.
    static void Load_RewardedVideo();
    static void Show_RewardedVideo();
};

}  // namespace skyrook
