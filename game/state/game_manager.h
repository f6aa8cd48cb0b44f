#pragma once
// The gameplay scene's registry: a table of references to the scene's main components, panels,
// buttons and texts, filled in the scene file. Every gameplay component reaches the others through
// `GameManager::_Instence` and one of these fields, never by searching the scene; most read the
// entries they need through game/state/registry.h and never see this table.
//
// Fields of the police and the collected-items panel join the table with the components they point
// at.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class Animator;
class HeroController;
class HeroHud;
class Text;
class ThirdPersonCamera;
}  // namespace sky

namespace skyrook {

class GamePlayScript;
class GameOverScript;
class Countdown;
class LoadingScript;
class SoundMangerScript;
class TpsPlayerController;
class IntelligentDistanceCalculator;
class DishController;
class PoliceContainer;
class GarbageItems_UI;

class GameManager : public sky::Component {
public:
    /// The registry of the current gameplay scene. Reads empty before the first gameplay scene
    /// and while the last one's registry is destroyed (until the next one claims it).
    static inline sky::Ref<GameManager> _Instence;

    sky::Ref<sky::HeroController> _vTPController;  // the hero's kit controller: body, speeds, flying flag
    sky::Ref<sky::ThirdPersonCamera> _vTPCamera;    // on the gameplay camera
    sky::Ref<TpsPlayerController> tpsPlayerController;
    sky::Ref<sky::Animator> _vTPSAnimator;
    sky::Ref<sky::HeroHud> _vHUDControl;  // not read
    sky::Ref<sky::SceneObject> JoyStick_Movement;
    sky::Ref<GamePlayScript> _gamePlayScript;
    sky::Ref<GameOverScript> _gameOverScript;
    sky::Ref<TpsPlayerController> _tpsPlayerContoller;  // the hero object's handle
    sky::Ref<LoadingScript> _loadingScript;
    sky::Ref<SoundMangerScript> _soundManager;
    sky::Ref<IntelligentDistanceCalculator> IntelligentDistance;
    sky::Ref<Countdown> timer;
    sky::Ref<PoliceContainer> _policeContainerScript;
    sky::Ref<GarbageItems_UI> _garbageItemUIScript;
    sky::Ref<sky::SceneObject> garabageCollector_UI;
    sky::Ref<sky::SceneObject> player_UI;
    sky::Ref<sky::SceneObject> gamePlay_UI;
    sky::Ref<sky::SceneObject> gameOver_UI;
    sky::Ref<sky::SceneObject> shooting_UI;
    sky::Ref<sky::SceneObject> weapongBar_UI;
    sky::Ref<sky::SceneObject> loading_UI;
    sky::Ref<sky::SceneObject> pauseDialog_UI;
    sky::Ref<sky::SceneObject> rateUs_UI;
    sky::Ref<sky::SceneObject> reviveDialog_UI;
    sky::Ref<sky::SceneObject> arrow_UI;
    sky::Ref<sky::SceneObject> flyingControls;
    sky::Ref<sky::SceneObject> playerControls;
    sky::Ref<sky::SceneObject> flying_btn;
    sky::Ref<sky::SceneObject> chat_dialog;
    sky::Ref<sky::SceneObject> tpsCamera;
    sky::Ref<sky::SceneObject> pauseButton;
    sky::Ref<sky::SceneObject> dishUI;
    /// The dish the laser struck last; empty until then. The only field the game writes.
    sky::Ref<DishController> currentDish;
    sky::Ref<sky::SceneObject> heroAction_Button;
    sky::Ref<sky::SceneObject> pause_Button;
    sky::Ref<sky::SceneObject> action_Button;
    sky::Ref<sky::SceneObject> GO_Next_Button;
    sky::Ref<sky::Text> cash_Text;
    sky::Ref<sky::Text> time_Text;

    /// The registry of the current gameplay scene; throws MissingReference (caught and logged by
    /// the engine at the hook or binding that asked) when there is none.
    static GameManager& get() { return *_Instence; }

    /// Shows the loading overlay if it is hidden and hides it if shown: flipping an overlay that
    /// is already shown and then showing it restarts its loading sequence. Without an overlay in
    /// the registry, nothing happens.
    void flipLoadingOverlay();

    /// Claims `_Instence` unless a live registry already holds it.
    void onCreate() override;

    static void describe(sky::Schema<GameManager>& s);
};

}  // namespace skyrook
