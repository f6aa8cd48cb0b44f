#pragma once
// A place where the hero can perform a scripted action: a trigger volume on this object that
// offers the action button while an object tagged `playerTag` (the hero) stays inside.
//
//   - every physics step the player stays inside: the stay calls, then `actionButton` is shown
//     and the action is offered to the hero's HeroController (its PerformAction() performs it);
//   - the player leaves: the exit calls, then `actionButton` is hidden;
//   - PerformAction() while the player is inside: `actionDelay` seconds later the action calls
//     run and `actionButton` is hidden. The action is then spent: the trigger reacts to nothing
//     more. With `destroyAfterAction`, `destroyDelay` seconds after that the button is hidden,
//     the line "object Destroy" is logged and this object is destroyed.
//
// The player counts when the collider that touches the trigger, or the body it belongs to, sits
// on a tagged object. The calls get the player's object as their argument.
#include <string>

#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace sky {

class TriggerAction : public Component {
public:
    Ref<SceneObject> actionButton;
    std::string playerTag = "Player";
    /// Game seconds from PerformAction() to the action calls.
    float actionDelay = 0;
    bool destroyAfterAction = false;
    /// Game seconds from the action calls to the destruction.
    float destroyDelay = 0;
    BindingList onPlayerStay;
    BindingList onPlayerExit;
    BindingList onAction;

    /// Starts the action; ignored unless the player is inside and the action is neither under
    /// way nor spent.
    void PerformAction();
    bool spent() const { return spent_; }

    void onTriggerStay(Collider& other) override;
    void onTriggerEnd(Collider& other) override;

    static void describe(Schema<TriggerAction>& s);

private:
    /// The tagged object behind a touching collider, or nullptr.
    SceneObject* player(const Collider& other) const;
    Routine act();

    Ref<SceneObject> playerInside_;
    bool underWay_ = false;
    bool spent_ = false;
};

}  // namespace sky
