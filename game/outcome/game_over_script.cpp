/*
 * Turns a level's end into a result screen and a way onward. The outcome methods set the static
 * flags, fill and show the panel, and a result button then resets the static state and loads a
 * scene after a short wait. A time-up goes through FailChecker, which fails the level or opens the
 * video offer. offerOpen_ and awaitingVideo_ follow that offer, and its endings, more time or
 * failure, put the time scale back to 1. Waits count game time, so the scale must be restored
 * before a scene change is due.
 */
#include "game/outcome/game_over_script.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scenes.h"
#include "engine/ui/graphics.h"
#include "game/ads/ad_manager.h"
#include "game/frontend/game_utilities.h"
#include "game/frontend/sound_manger_script.h"
#include "game/outcome/countdown.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"
#include "game/state/level_constants.h"
#include "game/state/save_keys.h"
#include "kits/character/health.h"
#include "kits/character/hero_controller.h"

namespace skyrook {
namespace {

constexpr float kBehindPanelScale = 0.01f;  // the level runs on slowly behind the result panel
constexpr float kOfferScale = 0.001f;       // nearly still while the time-up offer is open
constexpr float kLeaveDelay = 2;            // seconds of game time before a result button loads
constexpr int kLastLevel = 10;
constexpr int kRateUsShowing = 2;  // stored "rateus" value at which completions show the dialog
constexpr float kMoreTimeSeconds = 60;
constexpr int kEnergyHealth = 300;



/// Leaves the level's screen for the result panel.
void showResultPanel() {
    GameManager& gm = GameManager::get();
    gm.player_UI->hide();
    gm.gameOver_UI->show();
    gm.heroAction_Button->hide();
    gm.pause_Button->hide();
    gm.garabageCollector_UI->hide();
}

}  // namespace

void GameOverScript::describe(sky::Schema<GameOverScript>& s) {
    s.field("gameOverTitle_text", &GameOverScript::gameOverTitle_text)
        .field("go_TotalCash_Text", &GameOverScript::go_TotalCash_Text)
        .field("onCashPaid", &GameOverScript::onCashPaid)
        .op("LevelComplete", &GameOverScript::LevelComplete)
        .op("LevelFailed", &GameOverScript::LevelFailed)
        .op("ChangeTitle", &GameOverScript::ChangeTitle)
        .op("FailChecker", &GameOverScript::FailChecker)
        .op("NextButton_OnClick", &GameOverScript::NextButton_OnClick)
        .op("RestartButton_OnClick", &GameOverScript::RestartButton_OnClick)
        .op("MainMenuButton_OnClick", &GameOverScript::MainMenuButton_OnClick)
        .op("RateUs_Yes", &GameOverScript::RateUs_Yes)
        .op("RateUs_No", &GameOverScript::RateUs_No)
        .op("RV_Yes", &GameOverScript::RV_Yes)
        .op("RV_No", &GameOverScript::RV_No)
        .op("GetMoreTime", &GameOverScript::GetMoreTime)
        .op("GetEnergy", &GameOverScript::GetEnergy);
}

void GameOverScript::LevelComplete() {
    GameManager& gm = GameManager::get();
    sky::Time::setScale(kBehindPanelScale);
    gm.arrow_UI->hide();
    // Both flags come before the panel work: ChangeTitle picks its text from levelComplete, and
    // isGameOver makes the countdown's step return early, so the clock cannot run out behind the
    // panel.
    GameConstants::levelComplete = true;
    GameConstants::isGameOver = true;
    showResultPanel();

    // The level's cash reward; a level number outside the table pays nothing (the look-up says so).
    const auto index = LevelConstants::index(GameConstants::levelNo, "cash reward");
    // Looked up with the level just played, so this must stay ahead of the advance of levelNo
    // further down. Without a table entry the reward is 0: the cash total is still shown, but
    // onCashPaid is not called.
    const int reward = index ? LevelConstants::totalPenniesToCollect[*index] : 0;
    const int cash = sky::saturatingAdd(sky::Prefs::getInt(SaveKeys::cash, 0), reward);
    sky::Prefs::setInt(SaveKeys::cash, cash);
    go_TotalCash_Text->text = std::to_string(cash);

    // Rate-us counter: the first reads 1 when absent, so a fresh install counts 0, 1, then asks.
    if (sky::Prefs::getInt(SaveKeys::rateus, 1) == kRateUsShowing) {
        gm.rateUs_UI->show();
    } else {
        // Absent reads as 0 here, so completions store 1, then 2, and the third finds 2 and shows
        // the dialog. Showing it leaves the count at 2; only an answer writes it again.
        const int rate = sky::Prefs::getInt(SaveKeys::rateus, 0);
        sky::Log::info("rate: " + std::to_string(rate));
        sky::Prefs::setInt(SaveKeys::rateus, sky::saturatingAdd(rate, 1));
    }

    // Finishing level 4 makes levelNo 5 and raises unlocklevel to 5 if it was lower, so replaying
    // an early level never takes back progress. Finishing level 10 gives 11, past kLastLevel, and
    // the next button goes away.
    GameConstants::levelNo = sky::saturatingAdd(GameConstants::levelNo, 1);
    if (sky::Prefs::getInt(SaveKeys::unlocklevel, 0) < GameConstants::levelNo)
        sky::Prefs::setInt(SaveKeys::unlocklevel, GameConstants::levelNo);
    if (GameConstants::levelNo > kLastLevel) gm.GO_Next_Button->hide();

    ChangeTitle();
    AdManager::Show_interstitial(AdManager::interstitial_GO);
    gm._soundManager->PlayAudioClip("levelComplete");
    if (reward > 0) onCashPaid.invoke();
    gm.arrow_UI->hide();
}

// Leaves levelNo alone, so a restart plays the same level, and leaves the time scale alone too:
// callers coming from the slowed offer restore it themselves.
void GameOverScript::LevelFailed() {
    GameManager& gm = GameManager::get();
    GameConstants::levelFailed = true;
    GameConstants::isGameOver = true;
    gm.arrow_UI->hide();
    go_TotalCash_Text->text = std::to_string(sky::Prefs::getInt(SaveKeys::cash, 0));
    gm.GO_Next_Button->hide();
    showResultPanel();
    ChangeTitle();
    AdManager::Show_interstitial(AdManager::interstitial_GO);
    gm._soundManager->PlayAudioClip("levelFailed");
    gm.arrow_UI->hide();
}

// Completion wins if both flags are set; with neither set the title keeps its text. Callers must
// set their flag first.
void GameOverScript::ChangeTitle() {
    if (GameConstants::levelComplete)
        gameOverTitle_text->text = "LeveL COMPLETE";
    else if (GameConstants::levelFailed)
        gameOverTitle_text->text = "LEVEL FAILED";
}

void GameOverScript::NextButton_OnClick() {
    // Must happen before the wait in loadSceneAfterWait: at the panel's scale of 0.01, its 2 s of
    // game time would last 200 real seconds. levelNo needs no change here, since LevelComplete has
    // already advanced it.
    sky::Time::setScale(1);
    GameConstants::ResetAllStatic2();
    GameManager::get().flipLoadingOverlay();
    GameManager::get().gameOver_UI->hide();
    start(loadSceneAfterWait("GamePlay"));
}

void GameOverScript::RestartButton_OnClick() {
    sky::Time::setScale(1);
    // Read before the static reset, while the flag still tells this level's outcome. After
    // completing level 4 levelNo is 5 and goes back to 4; after a failure it never moved.
    if (GameConstants::levelComplete) GameConstants::levelNo -= 1;  // undo the advance: same level again
    GameConstants::ResetAllStatic2();
    GameManager::get().gameOver_UI->hide();
    GameManager::get().flipLoadingOverlay();
    start(loadSceneAfterWait("GamePlay"));
}

void GameOverScript::MainMenuButton_OnClick() {
    sky::Time::setScale(1);
    GameConstants::ResetAllStatic();
    GameManager::get().flipLoadingOverlay();
    GameManager::get().gameOver_UI->hide();
    AdManager::ShowBanner();
    AdManager::Load_Interstitial(AdManager::interstitial_MM);
    start(loadSceneAfterWait("MainMenu"));
}

// The name is taken by value because the routine outlives the click handler that started it and
// still needs the string after the wait.
sky::Routine GameOverScript::loadSceneAfterWait(std::string scene) {
    co_await sky::wait(kLeaveDelay);
    sky::Scenes::get().loadInBackground(scene);
}

void GameOverScript::RateUs_Yes() {
    GameUtilities::rateUsLink();
    GameManager::get().rateUs_UI->hide();
    sky::Prefs::setInt(SaveKeys::rateus, kRateUsShowing);
}

void GameOverScript::RateUs_No() {
    GameManager::get().rateUs_UI->hide();
    // With 1 stored, the next completion only counts up to 2 and the one after it asks again.
    sky::Prefs::setInt(SaveKeys::rateus, 1);
}

// Called by the countdown after it has halted itself, so one run-out leads here once. While the
// offer is open isGameOver is not set; the clock stays still through its own stop flag until
// startTimer.
void GameOverScript::FailChecker() {
    if (!isRewardedLoaded) {
        LevelFailed();
        return;
    }
    offerOpen_ = true;
    sky::Time::setScale(kOfferScale);
    GameManager::get().reviveDialog_UI->show();
    GameManager::get().player_UI->hide();
}

void GameOverScript::RV_Yes() {
    offerOpen_ = false;
    // Set before the video is requested, so a failure reported during that call already finds the
    // offer accepted. The time scale stays at 0.001 until GetMoreTime or RewardedVideoNotShown
    // ends the wait.
    awaitingVideo_ = true;
    AdManager::Show_RewardedVideo();
    GameManager::get().reviveDialog_UI->hide();
}

void GameOverScript::RV_No() {
    offerOpen_ = false;
    GameManager::get().reviveDialog_UI->hide();
    sky::Time::setScale(1);
    LevelFailed();
}

void GameOverScript::GetMoreTime() {
    awaitingVideo_ = false;
    // The loaded video is used up: unless the flag is set again, the next time-up fails the level
    // directly.
    isRewardedLoaded = false;
    GameManager::get().timer->startTimer(kMoreTimeSeconds);
    GameManager::get().player_UI->show();
    sky::Time::setScale(1);
}

void GameOverScript::GetEnergy() {
    GameManager::get()._vTPController->health().AddHealth(kEnergyHealth);
    GameConstants::videoIsLoaded = false;
    GameManager::get().player_UI->show();
    sky::Time::setScale(1);
}

void GameOverScript::RewardedVideoNotShown() {
    // GetMoreTime clears the flag, so a report that comes after the reward does nothing. Clearing
    // it below likewise keeps a second report from failing the level twice.
    if (!awaitingVideo_) return;
    awaitingVideo_ = false;
    sky::Time::setScale(1);
    LevelFailed();
}

}  // namespace skyrook
