#pragma once
// The gameplay controller as the components it drives see it: the HUD's hit counter, the hero's
// distance to the target, the intro's hand-over and the dish view read the level in play and make
// a few calls back. The controller (`GamePlayScript`, game/play) implements it and includes them;
// they reach it as `registry::levelInPlay()`, so none of them includes the controller.
#include <vector>

#include "engine/core/ref.h"

namespace sky {
class SceneObject;
}

namespace skyrook {

class LevelInPlay {
public:
    virtual ~LevelInPlay() = default;

    /// Finish-point hits counted in this level.
    virtual int hitsCounted() const = 0;
    /// Per-level list, entry n - 1 for level n: where the intro camera looks last.
    virtual const std::vector<sky::Ref<sky::SceneObject>>& enemyViews() const = 0;
    /// Per-level list, entry n - 1 for level n: the level's target.
    virtual const std::vector<sky::Ref<sky::SceneObject>>& levelTargets() const = 0;
    /// Hides the pause button that the dish view's back button shows again.
    virtual void hidePauseButton() = 0;
    /// Sets the level up from the game state's level number (the intro's hand-over starts with it).
    virtual void InitialValues() = 0;
    /// Shows the hero's wake-up animation's object; the intro does it as it hands over.
    virtual void showWakeUp() = 0;
    /// The wake-up animation, then 4 s later the pause button and the objective dialog.
    virtual void PlayerAwake() = 0;
};

}  // namespace skyrook
