#pragma once
// The ad-mediation SDK as a game sees it: requests per ad unit, and the events that answer them.
//
// Every request goes to the running AdMediationManager (see ad_mediation_manager.h). Until that
// manager has initialised the SDK (its first frame), there is no SDK to talk to: a request made
// then writes one warning line and is dropped, unrecorded. Requests never raise events from
// inside the call; every event is raised on the main loop, in a later frame, by the manager.
// Timings are real seconds, so ads keep loading and playing while the game runs slowed down.
#include <map>
#include <string>

#include "engine/math/math.h"
#include "kits/ads/ad_event.h"

namespace sky {

/// Where a banner sits on the screen.
enum class BannerPosition { TopLeft, TopCentre, TopRight, Centre, BottomLeft, BottomCentre, BottomRight };
/// "TopCentre" for the position TopCentre.
const char* bannerPositionName(BannerPosition position);

/// Per-network mediation settings of a rewarded-video request, setting name → value; may be empty.
using MediationSettings = std::map<std::string, std::string>;

/// The eleven events of the SDK. Ad units are the identifiers given in the requests.
struct AdEvents {
    /// The SDK finished initialising; the text lists its ad units, joined by ", ".
    AdEvent<const std::string&> sdkInitialised{"sdkInitialised"};
    /// (ad unit, banner height in the units of the requested maximum size)
    AdEvent<const std::string&, float> bannerLoaded{"bannerLoaded"};
    /// (ad unit, error text, possibly empty)
    AdEvent<const std::string&, const std::string&> bannerFailed{"bannerFailed"};
    AdEvent<const std::string&> interstitialLoaded{"interstitialLoaded"};
    AdEvent<const std::string&, const std::string&> interstitialFailed{"interstitialFailed"};
    AdEvent<const std::string&> interstitialDismissed{"interstitialDismissed"};
    AdEvent<const std::string&> rewardedVideoLoaded{"rewardedVideoLoaded"};
    AdEvent<const std::string&, const std::string&> rewardedVideoFailed{"rewardedVideoFailed"};
    AdEvent<const std::string&, const std::string&> rewardedVideoFailedToPlay{"rewardedVideoFailedToPlay"};
    /// The video started playing.
    AdEvent<const std::string&> rewardedVideoShown{"rewardedVideoShown"};
    /// The video left the screen, at its end or closed early.
    AdEvent<const std::string&> rewardedVideoClosed{"rewardedVideoClosed"};

    /// Drops every subscription of every event (test fixtures).
    void clear();
};

/// The game's one way into the SDK. All functions run on the main loop.
class AdSdk {
public:
    /// The events of the SDK. Like the manager that raises them they belong to the engine
    /// (engine_state.h): they outlive every scene and every listener in it, and a new engine
    /// starts with no subscriptions.
    static AdEvents& events();
    /// True once the manager has initialised the SDK and while it lives.
    static bool initialised();

    /// Creates (or re-creates) the banner of `adUnit` and loads it; a loaded banner shows unless
    /// hidden. `maxSize` is (width, height); the loaded event reports the height.
    static void createBanner(const std::string& adUnit, BannerPosition position, Vec2 maxSize);
    /// Shows or hides the banner of `adUnit`; the banner keeps loading while hidden.
    static void showBanner(const std::string& adUnit, bool show);
    /// Removes the banner of `adUnit`; a load in progress ends without an event.
    static void destroyBanner(const std::string& adUnit);

    /// Loads an interstitial. While one is loading the request is ignored; when one is already
    /// loaded, its loaded event is raised again.
    static void requestInterstitial(const std::string& adUnit, const std::string& keywords,
                                    const std::string& userDataKeywords);
    /// Shows the loaded interstitial and uses it up; with none loaded nothing is shown (a log line).
    static void showInterstitial(const std::string& adUnit);
    /// Drops the interstitial of `adUnit`, loaded or loading (no event); one on screen stays.
    static void destroyInterstitial(const std::string& adUnit);

    /// Loads a rewarded video; loading and loaded videos are treated as for interstitials.
    /// Latitude and longitude are in degrees.
    static void requestRewardedVideo(const std::string& adUnit, const MediationSettings& mediationSettings,
                                     const std::string& keywords, const std::string& userDataKeywords,
                                     double latitude, double longitude, const std::string& customerId);
    /// Plays the loaded video and uses it up: shown event when it starts, closed event when it
    /// ends. With none loaded: failed-to-play with the error "not ready".
    static void showRewardedVideo(const std::string& adUnit, const std::string& customData = "");
};

}  // namespace sky
