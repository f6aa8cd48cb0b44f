/*
 * Drives an AI character frame by frame: it advances the timers, drops a noticed target that no
 * longer qualifies, looks for a new one, then chases or patrols. Both branches end in step(),
 * which moves and turns the character and tells the animator its speed. Health acts through
 * listeners added in onStart(): damage sets provoked_, death calls die(), after which every frame
 * returns at once. Noticing needs nearness or sight, while keeping a target does not, so one that
 * slips behind a wall is still pursued.
 */
#include "kits/character/ai_controller.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "kits/character/motion.h"
#include "kits/character/health.h"

namespace sky {

namespace {
constexpr float kLookUpInterval = 1;  // game seconds between look-ups of the target by tag

// An object without a Health counts as alive, so it can be noticed and chased.
bool isDeadCharacter(const SceneObject& who) {
    const Health* health = who.get<Health>();
    return health != nullptr && health->isDead();
}
}  // namespace

void AIController::onStart() {
    body_ = object().get<RigidBody>();
    // An animator set on the field wins; the search only fills an empty one.
    if (!animator) animator = object().getInChildren<Animator>();
    Health* health = object().get<Health>();
    if (health == nullptr) {
        Log::error(object().path() + ": the AI controller needs a Health on its object");
        return;
    }
    // The listeners live as long as the Health, which may outlast this controller, so they hold a
    // Ref and check it instead of capturing this.
    const Ref<AIController> self(this);
    health->died.add([self](SceneObject&) {
        if (AIController* ai = self.tryGet()) ai->die();
    });
    health->damaged.add([self](SceneObject&) {
        if (AIController* ai = self.tryGet()) ai->provoked_ = true;
    });
}

Health& AIController::health() const { return *Ref<Health>(object().get<Health>()); }

SceneObject* AIController::candidate() {
    if (SceneObject* t = target.tryGet()) return t;
    // The timer is reset before the search, so a failed search also waits a full interval.
    // sinceLookUp_ starts at 1, which lets the first frame search at once.
    if (!found_ && sinceLookUp_ >= kLookUpInterval) {
        sinceLookUp_ = 0;
        found_ = object().scene().findWithTag(targetTag);
    }
    return found_.tryGet();
}

// Keep lostTargetDistance at or above maxDetectDistance. With 10 and 15, a visible target 12
// metres away would be lost and noticed again every frame, calling both binding lists each time.
bool AIController::keeps(const SceneObject& who) const {
    return who.shownInTree() && !isDeadCharacter(who) &&
           glm::distance(who.position(), object().position()) <= lostTargetDistance;
}

bool AIController::canNotice(const SceneObject& who) const {
    if (!who.shownInTree() || isDeadCharacter(who)) return false;
    const Vec3 toTarget = who.position() - object().position();
    const float d = glm::length(toTarget);
    if (d <= minDetectDistance) return true;
    // The cone is centred on the forward direction, so a fieldOfView of 120 allows 60 degrees to
    // each side. Both directions are flattened first, so a height difference does not count
    // towards the angle.
    if (d > maxDetectDistance || angleBetween(planar(object().forward()), planar(toTarget)) > fieldOfView / 2)
        return false;
    auto* world = Engine::current().module<PhysicsWorld>();
    // Without a physics world nothing can block the view.
    if (world == nullptr) return true;
    const Vec3 eyes = object().position() + axis::up * eyeHeight;
    const Vec3 aim = who.position() + axis::up * eyeHeight;
    for (const RayHit& hit : world->raycastAll(eyes, aim - eyes, glm::distance(eyes, aim))) {
        // The ray starts at the character's own eyes and may hit its own colliders, which must not
        // hide the target. The first other hit decides, so the loop depends on hits being ordered
        // from near to far.
        if (hit.object->isWithin(object())) continue;
        return hit.object->isWithin(who);
    }
    // Nothing in the way, not even the target, which may have no collider: it counts as seen.
    return true;
}

void AIController::onFrame() {
    if (state_ == AIState::Dead) return;
    const float dt = Time::delta();
    sinceLookUp_ += dt;
    attackCooldown_ = std::max(0.0f, attackCooldown_ - dt);

    // If the noticed object no longer exists this is null, and the search starts again without
    // onLoseTarget being called.
    SceneObject* who = noticed_.tryGet();
    if (who != nullptr && !keeps(*who)) {
        lose();
        who = nullptr;
    }
    if (who == nullptr) {
        SceneObject* c = candidate();
        // A provoked character turns on a target that is not yet lost, seen or not.
        if (c != nullptr && (canNotice(*c) || (provoked_ && keeps(*c)))) {
            noticed_ = Ref<SceneObject>(c);
            who = c;
            onDetectTarget.invoke(noticed_);
        }
    }
    // A peaceful character still notices targets and calls onDetectTarget, but goes on patrolling.
    if (who != nullptr && isAggressive())
        chase(*who, dt);
    else
        patrol(dt);
}

void AIController::lose() {
    // Copied before the reset, so the bindings receive the lost object while currentTarget() is
    // already null.
    const Ref<SceneObject> lost = noticed_;
    noticed_.reset();
    onLoseTarget.invoke(lost);
}

void AIController::patrol(float dt) {
    const size_t n = waypoints.size();
    // Waypoints that no longer exist are passed over.
    size_t tried = 0;
    // The modulo keeps the index valid if the list has shrunk: index 4 in a list of 3 reads entry
    // 1. An empty list skips the loop and ends in Stand.
    while (tried < n && !waypoints[waypoint_ % n]) {
        waypoint_ = (waypoint_ + 1) % n;
        ++tried;
    }
    if (tried == n) {
        state_ = AIState::Stand;
        step(Vec3(0), 0, Vec3(0), dt);
        return;
    }
    state_ = AIState::Patrol;
    waypoint_ %= n;
    const Vec3 to = planar(waypoints[waypoint_]->position() - object().position());
    if (glm::length(to) > waypointReachDistance) {
        // Walking clears the wait, so a character pushed off its waypoint waits the full time
        // again.
        waited_ = 0;
        step(glm::normalize(to), patrolSpeed, to, dt);
        return;
    }
    step(Vec3(0), 0, Vec3(0), dt);
    waited_ += dt;
    // The slack accepts a sum of frame times that rounding leaves just short of the wait time.
    if (waited_ + kTimerSlack >= waypointWaitTime) {
        waited_ = 0;
        waypoint_ = (waypoint_ + 1) % n;
    }
}

void AIController::chase(SceneObject& who, float dt) {
    const Vec3 to = who.position() - object().position();
    if (glm::length(to) > attackDistance) {
        state_ = AIState::Chase;
        const Vec3 flat = planar(to);
        // A target straight overhead has almost no planar offset, and normalising a zero vector
        // would give NaN.
        step(glm::length(flat) > 1e-6f ? glm::normalize(flat) : Vec3(0), chaseSpeed, flat, dt);
        return;
    }
    state_ = AIState::Attack;
    step(Vec3(0), 0, to, dt);
    // The cooldown runs down in onFrame() whatever the state, so stepping out of range and back
    // does not earn an early hit.
    if (attackCooldown_ > kTimerSlack) return;
    attackCooldown_ = attackInterval;
    if (Animator* anim = animator.tryGet()) anim->setTrigger("Attack");
    if (Health* victim = who.get<Health>()) victim->AddHealth(-attackDamage);
}

void AIController::step(Vec3 direction, float speed, Vec3 facing, float dt) {
    const Vec3 velocity = direction * speed;
    if (RigidBody* body = body_.tryGet(); body != nullptr && !body->isKinematic)
        body->setVelocity({velocity.x, body->velocity().y, velocity.z});
    else
        object().translate(velocity * dt);
    turnTowards(object(), facing, rotationSpeed * dt);
    if (Animator* anim = animator.tryGet()) anim->setFloat("InputMagnitude", speed);
}

void AIController::die() {
    // Must run here because later frames return early: it clears the planar velocity of a dynamic
    // body, which would otherwise keep sliding. A dt of 0 means no translation and no turning.
    step(Vec3(0), 0, Vec3(0), 0);
    // Nothing in this class leaves Dead, so ResetHealth() alone does not set the character moving
    // again.
    state_ = AIState::Dead;
    noticed_.reset();
    if (Animator* anim = animator.tryGet()) anim->setBool("isDead", true);
}

void AIController::describe(Schema<AIController>& s) {
    s.field("target", &AIController::target)
        .field("targetTag", &AIController::targetTag)
        .field("waypoints", &AIController::waypoints)
        .field("patrolSpeed", &AIController::patrolSpeed)
        .field("waypointReachDistance", &AIController::waypointReachDistance)
        .field("waypointWaitTime", &AIController::waypointWaitTime)
        .field("minDetectDistance", &AIController::minDetectDistance)
        .field("maxDetectDistance", &AIController::maxDetectDistance)
        .field("fieldOfView", &AIController::fieldOfView)
        .field("eyeHeight", &AIController::eyeHeight)
        .field("lostTargetDistance", &AIController::lostTargetDistance)
        .field("aggressiveAtFirstSight", &AIController::aggressiveAtFirstSight)
        .field("chaseSpeed", &AIController::chaseSpeed)
        .field("attackDistance", &AIController::attackDistance)
        .field("attackDamage", &AIController::attackDamage)
        .field("attackInterval", &AIController::attackInterval)
        .field("rotationSpeed", &AIController::rotationSpeed)
        .field("animator", &AIController::animator)
        .field("onDetectTarget", &AIController::onDetectTarget)
        .field("onLoseTarget", &AIController::onLoseTarget);
}

}  // namespace sky
