/*
 * Turns trigger contacts into an action that runs once. The stay handler stores the tagged object
 * in playerInside_, which lets PerformAction() start the act() routine; the end handler clears it.
 * Once act() sets spent_, both handlers and PerformAction() return early.
 */
#include "kits/character/trigger_action.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "kits/character/hero_controller.h"

namespace sky {

SceneObject* TriggerAction::player(const Collider& other) const {
    // The collider's own object is tried first, so a tagged child is returned itself, not the
    // object of its body.
    if (other.object().compareTag(playerTag)) return &other.object();
    if (const RigidBody* body = other.attachedRigidBody(); body && body->object().compareTag(playerTag))
        return &body->object();
    return nullptr;
}

void TriggerAction::onTriggerStay(Collider& other) {
    SceneObject* hero = player(other);
    if (hero == nullptr || spent_) return;
    playerInside_ = Ref<SceneObject>(hero);
    onPlayerStay.invoke(playerInside_);
    actionButton->show();
    if (auto* controller = hero->get<HeroController>()) controller->offerAction(*this);
}

void TriggerAction::onTriggerEnd(Collider& other) {
    SceneObject* hero = player(other);
    if (hero == nullptr || spent_) return;
    playerInside_.reset();
    onPlayerExit.invoke(Ref<SceneObject>(hero));
    actionButton->hide();
    if (auto* controller = hero->get<HeroController>()) controller->withdrawAction(*this);
}

void TriggerAction::PerformAction() {
    if (!playerInside_ || underWay_ || spent_) return;
    // Set before the routine starts, so further calls during actionDelay are ignored.
    underWay_ = true;
    start(act());
}

Routine TriggerAction::act() {
    // A copy, because onTriggerEnd() may reset playerInside_ during the wait; the action still
    // runs then, with this object.
    const Ref<SceneObject> hero = playerInside_;
    co_await wait(actionDelay);
    // Set before onAction runs, so a PerformAction() call made from one of its bindings does
    // nothing.
    spent_ = true;
    if (auto* controller = hero ? hero->get<HeroController>() : nullptr) controller->withdrawAction(*this);
    onAction.invoke(hero);
    actionButton->hide();
    if (!destroyAfterAction) co_return;
    co_await wait(destroyDelay);
    actionButton->hide();
    Log::info("object Destroy");
    object().destroy();
}

void TriggerAction::describe(Schema<TriggerAction>& s) {
    s.field("actionButton", &TriggerAction::actionButton)
        .field("playerTag", &TriggerAction::playerTag)
        .field("actionDelay", &TriggerAction::actionDelay)
        .field("destroyAfterAction", &TriggerAction::destroyAfterAction)
        .field("destroyDelay", &TriggerAction::destroyDelay)
        .field("onPlayerStay", &TriggerAction::onPlayerStay)
        .field("onPlayerExit", &TriggerAction::onPlayerExit)
        .field("onAction", &TriggerAction::onAction)
        .op("PerformAction", &TriggerAction::PerformAction);
}

}  // namespace sky
