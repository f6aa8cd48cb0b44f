#pragma once
// Turns the ad SDK's events into game state: what to request once the SDK is up, a rewarded video
// being ready, and the more-time reward once the video has been shown. Its subscriptions live
// while it is enabled; keep it on the SDK manager's object that survives scene changes.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/schema.h"
#include "kits/ads/ad_event.h"

namespace skyrook {

class AdEventListener : public sky::Component {
public:
    /// Subscribes the eleven handlers below; also reads the ad configuration.
    void onEnable() override;
    /// Removes the same eleven subscriptions.
    void onDisable() override;

    /// Requests the banner, the main-menu interstitial and a rewarded video, in this order. In a
    /// running level (opened first, straight from the command line) the new banner is hidden.
    void OnSdkInitializedEvent(const std::string& isinitial);
    void OnAdLoadedEvent(const std::string& adUnitId, float height);
    void OnAdFailedEvent(const std::string& adUnitId, const std::string& error);
    void OnInterstitialLoadedEvent(const std::string& adUnitId);
    void OnInterstitialFailedEvent(const std::string& adUnitId, const std::string& error);
    void OnInterstitialDismissedEvent(const std::string& adUnitId);
    void OnRewardedVideoLoadedEvent(const std::string& adUnitId);
    void OnRewardedVideoFailedEvent(const std::string& adUnitId, const std::string& error);
    /// Logged; an accepted time-up offer then fails the level.
    void OnRewardedVideoFailedToPlayEvent(const std::string& adUnitId, const std::string& error);
    /// Grants the more-time reward through the gameplay registry; without one nothing happens.
    void OnRewardedVideoShownEvent(const std::string& adUnitId);
    /// A video closed before it was shown fails an accepted time-up offer; after it was shown
    /// the reward stands.
    void OnRewardedVideoClosedEvent(const std::string& adUnitId);

    static void describe(sky::Schema<AdEventListener>&) {}

private:
    /// Writes "Error: Failed to <action> ad unit <unit>[: <error>]" as an ordinary log line.
    void AdFailed(const std::string& adUnitId, const std::string& action, const std::string& error);

    /// Subscribes `handler` to `event` and remembers how to take it off again.
    template <class... Args, class Handler>
    void listen(sky::AdEvent<Args...>& event, Handler handler) {
        const sky::Subscription id = event.subscribe(std::move(handler));
        unsubscribers_.push_back([&event, id] { event.unsubscribe(id); });
    }

    /// One call per subscription made by onEnable; the SDK's events outlive every listener.
    std::vector<std::function<void()>> unsubscribers_;
};

}  // namespace skyrook
