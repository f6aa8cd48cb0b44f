/*
 * Passes a game's ad requests on to the running mediation manager and gives access to the events
 * that answer them. Each request first asks serving() for the manager; a null result means that
 * the warning has been written and the request ends there, with nothing queued for later. No ad
 * state is kept here: the events live in the engine's state, and the only static is the
 * subscription counter.
 */
#include "kits/ads/ad_sdk.h"

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "kits/ads/ad_mediation_manager.h"

namespace sky {
namespace {

// The manager that serves requests, or nullptr with a warning line when the SDK is not up yet.
AdMediationManager* serving(const char* request, const std::string& adUnit) {
    AdMediationManager* manager = AdMediationManager::current();
    // A manager can exist before its SDK is up, so both conditions are tested, the pointer first.
    if (manager != nullptr && manager->initialised()) return manager;
    Log::warning(std::string("ads: ") + request + " for ad unit \"" + adUnit +
                 "\" dropped: the SDK is not initialised yet");
    return nullptr;
}

}  // namespace

const char* bannerPositionName(BannerPosition position) {
    switch (position) {
        case BannerPosition::TopLeft: return "TopLeft";
        case BannerPosition::TopCentre: return "TopCentre";
        case BannerPosition::TopRight: return "TopRight";
        case BannerPosition::Centre: return "Centre";
        case BannerPosition::BottomLeft: return "BottomLeft";
        case BannerPosition::BottomCentre: return "BottomCentre";
        case BannerPosition::BottomRight: return "BottomRight";
    }
    // Reached only by a value outside the enumerators, such as 7 cast to BannerPosition, whose
    // last value is 6. With no default case, compilers that check switches can report a position
    // added without a name.
    return "?";
}

// The events are cleared one by one, so an event added to AdEvents needs its line here too, or its
// listeners survive the call.
void AdEvents::clear() {
    sdkInitialised.clear();
    bannerLoaded.clear();
    bannerFailed.clear();
    interstitialLoaded.clear();
    interstitialFailed.clear();
    interstitialDismissed.clear();
    rewardedVideoLoaded.clear();
    rewardedVideoFailed.clear();
    rewardedVideoFailedToPlay.clear();
    rewardedVideoShown.clear();
    rewardedVideoClosed.clear();
}

Subscription nextSubscription() {
    static Subscription last = 0;
    // Incremented before it is returned, so the first subscription is 1 and 0 stays free. The
    // counter belongs to the process, not to an engine: clearing the events does not restart it.
    // The increment is not atomic, so calls must not overlap between threads.
    return ++last;
}

AdEvents& AdSdk::events() { return engineState<AdEvents>(); }

bool AdSdk::initialised() {
    const AdMediationManager* manager = AdMediationManager::current();
    // The same test as in serving(), but without the warning, so it can be polled every frame.
    return manager != nullptr && manager->initialised();
}

void AdSdk::createBanner(const std::string& adUnit, BannerPosition position, Vec2 maxSize) {
    if (auto* m = serving("createBanner", adUnit)) m->createBanner(adUnit, position, maxSize);
}

void AdSdk::showBanner(const std::string& adUnit, bool show) {
    if (auto* m = serving("showBanner", adUnit)) m->showBanner(adUnit, show);
}

void AdSdk::destroyBanner(const std::string& adUnit) {
    if (auto* m = serving("destroyBanner", adUnit)) m->destroyBanner(adUnit);
}

void AdSdk::requestInterstitial(const std::string& adUnit, const std::string& keywords,
                                const std::string& userDataKeywords) {
    if (auto* m = serving("requestInterstitial", adUnit)) m->requestInterstitial(adUnit, keywords, userDataKeywords);
}

void AdSdk::showInterstitial(const std::string& adUnit) {
    if (auto* m = serving("showInterstitial", adUnit)) m->showInterstitial(adUnit);
}

void AdSdk::destroyInterstitial(const std::string& adUnit) {
    if (auto* m = serving("destroyInterstitial", adUnit)) m->destroyInterstitial(adUnit);
}

void AdSdk::requestRewardedVideo(const std::string& adUnit, const MediationSettings& mediationSettings,
                                 const std::string& keywords, const std::string& userDataKeywords, double latitude,
                                 double longitude, const std::string& customerId) {
    if (auto* m = serving("requestRewardedVideo", adUnit))
        m->requestRewardedVideo(adUnit, mediationSettings, keywords, userDataKeywords, latitude, longitude, customerId);
}

void AdSdk::showRewardedVideo(const std::string& adUnit, const std::string& customData) {
    if (auto* m = serving("showRewardedVideo", adUnit)) m->showRewardedVideo(adUnit, customData);
}

}  // namespace sky
