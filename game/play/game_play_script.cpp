/*
 * Runs one level from set-up to exit. Creation requests the ads, the start places the level and
 * the hero, and play begins when the objective dialog is confirmed. Finish-point hits then build
 * up to the target, which starts a delayed hand-over to the result screen. Pause, restart and menu
 * buttons change the time scale and the shared flags in GameConstants, and countsHits and
 * pauseWhileAway read those flags to decide whether the level is still live. Flight buttons only
 * set held flags, which onFrame turns into pushes on the hero's body.
 */
#include "game/play/game_play_script.h"

#include "engine/animation/animation_player.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphics.h"
#include "game/ads/ad_manager.h"
#include "game/frontend/loading_script.h"
#include "game/outcome/game_over_script.h"
#include "game/powers/dish_controller.h"
#include "game/powers/intelligent_distance_calculator.h"
#include "game/play/star_reason.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"
#include "game/state/level_constants.h"
#include "game/state/save_keys.h"
#include "kits/character/hero_controller.h"

namespace skyrook {
namespace {


// A near stop, not a full one: a real second moves the level by about one millisecond of game
// time.
constexpr float pausedTimeScale = 0.001f;
// The flight toggle switches this many entries from the front of the trail list. A longer list is
// accepted and its further entries are left alone.
constexpr size_t trailsSwitched = 4;
constexpr float flyfastForce = 50000;  // newtons
constexpr float laserShowDelay = 0.5f;
// Must not drop below laserShowDelay. The release comes after the press, so an equal wait puts the
// second hide no earlier than the press's delayed show; a shorter one could leave the beam on.
constexpr float laserReleaseRepeat = 0.5f;
constexpr float magic2Seconds = 3;
constexpr float magic3Seconds = 1;

}  // namespace

// ---- level set-up and completion ----

void GamePlayScript::onCreate() {
    // The ads are requested at creation so that they have time to load before a pause or the end
    // of the level wants them.
    AdManager::HideBanner();
    AdManager::Load_RewardedVideo();
    AdManager::Load_Interstitial(AdManager::interstitial_GO);
    // Stays false through the wake-up and the first objective dialog, until OkButton_OnClick sets
    // it.
    GameConstants::isGameStarted = false;
}

void GamePlayScript::onStart() { InitialValues(); }

void GamePlayScript::InitialValues() {
    // Copied first, because both steps below read currentLevel_No. Hit_Increament and
    // Objective_Button_OnClick ask GameConstants::levelNo instead.
    currentLevel_No = GameConstants::levelNo;
    LevelSetting();
    SpawnPlayer();
}

void GamePlayScript::LevelSetting() {
    // Level numbers count from 1 and the lists from 0, so level 3 uses entry 2. Without a valid
    // index the scene keeps its texts, target and cash as they were.
    const auto level = LevelConstants::index(currentLevel_No, "level set-up");
    if (!level) return;
    // A missing entry throws here, before any text or target has changed.
    levelEntry(LevelsObject, *level, "LevelsObject").show();
    objective_Text->text = LevelConstants::levelObjective[*level];
    GameManager::get().IntelligentDistance->targetDestination = &levelEntry(levelEnemies, *level, "levelEnemies");
    // Read once, so the HUD text and totalCashInPocket start from the same amount.
    const int cash = sky::Prefs::getInt(SaveKeys::cash);
    GameManager::get().cash_Text->text = "$" + std::to_string(cash);
    totalCashInPocket = cash;
    day_Text->text = "Day " + std::to_string(currentLevel_No);
}

// Moves the existing hero instead of creating one. The controller is optional here: without it the
// hero is still placed and turned, and only the respawn point is not set.
void GamePlayScript::SpawnPlayer() {
    const auto level = LevelConstants::index(currentLevel_No, "spawn point");
    if (!level) return;
    sky::SceneObject& spawn = levelEntry(LevelSpawnPoint, *level, "LevelSpawnPoint");
    sky::SceneObject& hero = GameManager::get()._tpsPlayerContoller->object();
    hero.setPosition(spawn.position());
    hero.setEulerAngles(spawn.eulerAngles());
    // A hero who dies comes back here too.
    if (sky::HeroController* controller = GameManager::get()._vTPController.tryGet())
        controller->spawnPoint = spawn;
}

// DishBackButton shows this button again.
void GamePlayScript::hidePauseButton() { pauseButton->hide(); }

void GamePlayScript::showWakeUp() { wakeUp_Animation->object().show(); }

// The HUD goes away for the wake-up and comes back when OkButton_OnClick closes the objective
// dialog that the routine below opens.
void GamePlayScript::PlayerAwake() {
    GameManager::get().player_UI->hide();
    wakeUp_Animation->play();
    start(ChangeCameraDistance_ToWakeUp());
}

// The wait leaves four seconds for the wake-up before the dialog covers the view. The level is not
// started yet when the dialog opens.
sky::Routine GamePlayScript::ChangeCameraDistance_ToWakeUp() {
    co_await sky::wait(4.0f);
    GameManager::get().pause_Button->show();
    objective_Dialog->show();
}

// This is where play begins: from here on pauseWhileAway may pause the level. The same button also
// closes the dialog when Objective_Button_OnClick has reopened it, and setting the flag again then
// does no harm.
void GamePlayScript::OkButton_OnClick() {
    objective_Dialog->hide();
    GameConstants::isGameStarted = true;
    GameManager::get().player_UI->show();
}

// Reopens the dialog used at the level's start and puts time back to normal speed, since it can be
// called while the game is slowed. An invalid level number returns before anything changes.
void GamePlayScript::Objective_Button_OnClick() {
    const auto level = LevelConstants::index(GameConstants::levelNo, "objective");
    if (!level) return;
    ok = true;
    sky::Time::setScale(1);
    GameManager::get().player_UI->hide();
    objective_Dialog->show();
    objective_Text->text = LevelConstants::levelObjective[*level];
}

// The one test of whether the level still counts, shared by FinishPoint, which needs the answer
// for its sound, and by Hit_Increament, which protects itself when called directly.
bool GamePlayScript::countsHits() const {
    if (leavingLevel_ || GameConstants::levelComplete || GameConstants::levelFailed || GameConstants::isGameOver)
        return false;
    // A scene without a result screen has no offer that could freeze it, so its hits count.
    const GameOverScript* results = GameManager::get()._gameOverScript.tryGet();
    return results == nullptr || !results->timeUpOfferOpen();
}

void GamePlayScript::Hit_Increament() {
    // A level completes once, and a level that is over, frozen behind the time-up offer or being
    // left counts nothing.
    if (!countsHits()) return;
    // Looked up before the increment, so a hit under an invalid level number leaves hitCount
    // unchanged.
    const auto level = LevelConstants::index(GameConstants::levelNo, "finish-point target");
    if (!level) return;
    ++hitCount;
    // With a target of 3, hits one and two only add. The third sets levelComplete, so a fourth is
    // refused by countsHits above and cannot start a second completion.
    if (hitCount >= LevelConstants::totalEnemyKill[*level]) {
        // Both flags change now and not after the delay: during those two seconds further hits
        // must be refused and a lost window focus must not pause the level.
        GameConstants::levelComplete = true;
        GameConstants::isGameStarted = false;
        start(Levelcompletedelay());
    }
}

sky::Routine GamePlayScript::Levelcompletedelay() {
    co_await sky::wait(2.0f);
    // Left by restart or the main menu meanwhile: the level is gone and completes nothing.
    if (leavingLevel_) co_return;
    // Pays the cash and advances the level, so it has to run once per level. The flag set before
    // this routine started ensures that for hits.
    GameManager::get()._gameOverScript->LevelComplete();
}

// ---- pause, resume, restart, quit and wanted stars ----

void GamePlayScript::PauseButton_OnClick() {
    // Uses up an interstitial; ResumeButton_OnClick requests the next one for the following pause.
    AdManager::Show_interstitial(AdManager::interstitial_GO);
    GameManager::get().arrow_UI->hide();
    GameManager::get().pauseDialog_UI->show();
    sky::Time::setScale(pausedTimeScale);
    // Also keeps pauseWhileAway from pausing again on each further frame without focus, which
    // would ask for another ad every time.
    GameConstants::isGamePause = true;
    pauseHint->hide();
}

void GamePlayScript::ResumeButton_OnClick() {
    AdManager::Load_Interstitial(AdManager::interstitial_GO);
    GameManager::get().arrow_UI->show();
    GameManager::get().pauseDialog_UI->hide();
    sky::Time::setScale(1);
    GameConstants::isGamePause = false;
    // The stored value stays 0 until FinishTotorial writes 1, so the hint returns on every resume
    // until the player has finished it.
    if (sky::Prefs::getInt(SaveKeys::playerfirsttime, 0) == 0) inventroyHint->show();
}

// The value is saved in the preferences, so the hint stays away in later levels and sessions too.
void GamePlayScript::FinishTotorial() {
    inventroyHint->hide();
    GameManager::get().player_UI->show();
    sky::Prefs::setInt(SaveKeys::playerfirsttime, 1);
}

void GamePlayScript::RestartButton_OnClick() {
    // Set before anything else, so that hits, a pending completion and the focus check all stand
    // down. A focus pause during loading would slow time again behind the loading screen.
    leavingLevel_ = true;
    GameConstants::ResetAllStatic2();
    hideHudAndFlipLoadingScreen();
    showLoadingScreenFor("GamePlay");
}

void GamePlayScript::MainMenuButton_OnClick() {
    leavingLevel_ = true;
    GameConstants::ResetAllStatic();
    // The level is over: its clock must not run out behind the loading screen.
    GameConstants::isGameStarted = false;
    hideHudAndFlipLoadingScreen();
    // Brings back the banner that onCreate hid for the level, and requests the interstitial meant
    // for the menu.
    AdManager::ShowBanner();
    AdManager::Load_Interstitial(AdManager::interstitial_MM);
    showLoadingScreenFor("MainMenu");
}

void GamePlayScript::hideHudAndFlipLoadingScreen() {
    GameManager::get().player_UI->hide();
    GameManager::get().flipLoadingOverlay();
}

void GamePlayScript::showLoadingScreenFor(const char* scene) {
    // Both exits can be pressed from the pause dialog, where time runs at 0.001. Left at that
    // scale, anything behind the loading screen that follows game time would crawl.
    sky::Time::setScale(1);
    // Named before the loading screen is shown, so the script already has its destination when the
    // screen appears.
    GameManager::get()._loadingScript->SceneName = scene;
    GameManager::get().loading_UI->show();
    GameManager::get().arrow_UI->hide();
}

void GamePlayScript::Yes_ExitButton_OnClick() { sky::Platform::quit(); }

void GamePlayScript::ActicePoliceStars() {
    // activeStarts is both the number of stars lit and the index of the next one. With five stars
    // and two lit, entry 2 is shown and the count becomes 3; at five the call does nothing.
    if (activeStarts >= static_cast<int>(policeStars.size())) return;
    policeStars[static_cast<size_t>(activeStarts)]->show();
    ++activeStarts;
}

void GamePlayScript::lightPoliceStar(std::string_view why) {
    // ActicePoliceStars returns nothing, so the count is compared before and after. When all stars
    // are lit already, no new reason is shown.
    const int before = activeStarts;
    ActicePoliceStars();
    if (activeStarts > before)
        if (StarReason* reason = starReason.tryGet()) reason->show(why);
}

void GamePlayScript::ResetPoliceStars() {
    for (const auto& star : policeStars) star->hide();
    if (StarReason* reason = starReason.tryGet()) reason->clear();
}

void GamePlayScript::OnPlayer_Death_Change() { GameConstants::isGamePause = false; }

// ---- flight controls ----

void GamePlayScript::FlyingButton_Onclick() {
    // Checked before anything changes, so a short list leaves flight as it was.
    if (trail.size() < trailsSwitched)
        throw sky::MissingReference("trail has " + std::to_string(trail.size()) + " entries, the flight toggle switches " +
                                    std::to_string(trailsSwitched));
    sky::HeroController& hero = *GameManager::get()._vTPController;
    // One button both takes off and lands: the flag is flipped first and the rest follows its new
    // value, so the trails, gravity and controls match the motor's state.
    hero.isFlying = !hero.isFlying;
    if (hero.isFlying) {
        for (size_t i = 0; i < trailsSwitched; ++i) trail[i]->show();
        // With gravity on, the hero would sink whenever no up push is held.
        hero.rigidBody().setUseGravity(false);
        GameManager::get().playerControls->hide();
        GameManager::get().flyingControls->show();
    } else {
        // Gravity stays off: the motor's ground check pulls the hero down again.
        for (size_t i = 0; i < trailsSwitched; ++i) trail[i]->hide();
        GameManager::get().playerControls->show();
        GameManager::get().flyingControls->hide();
    }
}

void GamePlayScript::onFrame() {
    // With both buttons held the two pushes are equal and opposite and cancel out: at walkSpeed 5
    // and a frame of 0.02 s they are +0.1 and -0.1 metres per second.
    if (flyUp) {
        FlyUpwards();
        if (flyDown) FlyDownwards();
    } else if (flyDown) {
        FlyDownwards();
    } else {
        flyUp = false;
        flyDown = false;
    }
    // Independent of up and down, so the forward push can be combined with either.
    if (flyfast) Flyfast();
    pauseWhileAway();
}

void GamePlayScript::pauseWhileAway() {
    // A player who turned to another window finds the level paused, whatever panel was up (the
    // first-pause hint covers the pause button); a paused, frozen or finished level stays as it is.
    if (sky::Platform::focused() || !GameConstants::isGameStarted || GameConstants::isGamePause ||
        GameConstants::isGameOver || GameConstants::levelComplete || leavingLevel_)
        return;
    // The offer has already frozen the level. A pause on top would let ResumeButton_OnClick set
    // the time scale to 1 while the offer is still open.
    const GameOverScript* results = GameManager::get()._gameOverScript.tryGet();
    if (results != nullptr && results->timeUpOfferOpen()) return;
    sky::Log::info("the window lost the focus: the level pauses");
    // Uses the button's own handler, so the player gets the same dialog and ad, and
    // ResumeButton_OnClick undoes it like any other pause.
    PauseButton_OnClick();
}

// The buttons only record that they are held; onFrame does the pushing. A flag stays set until its
// release arrives or ResetFlyVariables clears it.
void GamePlayScript::OnPointerDown_UpButton() { flyUp = true; }
void GamePlayScript::OnPointerUp_UpButton() { flyUp = false; }
void GamePlayScript::OnPointerDown_DownButton() { flyDown = true; }
void GamePlayScript::OnPointerUp_DownButton() { flyDown = false; }

void GamePlayScript::OnPointerdown_flyfast() {
    sky::Log::info("fastup");
    flyfast = true;
}

void GamePlayScript::OnPointerUp_flyfast() {
    sky::Log::info("fastdown");
    flyfast = false;
}

// Ends held up and down pushes without waiting for their releases. The fast-flight flag is cleared
// by its own release.
void GamePlayScript::ResetFlyVariables() {
    flyUp = false;
    flyDown = false;
}

// The pushes are held frame by frame, so each acts for its frame's game time: the velocity change
// of an acceleration a held for a frame of dt is a * dt, the impulse of a force F is F * dt. Pushes
// of many frames then add up to what they would over the same game time in any number of steps,
// and a paused level (time scale 0.001) stands nearly still whatever the player holds.

void GamePlayScript::FlyUpwards() {
    sky::HeroController& hero = *GameManager::get()._vTPController;
    // walkSpeed serves as an acceleration here, and the body's mass plays no part. At walkSpeed 4,
    // one second gives 50 pushes of 0.08 or 25 pushes of 0.16, both adding 4 metres per second.
    hero.rigidBody().addForce(sky::Vec3{0, hero.walkSpeed, 0} * sky::Time::delta(), sky::ForceMode::VelocityChange);
}

void GamePlayScript::FlyDownwards() {
    sky::HeroController& hero = *GameManager::get()._vTPController;
    hero.rigidBody().addForce(sky::Vec3{0, -hero.walkSpeed, 0} * sky::Time::delta(), sky::ForceMode::VelocityChange);
}

void GamePlayScript::Flyfast() {
    sky::RigidBody& body = GameManager::get()._vTPController->rigidBody();
    // The push follows the body's own forward axis, so it goes where the hero faces. As an impulse
    // it depends on mass: a frame of 0.02 s gives 1000 newton seconds, which is 10 metres per
    // second for a body of 100 kg.
    body.addForce(body.object().transformDirection({0, 0, flyfastForce}) * sky::Time::delta(), sky::ForceMode::Impulse);
    sky::Log::info("fastfly");
}

// ---- power and dish buttons ----

void GamePlayScript::magic1() {
    // The pose starts at once and the beam follows half a second later. The animator flag stays up
    // until magic1Up lowers it.
    GameManager::get()._vTPSAnimator->setBool("leser", true);
    start(magic1_delay());
}

sky::Routine GamePlayScript::magic1_delay() {
    co_await sky::wait(laserShowDelay);
    leser->show();
}

void GamePlayScript::magic1Up() {
    GameManager::get()._vTPSAnimator->setBool("leser", false);
    // Hides a beam that is already showing. After a short tap the beam is not out yet, which is
    // why a second hide follows.
    leser->hide();
    start(magic1_delayUp());
}

sky::Routine GamePlayScript::magic1_delayUp() {
    // Hides the beam once more in case a press's delayed show came after the release.
    co_await sky::wait(laserReleaseRepeat);
    // For a tap pressed at 0 s and released at 0.1 s, the first hide comes at 0.1, the delayed
    // show at 0.5 and this one at 0.6, so the beam ends up hidden.
    leser->hide();
}

// Unlike the laser this power has no release handler, so the routine it starts lowers the animator
// flag by itself.
void GamePlayScript::magic2() {
    GameManager::get()._vTPSAnimator->setBool("magic2", true);
    start(magic2_delay());
}

sky::Routine GamePlayScript::magic2_delay() {
    co_await sky::wait(magic2Seconds);
    GameManager::get()._vTPSAnimator->setBool("magic2", false);
}

// Works like magic2 with a wait of one second instead of three.
void GamePlayScript::magic3() {
    GameManager::get()._vTPSAnimator->setBool("magic3", true);
    start(magic3_delay());
}

sky::Routine GamePlayScript::magic3_delay() {
    co_await sky::wait(magic3Seconds);
    GameManager::get()._vTPSAnimator->setBool("magic3", false);
}

// The dish controls act on whatever GameManager holds as currentDish, so one set of buttons serves
// every dish. A dish must be current before they are used.
void GamePlayScript::DishLeserDown() { GameManager::get().currentDish->leser->show(); }

void GamePlayScript::DishLeserUp() { GameManager::get().currentDish->leser->hide(); }

void GamePlayScript::DishLeftRight(float value) { GameManager::get().currentDish->waterhoze_movment_leftright(value); }

void GamePlayScript::DishUpDown(float value) { GameManager::get().currentDish->waterhoze_movment_updown(value); }

// Goes back from the dish to the hero: camera and HUD are swapped and the hero's object is shown
// again before its flash starts. currentDish is left set.
void GamePlayScript::DishBackButton() {
    GameManager& r = GameManager::get();
    r.currentDish->dishCamera->hide();
    r.tpsCamera->show();
    r.dishUI->hide();
    r.player_UI->show();
    pauseButton->show();
    r._tpsPlayerContoller->object().show();
    // The first flash runs on this controller; the runs after it belong to the hero again.
    start(r.tpsPlayerController->EmisionRun());
}

// ---- helpers and schema ----

sky::SceneObject& GamePlayScript::levelEntry(const std::vector<sky::Ref<sky::SceneObject>>& list, int index,
                                             const char* name) {
    // A negative index turns into a huge unsigned number, so the single range check below rejects
    // it as well. Index 4 in a list of four is reported as level 5, the number the rest of the
    // game uses.
    const auto i = static_cast<size_t>(index);
    if (i >= list.size())
        throw sky::MissingReference(std::string(name) + " has " + std::to_string(list.size()) +
                                    " entries, none for level " + std::to_string(index + 1));
    // Reported apart from a short list, so the log tells whether a slot is missing or merely
    // unfilled.
    if (!list[i]) throw sky::MissingReference(std::string(name) + " entry for level " + std::to_string(index + 1) + " is empty");
    return *list[i];
}

// Each name is a string of its own next to the member it binds, so renaming a member does not
// rename its entry, and anything that looks it up by name depends on this exact spelling.
void GamePlayScript::describe(sky::Schema<GamePlayScript>& s) {
    s.field("temporaryEditorValue", &GamePlayScript::temporaryEditorValue)
        .field("levelNo", &GamePlayScript::levelNo)
        .field("carNumber", &GamePlayScript::carNumber)
        .field("wakeUp_Animation", &GamePlayScript::wakeUp_Animation)
        .field("joystick", &GamePlayScript::joystick)
        .field("LevelsObject", &GamePlayScript::LevelsObject)
        .field("LevelSpawnPoint", &GamePlayScript::LevelSpawnPoint)
        .field("EnemiesPostion", &GamePlayScript::EnemiesPostion)
        .field("levelEnemies", &GamePlayScript::levelEnemies)
        .field("hitCount", &GamePlayScript::hitCount)
        .field("trail", &GamePlayScript::trail)
        .field("currentLevel_No", &GamePlayScript::currentLevel_No)
        .field("objective_Text", &GamePlayScript::objective_Text)
        .field("day_Text", &GamePlayScript::day_Text)
        .field("objective_Dialog", &GamePlayScript::objective_Dialog)
        .field("policeStars", &GamePlayScript::policeStars)
        .field("activeStarts", &GamePlayScript::activeStarts)
        .field("starReason", &GamePlayScript::starReason)
        .field("_intelligentArrow", &GamePlayScript::_intelligentArrow)
        .field("totalCashInPocket", &GamePlayScript::totalCashInPocket)
        .field("pauseHint", &GamePlayScript::pauseHint)
        .field("inventroyHint", &GamePlayScript::inventroyHint)
        .field("leser", &GamePlayScript::leser)
        .field("pauseButton", &GamePlayScript::pauseButton)
        .field("checkGetInVehicleButton", &GamePlayScript::checkGetInVehicleButton)
        .field("sit", &GamePlayScript::sit)
        .field("flyUp", &GamePlayScript::flyUp)
        .field("flyDown", &GamePlayScript::flyDown)
        .field("flyfast", &GamePlayScript::flyfast)
        .field("flyspeed", &GamePlayScript::flyspeed)
        .field("ok", &GamePlayScript::ok)
        .field("arrow", &GamePlayScript::arrow);
    // Operations that can be called by name. lightPoliceStar is not among them because it needs a
    // reason; ActicePoliceStars is the form that lights a star without one.
    s.op("InitialValues", &GamePlayScript::InitialValues)
        .op("LevelSetting", &GamePlayScript::LevelSetting)
        .op("SpawnPlayer", &GamePlayScript::SpawnPlayer)
        .op("PlayerAwake", &GamePlayScript::PlayerAwake)
        .op("OkButton_OnClick", &GamePlayScript::OkButton_OnClick)
        .op("Objective_Button_OnClick", &GamePlayScript::Objective_Button_OnClick)
        .op("Hit_Increament", &GamePlayScript::Hit_Increament)
        .op("PauseButton_OnClick", &GamePlayScript::PauseButton_OnClick)
        .op("ResumeButton_OnClick", &GamePlayScript::ResumeButton_OnClick)
        .op("FinishTotorial", &GamePlayScript::FinishTotorial)
        .op("RestartButton_OnClick", &GamePlayScript::RestartButton_OnClick)
        .op("MainMenuButton_OnClick", &GamePlayScript::MainMenuButton_OnClick)
        .op("Yes_ExitButton_OnClick", &GamePlayScript::Yes_ExitButton_OnClick)
        .op("ActicePoliceStars", &GamePlayScript::ActicePoliceStars)
        .op("ResetPoliceStars", &GamePlayScript::ResetPoliceStars)
        .op("OnPlayer_Death_Change", &GamePlayScript::OnPlayer_Death_Change)
        .op("FlyingButton_Onclick", &GamePlayScript::FlyingButton_Onclick)
        .op("OnPointerDown_UpButton", &GamePlayScript::OnPointerDown_UpButton)
        .op("OnPointerUp_UpButton", &GamePlayScript::OnPointerUp_UpButton)
        .op("OnPointerDown_DownButton", &GamePlayScript::OnPointerDown_DownButton)
        .op("OnPointerUp_DownButton", &GamePlayScript::OnPointerUp_DownButton)
        .op("OnPointerdown_flyfast", &GamePlayScript::OnPointerdown_flyfast)
        .op("OnPointerUp_flyfast", &GamePlayScript::OnPointerUp_flyfast)
        .op("ResetFlyVariables", &GamePlayScript::ResetFlyVariables)
        .op("FlyUpwards", &GamePlayScript::FlyUpwards)
        .op("FlyDownwards", &GamePlayScript::FlyDownwards)
        .op("Flyfast", &GamePlayScript::Flyfast)
        .op("magic1", &GamePlayScript::magic1)
        .op("magic1Up", &GamePlayScript::magic1Up)
        .op("magic2", &GamePlayScript::magic2)
        .op("magic3", &GamePlayScript::magic3)
        .op("DishLeserDown", &GamePlayScript::DishLeserDown)
        .op("DishLeserUp", &GamePlayScript::DishLeserUp)
        .op("DishLeftRight", &GamePlayScript::DishLeftRight)
        .op("DishUpDown", &GamePlayScript::DishUpDown)
        .op("DishBackButton", &GamePlayScript::DishBackButton);
}

}  // namespace skyrook
