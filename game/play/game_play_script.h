#pragma once
// The gameplay controller: one per "GamePlay" scene, reached by the others as the registry's
// `_gamePlayScript`, and to the components it drives as the level in play (`registry::levelInPlay()`).
//
// It prepares the ads when the scene is created, sets the chosen level up on its first frame (level
// content, objective, arrow target, cash and day captions, hero spawn), runs the hero's wake-up and
// the objective dialog, counts the finish-point hits that complete the level, and carries the pause
// menu and the wanted stars. It also owns the hero's flight buttons (applied to the hero's body
// every frame), the power buttons that drive the hero's animations and the laser beam, and the
// dish controls of the dish view.
//
// Level look-ups use the game state's `levelNo` (copied into `currentLevel_No` at set-up). A level
// number outside 1..10 makes the operation that needs it log one error line and change nothing;
// a per-level list too short for the level, or an empty entry, makes it fail with one error line.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"
#include "game/state/level_in_play.h"

namespace sky {
class AnimationPlayer;
class Text;
}  // namespace sky

namespace skyrook {

class IntelligentDistanceCalculator;
class StarReason;

class GamePlayScript : public sky::Component, public LevelInPlay {
public:
    bool temporaryEditorValue = false;
    int levelNo = 1;    // not read: the level in play is GameConstants::levelNo
    int carNumber = 1;  // not read
    sky::Ref<sky::AnimationPlayer> wakeUp_Animation;
    sky::Ref<sky::SceneObject> joystick;  // the movement joystick's object; not read
    /// Per-level lists: entry n - 1 belongs to level n; each needs ten entries.
    std::vector<sky::Ref<sky::SceneObject>> LevelsObject;     // the level's own content
    std::vector<sky::Ref<sky::SceneObject>> LevelSpawnPoint;  // the hero's start pose
    std::vector<sky::Ref<sky::SceneObject>> EnemiesPostion;   // where the intro camera looks last
    std::vector<sky::Ref<sky::SceneObject>> levelEnemies;     // the level's target
    int hitCount = 0;  // finish-point hits counted in this level
    std::vector<sky::Ref<sky::SceneObject>> trail;  // flight trail effects, at least 4
    int currentLevel_No = 1;
    sky::Ref<sky::Text> objective_Text;
    sky::Ref<sky::Text> day_Text;
    sky::Ref<sky::SceneObject> objective_Dialog;
    std::vector<sky::Ref<sky::SceneObject>> policeStars;  // wanted stars, shown in list order
    int activeStarts = 0;  // stars shown so far: index of the next one
    sky::Ref<StarReason> starReason;  // says by the stars why the last one was lit (may be empty)
    sky::Ref<IntelligentDistanceCalculator> _intelligentArrow;  // not read: the registry's is used
    int totalCashInPocket = 0;
    sky::Ref<sky::SceneObject> pauseHint;
    sky::Ref<sky::SceneObject> inventroyHint;  // tutorial hint after a resume
    sky::Ref<sky::SceneObject> leser;          // the hero's laser beam
    sky::Ref<sky::SceneObject> pauseButton;    // hidden by the dish view, shown by its back button
    bool checkGetInVehicleButton = false;      // vehicles offer no get-in button while true
    bool sit = false;                          // the hero sits in a vehicle
    bool flyUp = false;
    bool flyDown = false;
    bool flyfast = false;
    float flyspeed = 0.1f;  // not read
    bool ok = false;        // not read
    int arrow = 0;          // not read

    /// Hides the banner, asks for a rewarded video and the gameplay interstitial; the level has
    /// not started.
    void onCreate() override;
    /// First frame: InitialValues().
    void onStart() override;
    /// The flight pushes of the held buttons, whatever the flying flag says.
    void onFrame() override;

    /// Set-up from the game state's level number; safe to run again (the intro's hand-over does),
    /// which puts the hero back on the spawn point.
    void InitialValues() override;
    void LevelSetting();
    void SpawnPlayer();
    /// The intro's hand-over: the wake-up animation, then 4 s later the pause button and the
    /// objective dialog.
    void PlayerAwake() override;
    void OkButton_OnClick();
    /// Re-opens the objective dialog during play; the countdown keeps running.
    void Objective_Button_OnClick();
    /// One finish-point hit; the hit that reaches the level's target completes the level and,
    /// 2 s of game time later, opens the level-complete screen. Hits after that are ignored.
    void Hit_Increament();
    /// A finish-point hit would count now: the level is neither over, nor frozen behind the
    /// time-up offer, nor being left by restart or the main menu.
    bool countsHits() const;

