// Following the scene: the world takes in what code changed on the objects before every step, and their poses before a ray cast when something moved since.
#include "engine/physics/internal/world_state.h"

#include <algorithm>

namespace sky {

using namespace physics;

void PhysicsWorld::Impl::sync() {
    updateMovedBounds();  // a body the last step put to sleep keeps the bounds it has now
    noticeChanges();
    if (topologyDirty) place();
    for (auto& b : bodies) configure(*b, false);
    followScene();
}

void PhysicsWorld::Impl::syncPoses() {
    if (!topologyDirty && !sceneMoved()) return;
    if (topologyDirty) place();
    followScene();
    noteSynced();
}

void PhysicsWorld::Impl::noteSynced() {
    if (!Engine::exists()) return;
    syncedScene = &Engine::current().scene();
    syncedChanges = syncedScene->transformChanges();
}

bool PhysicsWorld::Impl::sceneMoved() const {
    return !Engine::exists() || &Engine::current().scene() != syncedScene ||
           syncedScene->transformChanges() != syncedChanges;
}

// Whether anything that placing colliders reads has changed since the last step: the fields of
// the colliders that told the world so, and, when an object's layer or scale changed anywhere (or
// the scene is another), every collider's and body's.
void PhysicsWorld::Impl::noticeChanges() {
    std::vector<ColliderRecord*> changed;
    changed.swap(changedColliders);
    for (ColliderRecord* r : changed) r->changeNoted = false;
    const bool reshaped = objectsReshaped();
    if (topologyDirty) return;
    if (!reshaped) {
        topologyDirty = std::any_of(changed.begin(), changed.end(),
                                    [&](const ColliderRecord* r) { return differsFromPlaced(*r); });
        return;
    }
    topologyDirty = std::any_of(colliders.begin(), colliders.end(),
                                [&](const std::unique_ptr<ColliderRecord>& r) { return differsFromPlaced(*r); }) ||
                    std::any_of(bodies.begin(), bodies.end(), [](const std::unique_ptr<BodyRecord>& b) {
                        return b->object->layer() != b->member.layer;
                    });
}

bool PhysicsWorld::Impl::differsFromPlaced(const ColliderRecord& r) const {
    const Collider& c = *r.collider;
    return c.isTrigger() != (r.role == Role::Trigger) || r.object->layer() != r.layer || !(keyOf(c) == r.key);
}

bool PhysicsWorld::Impl::objectsReshaped() {
    if (!Engine::exists()) return true;
    const Scene& scene = Engine::current().scene();
    const bool reshaped = &scene != shapedScene || scene.shapeChanges() != shapedChanges;
    shapedScene = &scene;
    shapedChanges = scene.shapeChanges();
    return reshaped;
}

void PhysicsWorld::Impl::follow(ColliderRecord& r) {
    if (r.watch.unchanged(*r.object)) return;
    r.watch.seen(*r.object);
    const Pose now = colliderPose(*r.collider);
    if (now == r.placed) return;
    r.placed = now;
    const bool solid = r.role == Role::Static;
    if (solid) wakeAround(*r.own);  // what rested on it
    r.own->setWorldTransform(now.bt());
    world.updateSingleAabb(r.own.get());
    if (solid) wakeAround(*r.own);  // what it moved into
}

void PhysicsWorld::Impl::wake(BodyRecord& b) {
    if (b.body->isStaticOrKinematicObject()) return;
    if (b.asleep()) --asleep;
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->setDeactivationTime(0);
    b.settled = false;
}

void PhysicsWorld::Impl::wakeAround(const btCollisionObject& o) {
    if (asleep <= 0 || o.getBroadphaseHandle() == nullptr) return;
    struct Waker : btBroadphaseAabbCallback {
        Impl& world;
        explicit Waker(Impl& w) : world(w) {}
        bool process(const btBroadphaseProxy* proxy) override {
            const Member& m = memberOf(proxy);
            if (dynamicBody(m) && m.body->asleep()) world.wake(*m.body);
            return true;
        }
    } waker(*this);
    const btBroadphaseProxy& bounds = *o.getBroadphaseHandle();
    broadphase.aabbTest(bounds.m_aabbMin, bounds.m_aabbMax, waker);
}

// The broad phase asks the pair filter only when a pair first appears; joining it again makes
// it ask anew.
void PhysicsWorld::Impl::readd(BodyRecord& b) {
    world.removeRigidBody(b.body.get());
    world.addRigidBody(b.body.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Impl::readd(ColliderRecord& r) {
    world.removeCollisionObject(r.own.get());
    world.addCollisionObject(r.own.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
}

// The ignore matrix changed for layers a and b: pairs on them are filtered again, and touching
// pairs that are now ignored are dropped without an end.
void PhysicsWorld::Impl::refilter(int layerA, int layerB) {
    auto affected = [&](int layer) { return layer == layerA || layer == layerB; };
    for (auto& b : bodies) {
        if (b->inWorld && affected(b->member.layer)) readd(*b);
        if (b->body) wake(*b);  // what a sleeper rests on may no longer hold it
    }
    for (auto& r : colliders)
        if (r->own && affected(r->member.layer)) readd(*r);
    std::erase_if(touching, [&](const TouchPair& p) { return layers.ignored(layerOf(*p.first), layerOf(*p.second)); });
}

// Objects moved by code: dynamic bodies and static colliders are teleported, kinematic bodies
// sweep there during the next step, triggers follow. Only the objects the scene says have moved
// are looked at; all of them after a scene change or when the scene dropped its list.
void PhysicsWorld::Impl::followScene() {
    struct Lead {
        btDbvtBroadphase& broadphase;
        explicit Lead(btDbvtBroadphase& b) : broadphase(b) { broadphase.setVelocityPrediction(kBoundsLead); }
        ~Lead() { broadphase.setVelocityPrediction(0); }
        Lead(const Lead&) = delete;
        Lead& operator=(const Lead&) = delete;
    } lead(broadphase);
    Scene* scene = Engine::exists() ? &Engine::current().scene() : nullptr;
    const bool listed = scene != nullptr && scene->takeMoved(moved);
    if (!listed || scene != followedScene) {
        followedScene = scene;
        for (auto& b : bodies) followBody(*b);
        for (auto& b : bodies) followParts(*b);
        for (auto& r : colliders)
            if (r->own) follow(*r);
        return;
    }
    for (const SceneObject* o : moved) {
        const auto it = watchers.find(o);
        if (it == watchers.end()) continue;
        for (BodyRecord* b : it->second.bodies) {
            followBody(*b);
            followParts(*b);
        }
        for (BodyRecord* b : it->second.parts) followParts(*b);
        for (ColliderRecord* r : it->second.volumes) follow(*r);
    }
}

void PhysicsWorld::Impl::followBody(BodyRecord& b) {
    const SceneObject& o = *b.object;
    if (b.watch.unchanged(o)) return;
    b.watch.seen(o);
    const Pose now = objectPose(o);
    if (now == b.written) return;
    const btTransform t = now.bt();
    b.body->setWorldTransform(t);
    if (!b.applied.isKinematic) {
        b.body->setInterpolationWorldTransform(t);
        wake(b);
    }
    b.written = now;
    world.updateSingleAabb(b.body.get());
}

// The colliders of a body that sit on other objects than the body's own keep their places in it.
void PhysicsWorld::Impl::followParts(BodyRecord& b) {
    if (!b.childrenElsewhere) return;
    bool moved = false;
    for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderRecord& child = *b.children[i];
        if (child.object == b.object) continue;
        const btTransform local = childLocal(child, b);
        if (local == child.local) continue;
        child.local = local;
        b.compound->updateChildTransform(static_cast<int>(i), local, true);
        moved = true;
    }
    if (!moved) return;
    wake(b);
    world.updateSingleAabb(b.body.get());
}

void PhysicsWorld::Impl::watch(std::vector<BodyRecord*> Watchers::*list, SceneObject& o, BodyRecord& b) {
    (watchers[&o].*list).push_back(&b);
    o.watchMoves(true);
}

void PhysicsWorld::Impl::watch(SceneObject& o, ColliderRecord& r) {
    watchers[&o].volumes.push_back(&r);
    o.watchMoves(true);
}

template <class Record>
static bool dropFrom(std::vector<Record*>& list, Record& r) {
    return std::erase(list, &r) > 0;
}

void PhysicsWorld::Impl::unwatch(std::vector<BodyRecord*> Watchers::*list, SceneObject& o, BodyRecord& b) {
    const auto it = watchers.find(&o);
    if (it == watchers.end() || !dropFrom(it->second.*list, b)) return;
    o.watchMoves(false);
    if (it->second.empty()) watchers.erase(it);
}

void PhysicsWorld::Impl::unwatch(SceneObject& o, ColliderRecord& r) {
    const auto it = watchers.find(&o);
    if (it == watchers.end() || !dropFrom(it->second.volumes, r)) return;
    o.watchMoves(false);
    if (it->second.empty()) watchers.erase(it);
}

void PhysicsWorld::Impl::unwatchAll() {
    for (auto& [object, w] : watchers)
        for (size_t i = 0, n = w.bodies.size() + w.parts.size() + w.volumes.size(); i < n; ++i)
            const_cast<SceneObject*>(object)->watchMoves(false);
    watchers.clear();
}

}  // namespace sky
