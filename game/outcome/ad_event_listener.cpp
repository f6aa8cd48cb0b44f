/*
 * Connects the ad SDK's events to the ad requests and to the result screens for as long as the
 * component is enabled. The SDK's initialised event starts the first requests, and their outcomes
 * come back later as further events. Load results for the rewarded video set a static flag on the
 * result screens' class, which needs no running level, while playback results go to the live
 * result screens and are dropped when there are none. Failures of every kind end in one shared log
 * line.
 */
#include "game/outcome/ad_event_listener.h"

#include "engine/core/log.h"
#include "game/ads/ad_manager.h"
#include "game/outcome/game_over_script.h"
#include "game/state/registry.h"
#include "kits/ads/ad_sdk.h"

namespace skyrook {
namespace {

/// The result screens of the running gameplay scene, or nullptr outside one.
GameOverScript* gameOverScript() {
    // The presence check comes first, so gameOver() is asked for only while a gameplay registry
    // exists.
    return registry::present() ? registry::gameOver().get() : nullptr;
}

}  // namespace

void AdEventListener::onEnable() {
    AdManager::ensureConfigured();
    using S = const std::string&;
    // Each handler below captures this, so the subscriptions must be gone before the listener is.
    // Enabling twice without a disable between would run every handler twice per event.
    sky::AdEvents& events = sky::AdSdk::events();
    listen(events.sdkInitialised, [this](S text) { OnSdkInitializedEvent(text); });
    listen(events.bannerLoaded, [this](S unit, float height) { OnAdLoadedEvent(unit, height); });
    listen(events.bannerFailed, [this](S unit, S error) { OnAdFailedEvent(unit, error); });
    listen(events.interstitialLoaded, [this](S unit) { OnInterstitialLoadedEvent(unit); });
    listen(events.interstitialFailed, [this](S unit, S error) { OnInterstitialFailedEvent(unit, error); });
    listen(events.interstitialDismissed, [this](S unit) { OnInterstitialDismissedEvent(unit); });
    listen(events.rewardedVideoLoaded, [this](S unit) { OnRewardedVideoLoadedEvent(unit); });
    listen(events.rewardedVideoFailed, [this](S unit, S error) { OnRewardedVideoFailedEvent(unit, error); });
    listen(events.rewardedVideoFailedToPlay, [this](S unit, S error) { OnRewardedVideoFailedToPlayEvent(unit, error); });
    listen(events.rewardedVideoShown, [this](S unit) { OnRewardedVideoShownEvent(unit); });
    listen(events.rewardedVideoClosed, [this](S unit) { OnRewardedVideoClosedEvent(unit); });
}

void AdEventListener::onDisable() {
    for (auto& unsubscribe : unsubscribers_) unsubscribe();
    // Emptied so that a later enable and disable does not unsubscribe the old ids a second time.
    unsubscribers_.clear();
}

void AdEventListener::OnSdkInitializedEvent(const std::string&) {
    AdManager::CreateBanner();
    // Opened straight into a level, the gameplay controller asked to hide the banner before the
    // SDK was there to hear it: the banner made now must not stand over the play.
    if (registry::find(registry::gamePlay) != nullptr) AdManager::HideBanner();
    AdManager::Load_Interstitial(AdManager::interstitial_MM);
    AdManager::Load_RewardedVideo();
}

void AdEventListener::OnAdLoadedEvent(const std::string& adUnitId, float) {
    sky::Log::info("Banner is Created with adUnit: " + adUnitId);
}

void AdEventListener::OnAdFailedEvent(const std::string& adUnitId, const std::string& error) {
    AdFailed(adUnitId, "load banner", error);
}

void AdEventListener::OnInterstitialLoadedEvent(const std::string&) {}

void AdEventListener::OnInterstitialFailedEvent(const std::string& adUnitId, const std::string& error) {
    AdFailed(adUnitId, "load interstitial", error);
}

void AdEventListener::OnInterstitialDismissedEvent(const std::string&) {}

void AdEventListener::OnRewardedVideoLoadedEvent(const std::string& adUnitId) {
    sky::Log::info("Rewarded Video is Loaded with ad Unit: " + adUnitId);
    // Static, so a video that loads outside a level is still known when a level's result screens
    // come up.
    GameOverScript::isRewardedLoaded = true;
}

void AdEventListener::OnRewardedVideoFailedEvent(const std::string& adUnitId, const std::string& error) {
    AdFailed(adUnitId, "load rewarded video", error);
    // Only a failed load clears the flag here; a video that fails to play or is closed leaves it
    // as it was.
    GameOverScript::isRewardedLoaded = false;
}

void AdEventListener::OnRewardedVideoFailedToPlayEvent(const std::string& adUnitId, const std::string& error) {
    AdFailed(adUnitId, "play rewarded video", error);
    if (GameOverScript* results = gameOverScript()) results->RewardedVideoNotShown();
}

void AdEventListener::OnRewardedVideoShownEvent(const std::string&) {
    if (GameOverScript* results = gameOverScript()) results->GetMoreTime();
}

void AdEventListener::OnRewardedVideoClosedEvent(const std::string&) {
    // Nothing here records whether the shown event came first, so this call is made on every close
    // and the result screens have to tell the two cases apart.
    if (GameOverScript* results = gameOverScript()) results->RewardedVideoNotShown();
}

// The action must read on from "Failed to": "load banner" with unit "u1" and error "timeout" logs
// "Error: Failed to load banner ad unit u1: timeout".
void AdEventListener::AdFailed(const std::string& adUnitId, const std::string& action, const std::string& error) {
    std::string message = "Failed to " + action + " ad unit " + adUnitId;
    if (!error.empty()) message += ": " + error;
    sky::Log::info("Error: " + message);
}

}  // namespace skyrook
