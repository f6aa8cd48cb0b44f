// What the world is asked: ray casts, and which trigger pairs overlap after a step.
#include "engine/physics/internal/world_state.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/physics/internal/hook_calls.h"

namespace sky {
namespace physics {

class RayCollector : public btCollisionWorld::RayResultCallback {
public:
    struct Found {
        ColliderRecord* collider;
        btScalar fraction;
        btVector3 normal;
    };

    RayCollector(unsigned layerMask, bool hitTriggers, bool all)
        : layerMask_(layerMask), hitTriggers_(hitTriggers), all_(all) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Member& m = memberOf(proxy);
        if (m.trigger && !hitTriggers_) return false;
        if (emptyBody(m)) return false;
        return (layerMask_ >> m.layer & 1u) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // A ray that starts inside a volume may report it at 0; such a volume is not hit (and
        // must not hide what lies beyond).
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        const int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* collider = colliderAt(memberOf(r.m_collisionObject), child);
        if (collider == nullptr) return m_closestHitFraction;
        const btVector3 normal = normalInWorldSpace
                                     ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        found.push_back({collider, r.m_hitFraction, normal});
        m_collisionObject = r.m_collisionObject;
        if (!all_) m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }

    std::vector<Found> found;

private:
    unsigned layerMask_;
    bool hitTriggers_;
    bool all_;
};

// The pair's exact contact at the objects' poses, as the step's narrow phase works it out, but
// also when neither side is awake: a sleeping body stays inside the trigger it sleeps in.
void touchTest(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btCollisionObjectWrapper aWrap(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
    const btCollisionObjectWrapper bWrap(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
    if (pair.m_algorithm == nullptr)
        pair.m_algorithm = dispatcher.findAlgorithm(&aWrap, &bWrap, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (pair.m_algorithm == nullptr) return;
    btManifoldResult result(&aWrap, &bWrap);
    pair.m_algorithm->processCollision(&aWrap, &bWrap, info, &result);
}

}  // namespace physics

using namespace physics;

// The step leaves the broad phase's bounds of the bodies it moved where they were before it;
// trigger overlaps and rays need them at the poses it produced.
void PhysicsWorld::Impl::updateMovedBounds() {
    if (!boundsBehind) return;
    boundsBehind = false;
    for (auto& b : bodies) {
        if (!b->inWorld || b->applied.isKinematic || (b->settled && b->asleep())) continue;
        world.updateSingleAabb(b->body.get());
        b->settled = b->asleep();
    }
}

// The exact overlaps of trigger pairs at the poses the step produced.
std::vector<TouchPair> PhysicsWorld::Impl::overlapsAfterStep() {
    // Every pair that reports has a trigger: without one there is nothing to look at.
    if (placedTriggers == 0) return {};
    updateMovedBounds();
    for (ColliderRecord* r : ridingTriggers) follow(*r);
    // Updating the bounds has added the new pairs. A full broad-phase pass is not wanted: the
    // pairs it would prune are stale ones, which show no contact below, and a second pass a
    // step would move every kinematic body to the broad phase's resting tree and back.

    std::vector<TouchPair> now;
    btManifoldArray manifolds;
    btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair& pair = pairs[i];
        const Member& m0 = memberOf(pair.m_pProxy0);
        const Member& m1 = memberOf(pair.m_pProxy1);
        if (!m0.trigger && !m1.trigger) continue;
        // Only the overlap at these poses counts: points kept from earlier steps are let go.
        if (pair.m_algorithm != nullptr) {
            manifolds.resize(0);
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int k = 0; k < manifolds.size(); ++k) manifolds[k]->clearManifold();
        }
        touchTest(pair, dispatcher, world.getDispatchInfo());
        if (pair.m_algorithm == nullptr) continue;
        manifolds.resize(0);
        pair.m_algorithm->getAllContactManifolds(manifolds);
        const auto* object0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        for (int k = 0; k < manifolds.size(); ++k) {
            const btPersistentManifold& manifold = *manifolds[k];
            const bool swapped = manifold.getBody0() != object0;
            for (int p = 0; p < manifold.getNumContacts(); ++p) {
                const btManifoldPoint& point = manifold.getContactPoint(p);
                if (point.getDistance() > 0) continue;
                ColliderRecord* a = colliderAt(m0, swapped ? point.m_index1 : point.m_index0);
                ColliderRecord* b = colliderAt(m1, swapped ? point.m_index0 : point.m_index1);
                if (a == nullptr || b == nullptr || a == b) continue;
                now.push_back(a->serial < b->serial ? TouchPair{a, b} : TouchPair{b, a});
            }
        }
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    return now;
}

void PhysicsWorld::Impl::reportTriggers(std::vector<TouchPair> now) {
    std::vector<TouchPair> began, ended;
    std::set_difference(now.begin(), now.end(), touching.begin(), touching.end(), std::back_inserter(began));
    std::set_difference(touching.begin(), touching.end(), now.begin(), now.end(), std::back_inserter(ended));
    touching = now;

    // The hooks may make colliders leave; an event names its colliders by pointer and join serial.
    struct Event {
        const char* hook;
        void (Component::*call)(Collider&);
        Collider* a;
        unsigned serialA;
        Collider* b;
        unsigned serialB;
    };
    std::vector<Event> events;
    auto add = [&](const std::vector<TouchPair>& pairs, const char* hook, void (Component::*call)(Collider&)) {
        for (const TouchPair& p : pairs)
            events.push_back({hook, call, p.first->collider, p.first->serial, p.second->collider, p.second->serial});
    };
    add(began, "onTriggerBegin", &Component::onTriggerBegin);
    add(now, "onTriggerStay", &Component::onTriggerStay);
    add(ended, "onTriggerEnd", &Component::onTriggerEnd);

    for (const Event& e : events) {
        auto bothJoined = [&] { return joined(e.a, e.serialA) && joined(e.b, e.serialB); };
        if (!bothJoined()) continue;
        callOnActiveComponents(e.a->object(), e.hook, bothJoined, [&](Component& c) { (c.*e.call)(*e.b); });
        if (!bothJoined()) continue;
        callOnActiveComponents(e.b->object(), e.hook, bothJoined, [&](Component& c) { (c.*e.call)(*e.a); });
    }
}

std::vector<RayHit> PhysicsWorld::Impl::cast(Vec3 origin, Vec3 direction, float maxDistance, unsigned mask,
                                             bool triggers, bool all) {
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !std::isfinite(length) || !(maxDistance > 0)) return {};
    const Vec3 dir = direction / length;
    const float distance = std::min(maxDistance, PhysicsWorld::maxRayDistance);
    syncPoses();
    updateMovedBounds();
    const btVector3 from = toBt(origin), to = toBt(origin + dir * distance);
    RayCollector collector(mask, triggers, all);
    world.rayTest(from, to, collector);
    std::sort(collector.found.begin(), collector.found.end(),
              [](const RayCollector::Found& a, const RayCollector::Found& b) { return a.fraction < b.fraction; });
    if (!all && collector.found.size() > 1) collector.found.resize(1);
    std::vector<RayHit> hits;
    for (const auto& f : collector.found) {
        Collider& c = *f.collider->collider;
        const float at = f.fraction * distance;
        hits.push_back({&c.object(), &c, origin + dir * at, glm::normalize(toVec(f.normal)), at});
    }
    return hits;
}

}  // namespace sky
