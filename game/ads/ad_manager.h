#pragma once
// The game's ad facade: its four ad units and one call per SDK request it makes.
//
// The identifiers and the rewarded video's targeting come from <content>/config/ads.json, read the
// first time an operation runs (the ad listener runs one when it is enabled); they do not change
// afterwards. An operation given one of the identifiers by reference sees it after that read.
//   {"bannerAd_Id": "<32 lowercase hex>", "interstitial_MM": "...", "interstitial_GO": "...",
//    "RewardedVideo_ID": "...",
//    "rewardedTargeting": {"keywords": "rewarded, video, admediation", "latitude": 37.7833,
//                          "longitude": 122.4167, "customerId": "customer101"}}
// A missing or malformed file is one error line naming the file and the place; the identifiers
// then stay empty (the SDK refuses empty ad units) and the targeting is empty.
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

    /// Reads the configuration unless that happened already; every operation calls it first.
    static void ensureConfigured();
    /// Identifiers empty again, read anew at the next use (tests).
    static void forgetConfiguration();
    /// Reads ads.json afresh, as the first operation does, changing nothing; false after its
    /// faults were logged.
    static bool checkConfigFile();
};

}  // namespace skyrook
