/*
 * Holds the scene's table of references and hands its entries out. The first live registry created
 * claims the shared instance, `describe` ties each field to its name in the scene data, and the
 * functions in `registry` read through that instance, so their callers need not know the table.
 * All of them except `present()` go through `GameManager::get()`, which throws without a registry;
 * code that may run without one asks `present()` first, as `TpsPlayerController::levelEnemy` does.
 */
#include "game/state/game_manager.h"

#include <utility>

#include "game/state/level_in_play.h"
#include "game/state/registry.h"

namespace skyrook {

void GameManager::onCreate() {
    // A registry destroyed with an earlier scene reads as empty, so the new scene's one takes over;
    // a second registry in the same scene leaves the first in charge.
    if (!_Instence) _Instence = this;
}

void GameManager::flipLoadingOverlay() {
    if (sky::SceneObject* loading = loading_UI.tryGet()) loading->setShown(!loading->shownSelf());
}

void GameManager::describe(sky::Schema<GameManager>& s) {
    // The strings are the names scene data uses, so a string changed here without the scene leaves
    // its reference unfilled. Odd spellings such as "garabageCollector_UI" are part of that
    // contract.
    s.field("_vTPController", &GameManager::_vTPController)
        .field("_vTPCamera", &GameManager::_vTPCamera)
        .field("tpsPlayerController", &GameManager::tpsPlayerController)
        .field("_vTPSAnimator", &GameManager::_vTPSAnimator)
        .field("_vHUDControl", &GameManager::_vHUDControl)
        .field("JoyStick_Movement", &GameManager::JoyStick_Movement)
        .field("_gamePlayScript", &GameManager::_gamePlayScript)
        .field("_gameOverScript", &GameManager::_gameOverScript)
        .field("_tpsPlayerContoller", &GameManager::_tpsPlayerContoller)
        .field("_loadingScript", &GameManager::_loadingScript)
        .field("_soundManager", &GameManager::_soundManager)
        .field("IntelligentDistance", &GameManager::IntelligentDistance)
        .field("timer", &GameManager::timer)
        .field("_policeContainerScript", &GameManager::_policeContainerScript)
        .field("_garbageItemUIScript", &GameManager::_garbageItemUIScript)
        .field("garabageCollector_UI", &GameManager::garabageCollector_UI)
        .field("player_UI", &GameManager::player_UI)
        .field("gamePlay_UI", &GameManager::gamePlay_UI)
        .field("gameOver_UI", &GameManager::gameOver_UI)
        .field("shooting_UI", &GameManager::shooting_UI)
        .field("weapongBar_UI", &GameManager::weapongBar_UI)
        .field("loading_UI", &GameManager::loading_UI)
        .field("pauseDialog_UI", &GameManager::pauseDialog_UI)
        .field("rateUs_UI", &GameManager::rateUs_UI)
        .field("reviveDialog_UI", &GameManager::reviveDialog_UI)
        .field("arrow_UI", &GameManager::arrow_UI)
        .field("flyingControls", &GameManager::flyingControls)
        .field("playerControls", &GameManager::playerControls)
        .field("flying_btn", &GameManager::flying_btn)
        .field("chat_dialog", &GameManager::chat_dialog)
        .field("tpsCamera", &GameManager::tpsCamera)
        .field("pauseButton", &GameManager::pauseButton)
        .field("dishUI", &GameManager::dishUI)
        .field("currentDish", &GameManager::currentDish)
        .field("heroAction_Button", &GameManager::heroAction_Button)
        .field("pause_Button", &GameManager::pause_Button)
        .field("action_Button", &GameManager::action_Button)
        .field("GO_Next_Button", &GameManager::GO_Next_Button)
        .field("cash_Text", &GameManager::cash_Text)
        .field("time_Text", &GameManager::time_Text);
}

namespace registry {

// Tests the reference without following it, so it can be asked at any time, even between scenes.
bool present() { return GameManager::_Instence.valid(); }
// Like the other getters it returns the reference by value: assigning to the result does not
// change the table.
sky::Ref<GamePlayScript> gamePlay() { return GameManager::get()._gamePlayScript; }
sky::Ref<LevelInPlay> levelInPlay() {
    // The controller's type is only declared here: it is found as the scene's Living it is.
    sky::Living* controller = gamePlay().living();
    // An empty entry gives an empty reference, which `levelEnemy` reports as a missing gameplay
    // controller. A missing registry never gets this far, since `gamePlay()` has already thrown.
    if (controller == nullptr) return nullptr;
    // The cast is checked at run time and gives null when the controller does not implement
    // `LevelInPlay`.
    return sky::Ref<LevelInPlay>::adopt(dynamic_cast<LevelInPlay*>(controller), *controller);
}
// Reads `_tpsPlayerContoller`, not the similarly named `tpsPlayerController`; the two are separate
// entries and the scene may fill them differently.
sky::Ref<TpsPlayerController> hero() { return GameManager::get()._tpsPlayerContoller; }
sky::Ref<sky::HeroController> heroController() { return GameManager::get()._vTPController; }
sky::Ref<sky::ThirdPersonCamera> heroCamera() { return GameManager::get()._vTPCamera; }
sky::Ref<sky::SceneObject> gameplayCamera() { return GameManager::get().tpsCamera; }
sky::Ref<sky::SceneObject> flyingControls() { return GameManager::get().flyingControls; }
sky::Ref<sky::SceneObject> flyingButton() { return GameManager::get().flying_btn; }
sky::Ref<Countdown> countdown() { return GameManager::get().timer; }
sky::Ref<DishController> currentDish() { return GameManager::get().currentDish; }
// The only function here that writes to the table. The new dish replaces the previous one, so
// `currentDish()` knows just the latest.
void setCurrentDish(sky::Ref<DishController> dish) { GameManager::get().currentDish = std::move(dish); }
sky::Ref<sky::SceneObject> dishHud() { return GameManager::get().dishUI; }
sky::Ref<GameOverScript> gameOver() { return GameManager::get()._gameOverScript; }
sky::Ref<PoliceContainer> police() { return GameManager::get()._policeContainerScript; }
sky::Ref<GarbageItems_UI> itemsPanel() { return GameManager::get()._garbageItemUIScript; }
sky::Ref<sky::SceneObject> playerHud() { return GameManager::get().player_UI; }
sky::Ref<sky::SceneObject> arrowHud() { return GameManager::get().arrow_UI; }
// Returns the `pauseButton` entry; `pause_Button` is a separate field that no function here hands
// out.
sky::Ref<sky::SceneObject> pauseButton() { return GameManager::get().pauseButton; }
sky::Ref<sky::Text> cashText() { return GameManager::get().cash_Text; }

}  // namespace registry

}  // namespace skyrook
