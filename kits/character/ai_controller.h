#pragma once
// An AI character: stands, or walks its waypoints; notices a target that comes near or into
// sight; chases and attacks it when aggressive; dies with its Health.
//
// States, decided every frame:
//   Stand   no waypoints and no target to chase: stays where it is.
//   Patrol  walks `waypoints` in order at `patrolSpeed`, waits `waypointWaitTime` at each, loops.
//   Chase   runs at `chaseSpeed` towards the target it has noticed, when aggressive.
//   Attack  within `attackDistance`: faces the target and takes `attackDamage` from the target's
//           Health every `attackInterval` seconds, the first hit at once.
//   Dead    its Health died: it stops for good.
//
// The target is `target`, or else the first shown object tagged `targetTag` (looked up again at
// most once a second while none is found). A target is noticed within `minDetectDistance` in any
// direction, or within `maxDetectDistance` inside the `fieldOfView` cone ahead with nothing solid
// between the eyes (`eyeHeight` up) and the target. A noticed target is kept until it is farther
// than `lostTargetDistance`, hidden or dead. The character is aggressive when
// `aggressiveAtFirstSight` is set, or from the first time its Health is damaged on.
//
// It moves by its RigidBody's planar velocity when it has a dynamic one, else by moving its
// object. With an Animator (the `animator` field, or one on the character or below) it writes
// "InputMagnitude" (metres per second being moved), the trigger "Attack" at every hit and the
// bool "isDead".
#include <string>
#include <vector>

#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {

class Animator;
class Health;
class RigidBody;

enum class AIState { Stand, Patrol, Chase, Attack, Dead };

class AIController : public Component {
public:
    Ref<SceneObject> target;
    std::string targetTag = "Player";

    std::vector<Ref<SceneObject>> waypoints;
    /// Metres per second on patrol.
    float patrolSpeed = 1;
    /// A waypoint counts as reached within this many metres on the ground plane.
    float waypointReachDistance = 0.5f;
    /// Game seconds spent at each waypoint.
    float waypointWaitTime = 1;

    // Detection, metres and degrees.
    float minDetectDistance = 3;
    float maxDetectDistance = 15;
    float fieldOfView = 120;
    float eyeHeight = 1.6f;
    float lostTargetDistance = 20;
    bool aggressiveAtFirstSight = false;

    float chaseSpeed = 3;
    float attackDistance = 1.5f;
    int attackDamage = 10;
    float attackInterval = 1;
    /// Degrees per second of turning.
    float rotationSpeed = 360;

    Ref<Animator> animator;
    /// Called with the target's object when a target is noticed.
    BindingList onDetectTarget;
    /// Called with the target's object when a noticed target is lost.
    BindingList onLoseTarget;

    AIState state() const { return state_; }
    /// The noticed target, or nullptr.
    SceneObject* currentTarget() const { return noticed_.tryGet(); }
    bool isAggressive() const { return aggressiveAtFirstSight || provoked_; }
    /// The Health on the character's object (also before its first frame); throws
    /// MissingReference when there is none.
    Health& health() const;

    void onStart() override;
    void onFrame() override;

    static void describe(Schema<AIController>& s);

private:
    /// `target`, or the tagged object found by the last look-up.
    SceneObject* candidate();
    bool canNotice(const SceneObject& who) const;
    bool keeps(const SceneObject& who) const;
    void lose();
    void die();
    void patrol(float dt);
    void chase(SceneObject& who, float dt);
    /// Moves along a planar direction at `speed` (0 stops) and turns towards `facing`.
    void step(Vec3 direction, float speed, Vec3 facing, float dt);

    Ref<RigidBody> body_;  // may be empty
    Ref<SceneObject> found_;
    Ref<SceneObject> noticed_;
    AIState state_ = AIState::Stand;
    bool provoked_ = false;
    size_t waypoint_ = 0;
    float waited_ = 0;         // game seconds spent at the current waypoint
    float sinceLookUp_ = 1;    // game seconds since the last tag look-up
    float attackCooldown_ = 0;
};

}  // namespace sky