    // The level in play as the components this controller drives read it.
    int hitsCounted() const override { return hitCount; }
    const std::vector<sky::Ref<sky::SceneObject>>& enemyViews() const override { return EnemiesPostion; }
    const std::vector<sky::Ref<sky::SceneObject>>& levelTargets() const override { return levelEnemies; }
    void hidePauseButton() override;
    void showWakeUp() override;

    /// Freezes the level at time scale 0.001 behind the gameplay interstitial and the pause dialog.
    void PauseButton_OnClick();
    void ResumeButton_OnClick();
    void FinishTotorial();
    /// Replays the level through the loading screen; the level number stays. A completion still
    /// waiting its 2 s is dropped.
    void RestartButton_OnClick();
    /// Leaves for the main menu through the loading screen; the level number becomes 0 and the
    /// level stops (not started). A completion still waiting its 2 s is dropped.
    void MainMenuButton_OnClick();
    void Yes_ExitButton_OnClick();
    /// Shows the next wanted star; nothing once all are shown.
    void ActicePoliceStars();
    /// Lights the next star, as ActicePoliceStars, and says `why` by the stars when one was lit.
    void lightPoliceStar(std::string_view why);
    /// Hides every star; the count stays, so the next alert shows the star at that index.
    void ResetPoliceStars();
    void OnPlayer_Death_Change();

    /// Toggles the hero motor's flying flag. Flying shows the trails and the flight buttons and
    /// switches the body's gravity off; landing shows the on-foot controls and leaves gravity off
    /// (the motor's ground check brings the hero down).
    void FlyingButton_Onclick();
    void OnPointerDown_UpButton();
    void OnPointerUp_UpButton();
    void OnPointerDown_DownButton();
    void OnPointerUp_DownButton();
    void OnPointerdown_flyfast();
    void OnPointerUp_flyfast();
    void ResetFlyVariables();
    /// Climb at the motor's walk speed in metres per second², whatever the mass, for this frame's
    /// game time.
    void FlyUpwards();
    /// Dive at the motor's walk speed in metres per second², whatever the mass, for this frame's
    /// game time.
    void FlyDownwards();
    /// 50000 newtons straight ahead of the hero's body, for this frame's game time.
    void Flyfast();

    /// The laser power: the "leser" animation at once, the beam 0.5 s later.
    void magic1();
    /// Releases the laser: the beam goes at once and once more 0.5 s later.
    void magic1Up();
    /// Plays the second power's animation for 3 s.
    void magic2();
    /// Plays the third power's animation for 1 s.
    void magic3();
    void DishLeserDown();
    void DishLeserUp();
    /// Turns the current dish to `value` degrees of yaw.
    void DishLeftRight(float value);
    /// Tilts the current dish to `value` degrees about its z axis.
    void DishUpDown(float value);
    /// Leaves the dish view for the hero; the current dish and its beam stay as they are.
    void DishBackButton();

    sky::Routine Levelcompletedelay();
    sky::Routine ChangeCameraDistance_ToWakeUp();
    // The power buttons' routines: every press starts one of its own, none is ever cancelled.
    sky::Routine magic1_delay();
    sky::Routine magic1_delayUp();
    sky::Routine magic2_delay();
    sky::Routine magic3_delay();

    static void describe(sky::Schema<GamePlayScript>& s);

private:
    /// Entry `index` of the per-level list `name`; throws MissingReference when the list is too
    /// short or the entry is empty.
    static sky::SceneObject& levelEntry(const std::vector<sky::Ref<sky::SceneObject>>& list, int index,
                                        const char* name);
    // Leaving the level through the loading screen (restart, main menu), in two halves around the
    // main menu's ad calls.
    void hideHudAndFlipLoadingScreen();
    void showLoadingScreenFor(const char* scene);

    bool leavingLevel_ = false;  // restart or main menu was chosen; the scene is on its way out
    /// Pauses a running level while the window has lost the focus.
    void pauseWhileAway();
};

}  // namespace skyrook
