/*
 * Drives the level-selection panel: paging the strip, choosing a level, refusing locked ones and
 * starting the chosen one. Saved values are read at start and then kept in fields that the button
 * handlers share. A page move locks the page buttons until its tween calls back. Choosing a level
 * is split between two handlers, one that sets the choice and one that moves the frame, and each
 * checks the lock itself. Start passes the choice on through GameConstants::levelNo.
 */
#include "game/frontend/level_selection_script.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/animation/animation_player.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphics.h"
#include "game/ads/ad_manager.h"
#include "game/frontend/loading_script.h"
#include "game/frontend/main_menu_script.h"
#include "game/frontend/menu.h"
#include "game/state/game_constants.h"
#include "game/state/level_constants.h"
#include "game/state/save_keys.h"
#include "kits/tween/tweens.h"

namespace skyrook {
namespace {

// The tint of a page button whose direction is exhausted, and of one that can be pressed.
constexpr sky::Color kExhausted{0.5f, 0.5f, 0.5f, 1};
constexpr sky::Color kAvailable = sky::Color::white();
constexpr const char* kLockAppearance = "Locked Dialog Appearance";

void tint(const sky::Ref<sky::SceneObject>& button, sky::Color color) {
    componentOn<sky::Image>(*button, "Image").color = color;
}

}  // namespace

void LevelSelectionScript::describe(sky::Schema<LevelSelectionScript>& s) {
    s.field("mainMenuScript", &LevelSelectionScript::mainMenuScript)
        .field("_loadingScript", &LevelSelectionScript::_loadingScript)
        .field("camera_MM", &LevelSelectionScript::camera_MM)
        .field("loading_UI", &LevelSelectionScript::loading_UI)
        .field("mainMenu_UI", &LevelSelectionScript::mainMenu_UI)
        .field("levelSelection_UI", &LevelSelectionScript::levelSelection_UI)
        .field("lockDialog", &LevelSelectionScript::lockDialog)
        .field("locked_Images", &LevelSelectionScript::locked_Images)
        .field("levelImage_Child", &LevelSelectionScript::levelImage_Child)
        .field("hover_Image", &LevelSelectionScript::hover_Image)
        .field("prevLevel_Button", &LevelSelectionScript::prevLevel_Button)
        .field("nextLevel_Button", &LevelSelectionScript::nextLevel_Button)
        .field("currentCash", &LevelSelectionScript::currentCash)
        .field("currentLevelNumber", &LevelSelectionScript::currentLevelNumber)
        .field("UnLockedLevelNumber", &LevelSelectionScript::UnLockedLevelNumber)
        .field("buttonClick", &LevelSelectionScript::buttonClick)
        .field("LevelImages_Objects", &LevelSelectionScript::LevelImages_Objects)
        .field("dialog_audio", &LevelSelectionScript::dialog_audio)
        .field("currentCash_text", &LevelSelectionScript::currentCash_text)
        .field("ii", &LevelSelectionScript::ii)
        .field("readyToClick", &LevelSelectionScript::readyToClick)
        .field("needToChangeHover", &LevelSelectionScript::needToChangeHover)
        .op("NextButton_OnClick", &LevelSelectionScript::NextButton_OnClick)
        .op("PreviousButton_OnClick", &LevelSelectionScript::PreviousButton_OnClick)
        .op("makeReadyToClick", &LevelSelectionScript::makeReadyToClick)
        .op("PressedLeveButton_OnClick", &LevelSelectionScript::PressedLeveButton_OnClick)
        .op("SetZoomTo_LevelImages", &LevelSelectionScript::SetZoomTo_LevelImages)
        .op("Locked_OKBUtton_OnClick", &LevelSelectionScript::Locked_OKBUtton_OnClick)
        .op("StartButton_OnClick", &LevelSelectionScript::StartButton_OnClick)
        .op("BackButton_OnClick", &LevelSelectionScript::BackButton_OnClick);
}

// Once per scene load: later openings of the panel keep the values read here.
void LevelSelectionScript::onStart() {
    lockDialog->hide();
    InitialValue();
}

void LevelSelectionScript::InitialValue() {
    currentCash = sky::Prefs::getInt(SaveKeys::cash);
    currentCash_text->text = std::to_string(currentCash);
    // Coming back from a level leaves levelNo at 0: the choice then starts at level 1.
    currentLevelNumber = GameConstants::levelNo != 0 ? GameConstants::levelNo : 1;
    // Must be read before RemoveLockImages(), which takes its count from this field.
    UnLockedLevelNumber = sky::Prefs::getInt(SaveKeys::unlocklevel);
    RemoveLockImages();
    // The strip starts on page 0 by default, where there is no previous page.
    tint(prevLevel_Button, kExhausted);
}

void LevelSelectionScript::RemoveLockImages() {
    // "unlocklevel" reaches 11 once level 10 is done: every lock goes, and no entry past the end is read.
    const int unlocked = std::min(UnLockedLevelNumber, static_cast<int>(locked_Images.size()));
    // Level n's lock is entry n-1: with 3 unlocked, entries 0, 1 and 2 are hidden; with 0, none.
    for (int n = 1; n <= unlocked; ++n) locked_Images[static_cast<size_t>(n - 1)]->hide();
}

void LevelSelectionScript::NextButton_OnClick() {
    tint(prevLevel_Button, kAvailable);
    // With lastPage 3 this refuses a press on page 3, and also any press while the strip is still
    // moving.
    if (ii > lastPage - 1 || !readyToClick) return;
    ++ii;
    if (ii == lastPage) tint(nextLevel_Button, kExhausted);
    // Later pages lie to the right, so the strip goes left: from x 0 the three moves end at -970,
    // -1940 and -2910.
    moveStrip(-pageStep);
    readyToClick = false;
}

void LevelSelectionScript::PreviousButton_OnClick() {
    tint(nextLevel_Button, kAvailable);
    if (ii < 1 || !readyToClick) return;
    --ii;
    if (ii == 0) tint(prevLevel_Button, kExhausted);
    moveStrip(pageStep);
    readyToClick = false;
}

void LevelSelectionScript::moveStrip(float deltaX) {
    sky::SceneObject& strip = *levelImage_Child;
    // The target is worked out from where the strip is now. A second move started halfway, at x
    // -485 say, would end at -1455, between two pages; readyToClick prevents that.
    sky::Tweens::get()
        .moveLocalX(strip, strip.localPosition().x + deltaX, pageMoveSeconds)
        .ease(sky::Ease::Linear)
        .onComplete(sky::Binding::to(*this, "makeReadyToClick"));
}

// Runs when the tween ends. moveStrip() names it by string, so a rename must also change that
// string and the op in describe().
void LevelSelectionScript::makeReadyToClick() {
    sky::Log::info("making it click");
    readyToClick = true;
}

void LevelSelectionScript::PressedLeveButton_OnClick(int pressedLeveNumber) {
    sky::Log::info("press" + std::to_string(pressedLeveNumber) + "unlock number: " +
                   std::to_string(UnLockedLevelNumber));
    // With 3 levels unlocked, a tap on 4 opens the dialog and returns, leaving the earlier choice
    // in place; a tap on 3 selects it.
    if (UnLockedLevelNumber < pressedLeveNumber) {
        needToChangeHover = false;
        lockDialog->show();
        auto& animation = componentOn<sky::AnimationPlayer>(*lockDialog, "AnimationPlayer");
        animation.setSpeed(kLockAppearance, 1);
        animation.play();
        dialog_audio->play();
        return;
    }
    needToChangeHover = true;
    currentLevelNumber = pressedLeveNumber;
}

void LevelSelectionScript::SetZoomTo_LevelImages(sky::SceneObject& Click) {
    const std::string& name = Click.name();
    int a = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), a);
    // The whole name must be the number: "7" passes, "7a" stops before the end, and "Level 7" or
    // an empty name gives an error.
    if (error != std::errc() || end != name.data() + name.size()) {
        sky::Log::warning(Click.path() + ": a level image must be named by its level number; it cannot be selected");
        return;
    }
    if (UnLockedLevelNumber < a) return;  // locked levels get no frame
    // Guards the a - 1 index below: a name of "0" can pass the lock test above, and so can "11"
    // once the unlocked number reaches 11.
    if (a < 1 || a > static_cast<int>(locked_Images.size())) {
        sky::Log::warning(Click.path() + ": level " + name + " has no lock image to place the hover frame by");
        return;
    }
    const sky::SceneObject& lock = *locked_Images[static_cast<size_t>(a - 1)];
    sky::SceneObject& frame = *hover_Image;
    frame.setParent(&Click, true);
    // Set after the reparenting, so the lock's local values apply relative to the tapped image.
    frame.setLocalPosition(lock.localPosition());
    frame.setLocalScale(lock.localScale());
    // Resets the level images first, so the earlier choice shrinks back and the enlargement below
    // is not undone.
    SetDefaultZoom_Leveimages();
    Click.setLocalScale({1.02f, 1.02f, 1});
}

