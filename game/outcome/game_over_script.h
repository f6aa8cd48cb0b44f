#pragma once
// The level-complete and level-failed screen, the rate-us dialog and the time-up offer.
//
// One per gameplay scene, held by the registry as `_gameOverScript`. It reaches the panels, the
// sound manager and the countdown through `GameManager::_Instence`. Its object must stay shown
// while a result button waits to load the next scene (not the result panel itself): hiding it
// would end that wait.
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace sky {
class Text;
}

namespace skyrook {

class GameOverScript : public sky::Component {
public:
    sky::Ref<sky::Text> gameOverTitle_text;
    sky::Ref<sky::Text> go_TotalCash_Text;
    /// Called when a completed level has paid its cash, after the jingle has started (the scene
    /// binds the cash sound here).
    sky::BindingList onCashPaid;

    /// A rewarded video is loaded and can be offered at time-up; written by the ad listener.
    static inline bool isRewardedLoaded = false;

    /// Objective done: slows the level to 0.01, pays the level's cash, counts towards the rate-us
    /// prompt, unlocks and advances the level, shows the panel, an interstitial and the jingle.
    void LevelComplete();
    /// Time-up without a video (or the offer declined): shows the panel with the cash unchanged.
    void LevelFailed();
    /// Titles the panel after the outcome flags.
    void ChangeTitle();
    /// The countdown ran out: offer the rewarded video when one is loaded, otherwise fail.
    void FailChecker();

    void NextButton_OnClick();
    void RestartButton_OnClick();
    void MainMenuButton_OnClick();

    void RateUs_Yes();
    void RateUs_No();

    void RV_Yes();
    void RV_No();
    /// The rewarded video was shown: 60 more seconds on the clock, play goes on at time scale 1.
    void GetMoreTime();
    /// The accepted video failed to play or closed before it was shown: the level fails at time
    /// scale 1 instead of staying frozen. Without an accepted offer waiting it changes nothing.
    void RewardedVideoNotShown();
    /// Energy reward: 300 more health for the hero (capped at its maximum), HUD back, time scale 1.
    void GetEnergy();
    /// The time-up offer is open, or accepted and its video not shown yet: the level is frozen.
    bool timeUpOfferOpen() const { return offerOpen_ || awaitingVideo_; }

    static void describe(sky::Schema<GameOverScript>& s);

private:
    /// The player accepted the time-up offer and the video has not been shown yet.
    bool awaitingVideo_ = false;
    /// The time-up offer dialog is open.
    bool offerOpen_ = false;

    /// Waits 2 s of game time, then loads `scene` in the background.
    sky::Routine loadSceneAfterWait(std::string scene);
};

}  // namespace skyrook
