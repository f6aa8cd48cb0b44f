/*
 * Runs the main menu from three inputs: creation, the per-frame back-key check and the button
 * operations that describe() publishes by name. Creation writes first-run values to the
 * preferences and shows the cash. Play, exit and the dialog's "no" each start a routine that
 * changes the panels after a wait. `exitBool` links play to the back key: play clears it, and this
 * class does not set it back.
 */
#include "game/frontend/main_menu_script.h"

#include <string>

#include "engine/animation/animation_player.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/graphics.h"
#include "game/ads/ad_manager.h"
#include "game/frontend/game_utilities.h"
#include "game/frontend/menu.h"
#include "game/state/save_keys.h"

namespace skyrook {

void MainMenuScript::describe(sky::Schema<MainMenuScript>& s) {
    s.field("mainMenu_UI", &MainMenuScript::mainMenu_UI)
        .field("LevelSelection_UI", &MainMenuScript::LevelSelection_UI)
        .field("loading_UI", &MainMenuScript::loading_UI)
        .field("exit_Dialog", &MainMenuScript::exit_Dialog)
        .field("buttonClick", &MainMenuScript::buttonClick)
        .field("dialog_audio", &MainMenuScript::dialog_audio)
        .field("newGameButton", &MainMenuScript::newGameButton)
        .field("camera_MM", &MainMenuScript::camera_MM)
        .field("MM_Background", &MainMenuScript::MM_Background)
        .field("exitBool", &MainMenuScript::exitBool)
        .field("cash_text", &MainMenuScript::cash_text)
        .op("PlayButton_OnClick", &MainMenuScript::PlayButton_OnClick)
        .op("ExitButton_OnClick", &MainMenuScript::ExitButton_OnClick)
        .op("Yes_ExitButton_OnClick", &MainMenuScript::Yes_ExitButton_OnClick)
        .op("No_ExitButton_OnClick", &MainMenuScript::No_ExitButton_OnClick)
        .op("MoreAppsButton_OnClick", &MainMenuScript::MoreAppsButton_OnClick)
        .op("RateusButton_OnClick", &MainMenuScript::RateusButton_OnClick);
}

void MainMenuScript::onCreate() { InitialValues(); }

void MainMenuScript::InitialValues() {
    // The store is not flushed here: the level selection's start button does that.
    if (sky::Prefs::getInt(SaveKeys::initialvalue, 0) == 0) {
        // A first run reads the absent marker as 0, saves cash 10 and level 1, and sets the marker
        // last; later runs read 1 and leave the saved progress alone.
        sky::Prefs::setInt(SaveKeys::cash, 10);
        sky::Prefs::setInt(SaveKeys::unlocklevel, 1);
        sky::Prefs::setInt(SaveKeys::initialvalue, 1);
    }
    // Read back from the store in both cases, so a first run shows "10" and a later one the saved
    // amount.
    cash_text->text = std::to_string(sky::Prefs::getInt(SaveKeys::cash));
}

void MainMenuScript::onFrame() {
    // Goes through the button's own handler, so the back key asks for the ad as well.
    if (exitBool && sky::Input::get().keyDown("Escape")) ExitButton_OnClick();
}

void MainMenuScript::PlayButton_OnClick() {
    start(StartDelay(0));
    exitBool = false;
}

sky::Routine MainMenuScript::StartDelay(float delayTime) {
    co_await sky::wait(delayTime);
    // The menu stays shown underneath; the level-selection panel covers it.
    LevelSelection_UI->show();
}

void MainMenuScript::ExitButton_OnClick() {
    AdManager::Show_interstitial(AdManager::interstitial_MM);
    start(ExitDialog_Delay());
}

sky::Routine MainMenuScript::ExitDialog_Delay() {
    co_await sky::wait(0);
    dialog_audio->play();
    exit_Dialog->show();
    MM_Background->hide();
}

void MainMenuScript::Yes_ExitButton_OnClick() {
    sky::Log::info("*** Application Quit ***");
    sky::Platform::quit();
}

void MainMenuScript::No_ExitButton_OnClick() {
    // componentOn throws when the dialog has no AnimationPlayer; ExitNoDelay is then not started,
    // and the dialog stays up with the background hidden.
    componentOn<sky::AnimationPlayer>(*exit_Dialog, "AnimationPlayer").play();
    start(ExitNoDelay());
}

sky::Routine MainMenuScript::ExitNoDelay() {
    dialog_audio->play();
    co_await sky::wait(0);
    MM_Background->show();
    co_await sky::wait(0);
    // The closing clip plays on this same object, so hiding it comes last, two waits after the
    // sound.
    exit_Dialog->hide();
}

void MainMenuScript::MoreAppsButton_OnClick() { GameUtilities::moreAppsLink(); }

void MainMenuScript::RateusButton_OnClick() { GameUtilities::rateUsLink(); }

}  // namespace skyrook
