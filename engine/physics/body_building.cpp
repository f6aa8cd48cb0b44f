// Shapes, bodies and their settings: how each collider takes part in the world.
#include "engine/physics/internal/world_state.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/log.h"

namespace sky {
namespace physics {

Pose poseOf(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return {toVec(t.getOrigin()), Quat(q.w(), q.x(), q.y(), q.z())};
}

ShapeKey keyOf(const Collider& c) {
    ShapeKey k;
    k.kind = c.shape();
    k.center = c.center();
    k.scale = c.object().lossyScale();
    switch (k.kind) {
        case ColliderShape::Box: k.dims = static_cast<const BoxCollider&>(c).size(); break;
        case ColliderShape::Sphere: k.dims = {static_cast<const SphereCollider&>(c).radius(), 0, 0}; break;
        case ColliderShape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(c);
            k.dims = {capsule.radius(), capsule.height(), 0};
            break;
        }
    }
    return k;
}

std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& k) {
    const Vec3 s = glm::abs(k.scale);
    switch (k.kind) {
        case ColliderShape::Box: {
            const Vec3 half = glm::max(glm::abs(k.dims) * s * 0.5f, Vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(toBt(half));
            // Bullet keeps the margin inside the box: a box thinner than the margin needs a smaller one.
            box->setMargin(std::min<btScalar>(box->getMargin(), std::min({half.x, half.y, half.z})));
            return box;
        }
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(
                std::max(std::abs(k.dims.x) * std::max({s.x, s.y, s.z}), kMinExtent));
        case ColliderShape::Capsule: {
            const float radius = std::max(std::abs(k.dims.x) * std::max(s.x, s.z), kMinExtent);
            const float height = std::abs(k.dims.y) * s.y;
            // Our height counts the caps; Bullet's is the distance between the cap centres.
            return std::make_unique<btCapsuleShape>(radius, std::max(height - 2 * radius, 0.0f));
        }
    }
    return nullptr;
}

// Whether two members may touch at all: the broad-phase filter of the world.
bool mayTouch(const Member& a, const Member& b, const LayerMatrix& layers) {
    if (a.body != nullptr && a.body == b.body) return false;
    if (emptyBody(a) || emptyBody(b)) return false;
    if (layers.ignored(a.layer, b.layer)) return false;
    if (a.trigger || b.trigger) return a.body != nullptr || b.body != nullptr;
    return dynamicBody(a) || dynamicBody(b);
}

// has nothing to do with them.
void nearCallbackWithoutTriggers(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info) {
    if (memberOf(pair.m_pProxy0).trigger || memberOf(pair.m_pProxy1).trigger) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// The collider behind a member; `childIndex` picks the child of a body's compound.
ColliderRecord* colliderAt(const Member& m, int childIndex) {
    if (m.collider != nullptr) return m.collider;
    const auto& children = m.body->children;
    if (!m.body->compound) return children.size() == 1 ? children.front() : nullptr;
    return childIndex >= 0 && childIndex < static_cast<int>(children.size()) ? children[childIndex] : nullptr;
}

// A body whose one solid collider sits on the body's object at its origin needs no compound.
bool wearsItsColliderDirectly(const BodyRecord& b) {
    if (b.children.size() != 1) return false;
    const ColliderRecord& only = *b.children.front();
    return only.object == b.object && only.collider->center() == Vec3(0);
}

}  // namespace physics

using namespace physics;

// Works out, for every collider, the body it moves with and how it takes part, and rebuilds
// what changed. Old shapes live until the compounds that used them are rebuilt.
void PhysicsWorld::Impl::place() {
    topologyDirty = false;
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    for (auto& b : bodies)
        if (!b->body) createBody(*b);
    for (auto& rp : colliders) {
        ColliderRecord& r = *rp;
        const Collider& c = *r.collider;
        const RigidBody* attached = c.attachedRigidBody();
        BodyRecord* owner = attached != nullptr ? bodyFor(*attached) : nullptr;
        const Role role = c.isTrigger() ? Role::Trigger : owner != nullptr ? Role::Child : Role::Static;
        const ShapeKey key = keyOf(c);
        const int layer = c.object().layer();
        if (role == r.role && owner == r.owner && key == r.key && layer == r.layer) continue;
        unplace(r, retired);
        r.role = role;
        r.owner = owner;
        r.key = key;
        r.layer = layer;
        r.shape = makeShape(key);
        if (role == Role::Child) {
            owner->children.push_back(&r);
            owner->shapeDirty = true;
        } else {
            addStandalone(r);
        }
    }
    for (auto& b : bodies)
        if (b->shapeDirty || b->component->object().layer() != b->member.layer) rebuildBody(*b);
}

void PhysicsWorld::Impl::unplace(ColliderRecord& r, std::vector<std::unique_ptr<btCollisionShape>>& retired) {
    if (r.own) {
        unwatch(*r.object, r);
        if (r.role == Role::Static) wakeAround(*r.own);
        world.removeCollisionObject(r.own.get());
        r.own.reset();
        if (r.role == Role::Trigger) --placedTriggers;
        // Those being dropped together are swept off the list at once (dropAll).
        if (r.role == Role::Trigger && r.owner != nullptr && !r.leaving && !r.owner->leaving) std::erase(ridingTriggers, &r);
    }
    if (r.role == Role::Child) {
        if (!r.leaving && !r.owner->leaving) std::erase(r.owner->children, &r);
        r.owner->shapeDirty = true;
    }
    if (r.shape) retired.push_back(std::move(r.shape));
    r.role = Role::Unplaced;
    r.owner = nullptr;
}

void PhysicsWorld::Impl::addStandalone(ColliderRecord& r) {
    r.own = std::make_unique<btCollisionObject>();
    r.own->setCollisionShape(r.shape.get());
    int flags = r.owner != nullptr ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (r.role == Role::Trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        ++placedTriggers;
        if (r.owner != nullptr) ridingTriggers.push_back(&r);
    }
    r.own->setCollisionFlags(flags);
    // A collider of no body stands still until code moves it, and follow() refreshes its bounds
    // then: asleep, the step leaves its bounds alone, so the broad phase can keep the city's
    // thousands of walls in its set of fixed objects instead of re-sorting them every step. A body
    // touching it is awake, which is all a contact needs; trigger overlaps are worked out whoever
    // sleeps.
    r.own->setActivationState(r.owner == nullptr ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    r.member = {&r, r.owner, r.role == Role::Trigger, r.layer};
    r.own->setUserPointer(&r.member);
    r.placed = colliderPose(*r.collider);
    r.watch.seen(*r.object);
    r.own->setWorldTransform(r.placed.bt());
    watch(*r.object, r);
    world.addCollisionObject(r.own.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Impl::createBody(BodyRecord& b) {
    RigidBody& c = *b.component;
    b.written = objectPose(c.object());
    b.watch.seen(c.object());
    watch(&Watchers::bodies, *b.object, b);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &emptyShape);
    info.m_startWorldTransform = b.written.bt();
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);  // gravity is set per body
    b.body->setActivationState(DISABLE_DEACTIVATION);
    b.body->setLinearVelocity(toBt(c.velocity_));
    b.body->setAngularVelocity(toBt(c.angularVelocity_));
    b.member = {nullptr, &b, false, c.object().layer()};
    b.body->setUserPointer(&b.member);
    b.shapeDirty = true;
}

void PhysicsWorld::Impl::rebuildBody(BodyRecord& b) {
    b.shapeDirty = false;
    if (b.inWorld) {
        world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    b.compound.reset();
    b.childrenElsewhere = false;
    for (SceneObject* part : b.watchedParts) unwatch(&Watchers::parts, *part, b);
    b.watchedParts.clear();
    if (b.children.empty()) {
        b.body->setCollisionShape(&emptyShape);
    } else if (wearsItsColliderDirectly(b)) {
        ColliderRecord& only = *b.children.front();
        only.local.setIdentity();
        b.body->setCollisionShape(only.shape.get());
    } else {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
        for (ColliderRecord* child : b.children) {
            child->local = childLocal(*child, b);
            b.compound->addChildShape(child->local, child->shape.get());
        }
        for (ColliderRecord* child : b.children) {
            if (child->object == b.object) continue;
            b.childrenElsewhere = true;
            watch(&Watchers::parts, *child->object, b);
            b.watchedParts.push_back(child->object);
        }
        b.body->setCollisionShape(b.compound.get());
    }
    b.member.layer = b.component->object().layer();
    configure(b, true);
    world.addRigidBody(b.body.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
}

btTransform PhysicsWorld::Impl::childLocal(const ColliderRecord& r, const BodyRecord& b) const {
    const Collider& c = *r.collider;
    const SceneObject& bodyObject = b.component->object();
    if (&c.object() == &bodyObject) {
        btTransform local;
        local.setIdentity();
        local.setOrigin(toBt(c.center() * bodyObject.lossyScale()));
        return local;
    }
    const Pose body = objectPose(bodyObject);
    const Pose volume = colliderPose(c);
    const Quat toBody = glm::inverse(body.rotation);
    return Pose{toBody * (volume.position - body.position), toBody * volume.rotation}.bt();
}

// The body's inertia. One that wears its collider's shape directly gets what a compound of that
// one shape would give it (the box around the shape), so that it turns as it always has.
btVector3 PhysicsWorld::Impl::inertiaOf(BodyRecord& b, float mass) const {
    btVector3 inertia(0, 0, 0);
    if (b.compound) {
        b.compound->calculateLocalInertia(mass, inertia);
    } else if (!b.children.empty()) {
        btCompoundShape single(false, 1);
        btTransform origin;
        origin.setIdentity();
        single.addChildShape(origin, b.children.front()->shape.get());
        single.calculateLocalInertia(mass, inertia);
    }
    return inertia;
}

// Takes in the body's fields; `shapeChanged` forces it (mass properties follow the shape).
void PhysicsWorld::Impl::configure(BodyRecord& b, bool shapeChanged) {
    const Settings want = settingsOf(*b.component);
    if (!shapeChanged && b.configured && want == b.applied) return;
    const bool firstTime = !b.configured;
    const bool kinematicChanged = firstTime || want.isKinematic != b.applied.isKinematic;
    if (!(want.mass > 0) && (firstTime || want.mass != b.applied.mass) && !want.isKinematic)
        Log::error(b.component->object().path() + " RigidBody: mass " + (std::ostringstream() << want.mass).str() +
                   " is not above 0; the body uses 0.001");

    btRigidBody& body = *b.body;
    const int flags =
        body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (want.isKinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (kinematicChanged) body.setInterpolationWorldTransform(body.getWorldTransform());
    } else {
        const float mass = want.mass > 0 ? want.mass : kFallbackMass;
        body.setMassProps(mass, inertiaOf(b, mass));
        body.setCollisionFlags(flags);
    }
    if (kinematicChanged && !firstTime) {
        // A kinematic body moves by its object alone; one that turns dynamic starts at rest.
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
    body.updateInertiaTensor();
    body.setGravity(want.useGravity && !want.isKinematic ? toBt(gravity) : btVector3(0, 0, 0));
    body.setDamping(1 - std::exp(-std::max(want.drag, 0.0f)), 1 - std::exp(-std::max(want.angularDrag, 0.0f)));
    body.setAngularFactor(want.freezeRotation ? 0 : 1);
    if (want.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
    // Kinematic bodies never sleep: one that moves wakes the sleepers it meets. A dynamic body
    // whose settings changed is awake.
    if (want.isKinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setSleepingThresholds(kRestSpeed, kRestTurn);
        wake(b);
    }
    b.applied = want;
    b.configured = true;
    if (b.inWorld && kinematicChanged && !firstTime) readd(b);  // which pairs may touch depends on it
}

void PhysicsWorld::Impl::dropCollider(const Collider& c) {
    auto it = colliderIndex.find(&c);
    if (it == colliderIndex.end()) return;
    ColliderRecord& r = *it->second;
    if (r.changeNoted) std::erase(changedColliders, &r);
    std::erase_if(touching, [&](const TouchPair& p) { return p.involves(&r); });
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    BodyRecord* owner = r.role == Role::Child ? r.owner : nullptr;
    unplace(r, retired);
    if (owner != nullptr) rebuildBody(*owner);  // its compound must let go of the shape at once
    colliderIndex.erase(it);
    std::erase_if(colliders, [&](const std::unique_ptr<ColliderRecord>& p) { return p.get() == &r; });
}

// Its colliders stay and are placed again at the next sync (static, or on another body).
void PhysicsWorld::Impl::dropBody(RigidBody& c) { dropAll({&c}, {}); }

void PhysicsWorld::Impl::dropAll(const std::vector<RigidBody*>& goingBodies, const std::vector<Collider*>& goingColliders) {
    // First, so that the shapes outlive every body and compound that held them.
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    for (RigidBody* c : goingBodies) {
        auto it = bodyIndex.find(c);
        if (it == bodyIndex.end()) continue;
        BodyRecord& b = *it->second;
        b.leaving = true;
        if (b.body) {
            c->velocity_ = toVec(b.body->getLinearVelocity());
            c->angularVelocity_ = toVec(b.body->getAngularVelocity());
        }
        std::fill(std::begin(c->pending_), std::end(c->pending_), Vec3(0));
        if (b.body) unwatch(&Watchers::bodies, *b.object, b);
        for (SceneObject* part : b.watchedParts) unwatch(&Watchers::parts, *part, b);
        if (b.inWorld) {
            wakeAround(*b.body);
            if (b.asleep()) --asleep;
            world.removeRigidBody(b.body.get());
        }
        bodyIndex.erase(it);
    }
    for (Collider* c : goingColliders)
        if (auto it = colliderIndex.find(c); it != colliderIndex.end()) it->second->leaving = true;

    // The lists that name records, swept once each.
    auto goes = [](const ColliderRecord* r) { return r->leaving || (r->owner != nullptr && r->owner->leaving); };
    std::erase_if(ridingTriggers, goes);
    std::erase_if(changedColliders, [](const ColliderRecord* r) { return r->leaving; });
    std::erase_if(touching, [](const TouchPair& p) { return p.first->leaving || p.second->leaving; });
    // A body that stays lets go of its leaving children's shapes at once, rebuilt once.
    std::vector<BodyRecord*> rebuilt;
    for (auto& r : colliders)
        if (r->leaving && r->role == Role::Child && !r->owner->leaving) rebuilt.push_back(r->owner);
    std::sort(rebuilt.begin(), rebuilt.end());
    rebuilt.erase(std::unique(rebuilt.begin(), rebuilt.end()), rebuilt.end());
    for (BodyRecord* b : rebuilt)
        std::erase_if(b->children, [](const ColliderRecord* r) { return r->leaving; });
    // A leaving body's colliders that stay are placed again at the next sync (static, or on
    // another body).
    for (auto& r : colliders)
        if (r->leaving || (r->owner != nullptr && r->owner->leaving)) unplace(*r, retired);
    for (BodyRecord* b : rebuilt) rebuildBody(*b);
    for (Collider* c : goingColliders) colliderIndex.erase(c);
    std::erase_if(colliders, [](const std::unique_ptr<ColliderRecord>& r) { return r->leaving; });
    std::erase_if(bodies, [](const std::unique_ptr<BodyRecord>& b) { return b->leaving; });
    topologyDirty = true;
}

}  // namespace sky