void LevelSelectionScript::SetDefaultZoom_Leveimages() {
    for (const auto& image : LevelImages_Objects) image->setLocalScale({1, 1, 1});
}

void LevelSelectionScript::Locked_OKBUtton_OnClick() {
    dialog_audio->play();
    componentOn<sky::AnimationPlayer>(*lockDialog, "AnimationPlayer").play();
    start(LockDialog_Delay());
}

sky::Routine LevelSelectionScript::LockDialog_Delay() {
    // The hide comes after a zero-second wait, not inside the OK button's own call.
    co_await sky::wait(0);
    lockDialog->hide();
}

void LevelSelectionScript::StartButton_OnClick() {
    AdManager::Show_interstitial(AdManager::interstitial_MM);
    levelSelection_UI->hide();
    // Must be set before loading_UI is shown, since showing it starts the loading.
    _loadingScript->SceneName = "GamePlay";
    loading_UI->show();
    // The gameplay scene looks every level up in the level table: hand it a level it has.
    int level = currentLevelNumber;
    if (level < 1 || level > LevelConstants::levelCount) {
        // A choice of 0 becomes 1 and, with ten levels, 11 becomes 10; currentLevelNumber stays as
        // it was, so the log can name both.
        level = std::clamp(level, 1, LevelConstants::levelCount);
        sky::Log::warning("level selection: level " + std::to_string(currentLevelNumber) +
                          " does not exist; starting level " + std::to_string(level));
    }
    // InitialValue() reads this on a later scene load, taking 0 as no choice.
    GameConstants::levelNo = level;
    sky::Prefs::flush();
}

void LevelSelectionScript::BackButton_OnClick() { start(BackToMM_Delay()); }

sky::Routine LevelSelectionScript::BackToMM_Delay() {
    co_await sky::wait(0);
    levelSelection_UI->hide();
    // Set after the wait, together with the hide, so the back key is not armed again during the
    // press that closes the panel.
    mainMenuScript->exitBool = true;
}

}  // namespace skyrook
