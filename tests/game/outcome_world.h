#pragma once
// The part of a gameplay scene that closes a level, built in code: the registry with the panels
// the result screens show and hide, the countdown with its HUD text, the result screens, the sound
// manager with its three sources, and the ad SDK's manager (initialised, requests cleared).
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scenes.h"
#include "engine/ui/graphics.h"
#include "game/ads/ad_manager.h"
#include "game/frontend/sound_manger_script.h"
#include "game/outcome/ad_event_listener.h"
#include "game/outcome/countdown.h"
#include "game/outcome/game_over_script.h"
#include "game/state/game_constants.h"
#include "kits/ads/ad_mediation_manager.h"

namespace skyrook {
class GameManager;
}  // namespace skyrook

namespace skyrook::testing {

inline constexpr float kFrame = 1.0f / 60.0f;

/// Scenes "MainMenu" and "GamePlay", one empty object each.
inline std::string outcomeScenes() { return SKYROOK_SOURCE_DIR "/tests/game/fixtures/outcome"; }

class OutcomeWorld {
public:
    sky::Engine engine;
    sky::AdMediationManager* ads = nullptr;
    AdEventListener* listener = nullptr;
    GameManager* registry = nullptr;
    GameOverScript* results = nullptr;
    Countdown* timer = nullptr;
    SoundMangerScript* sound = nullptr;
    sky::Text* title = nullptr;
    sky::Text* totalCash = nullptr;

    /// `behaviour` is how the offline SDK answers; with `listening` the ad listener sits on the
    /// SDK's object (and the SDK's first rewarded video gets loaded).
    explicit OutcomeWorld(bool listening = false, sky::AdBehaviour behaviour = quickAds()) {
        engine.addModule<sky::AudioSystem>();
        engine.addModule<sky::Prefs>();
        sky::SceneObject& sdk = scene().create("AdSdk");
        ads = &sdk.add<sky::AdMediationManager>();
        ads->adUnits = {AdManager::bannerAd_Id, AdManager::interstitial_MM, AdManager::interstitial_GO,
                        AdManager::RewardedVideo_ID};
        ads->behaviour = behaviour;
        if (listening) listener = &sdk.add<AdEventListener>();
        build();
        frames(1);  // the SDK initialises; the countdown starts (halted until the level starts)
    }

    /// Everything fills at once; a rewarded video plays for 1 s.
    static sky::AdBehaviour quickAds() {
        sky::AdBehaviour b;
        b.banner.loadSeconds = b.interstitial.loadSeconds = b.rewarded.loadSeconds = 0;
        b.rewarded.showSeconds = 1;
        return b;
    }

    sky::Scene& scene() { return engine.scene(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.tick(kFrame);
    }
    /// Ticks whole frames until `s` seconds of real time have passed.
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }
    sky::SceneObject& ui(const std::string& path) { return *scene().find(path); }
    const std::vector<sky::AdRequest>& adRequests() const { return ads->requests(); }
    bool requested(sky::AdRequestKind kind, const std::string& unit) const {
        for (const auto& r : ads->requests())
            if (r.kind == kind && r.adUnit == unit) return true;
        return false;
    }
    int audioRequests(sky::AudioRequest::Kind kind, const std::string& clip) const {
        int n = 0;
        for (const auto& r : sky::AudioSystem::get().requests()) n += r.kind == kind && r.clip == clip;
        return n;
    }

    /// The level is being played: the countdown counts.
    void startPlaying() { GameConstants::isGameStarted = true; }

private:
    sky::SceneObject& panel(const std::string& name, bool shown, sky::SceneObject* parent = nullptr) {
        sky::SceneObject& o = scene().create(name, parent);
        o.setShown(shown);
        return o;
    }
    void build();
};

}  // namespace skyrook::testing
