/*
 * Turns the virtual axes into movement requests for the motor and runs the cycle of death and
 * respawn. Each frame checks the kill plane first, then either counts the time since death or
 * passes the stick on through move(), and ends with the motor's own frame, which turns the hero by
 * that request. The died handler set up in onStart starts the count at 0 and stops the hero, and
 * respawn() ends it by restoring health. Trigger actions offer and withdraw themselves separately
 * from this cycle.
 */
#include "kits/character/hero_controller.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "kits/character/motion.h"
#include "kits/character/health.h"
#include "kits/character/trigger_action.h"

namespace sky {

void HeroController::onStart() {
    // The override replaces the motor's onStart, so it has to be called here to find the body and
    // capsule.
    HeroMotor::onStart();
    Health* health = object().get<Health>();
    if (health == nullptr) {
        Log::error(object().path() + ": the hero controller needs a Health on its object");
        return;
    }
    // The handler holds a Ref instead of a bare pointer, so a death reported after this component
    // is gone does nothing.
    health->died.add([self = Ref<HeroController>(this)](SceneObject&) {
        if (HeroController* hero = self.tryGet()) {
            hero->deadFor_ = 0;
            hero->stop();
        }
    });
}

Health& HeroController::health() const { return *Ref<Health>(object().get<Health>()); }

bool HeroController::isDead() const {
    const Health* health = object().get<Health>();
    return health != nullptr && health->isDead();
}

Vec3 HeroController::stickDirection() const {
    const SceneObject* view = cameraObject.tryGet();
    if (view == nullptr)
        if (const Camera* main = Camera::main()) view = &main->object();
    Vec3 forward = axis::forward;
    if (view != nullptr) {
        // A camera looking straight down has almost no planar forward, and normalizing it would
        // give garbage; the world forward stays in use then.
        const Vec3 f = planar(view->forward());
        if (glm::length(f) > 1e-4f) forward = glm::normalize(f);
    }
    // Up cross forward, in this order, points right: (0,1,0) x (0,0,1) = (1,0,0). Swapping the
    // operands would mirror the horizontal axis.
    const Vec3 right = glm::cross(axis::up, forward);
    return right * VirtualAxes::value(horizontalAxis) + forward * VirtualAxes::value(verticalAxis);
}

void HeroController::onFrame() {
    if (object().position().y < killPlaneY) {
        Log::info(object().path() + ": fell below the world (under y = " + std::to_string(static_cast<int>(killPlaneY)) +
                  "); back to the spawn point");
        respawn();
    }
    if (isDead()) {
        deadFor_ += Time::delta();
        // The slack keeps rounding in the summed frame times from delaying the respawn by one more
        // frame.
        if (deadFor_ + kTimerSlack >= respawnDelay) respawn();
    } else {
        move(stickDirection());
    }
    HeroMotor::onFrame();
}

void HeroController::respawn() {
    if (const SceneObject* spawn = spawnPoint.tryGet()) {
        object().setPosition(spawn->position());
        object().setRotation(spawn->rotation());
    } else {
        Log::warning(object().path() + ": no spawn point set, the hero respawns where it is");
    }
    // stop() keeps the vertical velocity, so the next line is what clears the speed of a fall.
    stop();
    rigidBody().setVelocity(Vec3(0));
    health().ResetHealth();
}

void HeroController::PerformAction() {
    if (TriggerAction* action = offeredAction_.tryGet()) action->PerformAction();
}

void HeroController::offerAction(TriggerAction& action) { offeredAction_ = Ref<TriggerAction>(action); }

void HeroController::withdrawAction(const TriggerAction& action) {
    // Only the action now on offer can clear the slot: if A offers, then B, a late withdrawal by A
    // leaves B in place.
    if (offeredAction_ == &action) offeredAction_.reset();
}

void HeroController::describe(Schema<HeroController>& s) {
    describeMotor(s);
    s.field("horizontalAxis", &HeroController::horizontalAxis)
        .field("verticalAxis", &HeroController::verticalAxis)
        .field("cameraObject", &HeroController::cameraObject)
        .field("spawnPoint", &HeroController::spawnPoint)
        .field("respawnDelay", &HeroController::respawnDelay)
        .field("killPlaneY", &HeroController::killPlaneY)
        .op("StartSprint", &HeroController::StartSprint)
        .op("StopSprint", &HeroController::StopSprint)
        .op("PerformAction", &HeroController::PerformAction)
        .op("Respawn", &HeroController::respawn);
}

}  // namespace sky
