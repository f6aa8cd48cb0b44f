#pragma once
// The entries of the gameplay scene's registry that components all over the game ask for, without
// the registry's whole table (game_manager.h, which only the components that run the scene's
// panels and cameras include). Each reads `GameManager::_Instence` and one of its fields: it throws
// MissingReference (caught and logged by the engine at the hook or binding that asked) when there
// is no registry, and returns the field as it is, empty or not.
#include "engine/core/ref.h"

namespace sky {
class SceneObject;
class Text;
}  // namespace sky

namespace skyrook {

class GameOverScript;
class GamePlayScript;
class GarbageItems_UI;
class PoliceContainer;
class TpsPlayerController;

namespace registry {

/// Whether a gameplay scene's registry is current (the entries below then read without throwing).
bool present();
/// `_gamePlayScript`: the gameplay controller.
sky::Ref<GamePlayScript> gamePlay();
/// `_tpsPlayerContoller`: the handle on the hero's object.
sky::Ref<TpsPlayerController> hero();
/// `_gameOverScript`: the result screens.
sky::Ref<GameOverScript> gameOver();
/// `_policeContainerScript`: the police dispatch.
sky::Ref<PoliceContainer> police();
/// `_garbageItemUIScript`: the collected-items panel.
sky::Ref<GarbageItems_UI> itemsPanel();
/// `player_UI`: the player's HUD.
sky::Ref<sky::SceneObject> playerHud();
/// `cash_Text`: the HUD's cash.
sky::Ref<sky::Text> cashText();

}  // namespace registry
}  // namespace skyrook
