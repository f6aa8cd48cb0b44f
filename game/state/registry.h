#pragma once
// The entries of the gameplay scene's registry that components all over the game ask for, without
// the registry's whole table (game_manager.h: the registry itself, the runtime that registers it,
// and the gameplay controller and the result screens, which run the level across the whole table,
// include that). Each reads `GameManager::_Instence` and one of its fields: it throws
// MissingReference (caught and logged by the engine at the hook or binding that asked) when there
// is no registry, and returns the field as it is, empty or not.
#include "engine/core/ref.h"

namespace sky {
class HeroController;
class SceneObject;
class Text;
class ThirdPersonCamera;
}  // namespace sky

namespace skyrook {

class Countdown;
class DishController;
class GameOverScript;
class GamePlayScript;
class GarbageItems_UI;
class LevelInPlay;
class PoliceContainer;
class TpsPlayerController;

namespace registry {

/// Whether a gameplay scene's registry is current (the entries below then read without throwing).
bool present();
/// `_gamePlayScript`: the gameplay controller.
sky::Ref<GamePlayScript> gamePlay();
/// `_gamePlayScript` as the level in play, for the components the controller drives.
sky::Ref<LevelInPlay> levelInPlay();
/// `_tpsPlayerContoller`: the handle on the hero's object.
sky::Ref<TpsPlayerController> hero();
/// `_vTPController`: the hero's kit controller (body, speeds, flying flag).
sky::Ref<sky::HeroController> heroController();
/// `_vTPCamera`: the hero's third-person view on the gameplay camera.
sky::Ref<sky::ThirdPersonCamera> heroCamera();
/// `tpsCamera`: the gameplay camera's object.
sky::Ref<sky::SceneObject> gameplayCamera();
/// `flyingControls`: the flight buttons' panel.
sky::Ref<sky::SceneObject> flyingControls();
/// `flying_btn`: the button that takes off and lands.
sky::Ref<sky::SceneObject> flyingButton();
/// `timer`: the level's countdown.
sky::Ref<Countdown> countdown();
/// `currentDish`: the dish the laser struck last.
sky::Ref<DishController> currentDish();
/// Makes `dish` the registry's `currentDish`, the one entry the game writes.
void setCurrentDish(sky::Ref<DishController> dish);
/// `dishUI`: the dish view's controls.
sky::Ref<sky::SceneObject> dishHud();
/// `_gameOverScript`: the result screens.
sky::Ref<GameOverScript> gameOver();
/// `_policeContainerScript`: the police dispatch.
sky::Ref<PoliceContainer> police();
/// `_garbageItemUIScript`: the collected-items panel.
sky::Ref<GarbageItems_UI> itemsPanel();
/// `player_UI`: the player's HUD.
sky::Ref<sky::SceneObject> playerHud();
/// `arrow_UI`: the objective arrow's part of the HUD.
sky::Ref<sky::SceneObject> arrowHud();
/// `pauseButton`: the HUD's pause button.
sky::Ref<sky::SceneObject> pauseButton();
/// `cash_Text`: the HUD's cash.
sky::Ref<sky::Text> cashText();

/// The target of `entry` when a registry is current and the entry is filled, else nullptr:
/// `registry::find(registry::gamePlay)`.
template <class T>
T* find(sky::Ref<T> (*entry)()) {
    return present() ? entry().tryGet() : nullptr;
}

}  // namespace registry
}  // namespace skyrook
