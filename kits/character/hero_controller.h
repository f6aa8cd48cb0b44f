#pragma once
// The hero's controller: the motor (hero_motor.h) driven by the player.
//
// Every frame it reads the virtual axes `horizontalAxis` and `verticalAxis` (an axis that does not
// exist reads 0) and moves the hero relative to the view: "Vertical" along the camera's forward
// on the ground plane, "Horizontal" along its right. Sprinting is a flag that code or buttons set.
//
// It also handles the hero's death: the Health on the hero's object dies, the hero stops and
// ignores the stick, and `respawnDelay` seconds of game time later (counted while the controller
// runs) it stands at `spawnPoint` with full health; one who falls below `killPlaneY` stands there at
// once. And it carries the action button: a trigger
// action the hero stands in offers itself, and PerformAction() performs it.
#include <string>

#include "kits/character/hero_motor.h"

namespace sky {

class Health;
class TriggerAction;

class HeroController : public HeroMotor {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    /// The view that movement is relative to; empty: the main camera; no camera: the world axes.
    Ref<SceneObject> cameraObject;
    /// Where the hero comes back after dying (position and rotation); empty: where it died.
    Ref<SceneObject> spawnPoint;
    /// Game seconds from death to respawn.
    float respawnDelay = 3;
    /// A hero below this height has fallen off the world (beyond the edge of the ground with
    /// flight off): he is put back on the spawn point at once, as a respawn does.
    float killPlaneY = -50;

    void StartSprint() { isSprinting = true; }
    void StopSprint() { isSprinting = false; }
    /// Performs the trigger action the hero stands in; nothing when there is none.
    void PerformAction();
    /// Called by a trigger action while the hero stays inside it.
    void offerAction(TriggerAction& action);
    /// Called by a trigger action when the hero leaves it or it is spent.
    void withdrawAction(const TriggerAction& action);

    /// The Health on the hero's object (also before its first frame); throws MissingReference
    /// when there is none.
    Health& health() const;
    /// Dead and waiting to respawn.
    bool isDead() const;
    /// Puts the hero on the spawn point (or where it is) at rest, with full health.
    void respawn();

    void onStart() override;
    void onFrame() override;

    static void describe(Schema<HeroController>& s);

private:
    /// World direction of the stick relative to the view, length 0..about 1.4.
    Vec3 stickDirection() const;

    Ref<TriggerAction> offeredAction_;
    float deadFor_ = 0;  // game seconds since death
};

}  // namespace sky
