/*
 * Runs the physics step and answers the world's public calls on top of Bullet. Each joined
 * collider or body has a record in Impl, found by the component's address; joining only files the
 * record and marks the topology dirty, and sync() builds the Bullet objects at the next step.
 * Until a body has its Bullet body, its velocities live in the component's own fields. The 2D
 * boxes go their own way through Contacts2D and never reach Bullet. A component's world_ pointer
 * is set on joining and cleared on leaving, on scene unload and when the world ends.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/physics/box_collider_2d.h"
#include "engine/physics/internal/physics_internals.h"
#include "engine/physics/internal/world_state.h"

namespace sky {
namespace {

// Only the root's flag counts, so an object below a kept root stays whatever its own flag says.
bool keptTree(const SceneObject& o) {
    const SceneObject* root = &o;
    while (root->parent() != nullptr) root = root->parent();
    return root->keptAcrossScenes();
}

}  // namespace

using namespace physics;

// ---- the world's state ----------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&nearCallbackWithoutTriggers);
    // Bounds are refreshed for what is awake (every body) and by follow() for what code moved.
    world.setForceUpdateAllAabbs(false);
}

// Bullet's world holds plain pointers to these objects, and the records that own them are
// destroyed before it, being declared later in Impl. Whatever is still registered must therefore
// be taken out first.
PhysicsWorld::Impl::~Impl() {
    for (auto& b : bodies)
        if (b->inWorld) world.removeRigidBody(b->body.get());
    for (auto& c : colliders)
        if (c->own) world.removeCollisionObject(c->own.get());
}

void PhysicsWorld::Impl::applyForces() {
    for (auto& b : bodies) {
        RigidBody& c = *b->component;
        Vec3 pending[4];
        std::copy(std::begin(c.pending_), std::end(c.pending_), pending);
        // Cleared before the kinematic test, so requests made on a kinematic body are dropped
        // instead of being saved up until it turns dynamic.
        std::fill(std::begin(c.pending_), std::end(c.pending_), Vec3(0));
        if (b->applied.isKinematic) continue;
        btRigidBody& body = *b->body;
        const float mass = 1 / body.getInvMass();
        auto requested = [&](ForceMode m) { return pending[static_cast<int>(m)]; };
        // Turns the four modes into one force and one velocity change. With mass 2, an
        // acceleration of 3 becomes a force of 6 and an impulse of 4 a velocity change of 2.
        const Vec3 force = requested(ForceMode::Force) + requested(ForceMode::Acceleration) * mass;
        const Vec3 change = requested(ForceMode::Impulse) / mass + requested(ForceMode::VelocityChange);
        // Bullet does not move a sleeping body, so it is woken first. Requests that add up to zero
        // let it sleep on.
        if (force != Vec3(0) || change != Vec3(0)) wake(*b);
        if (force != Vec3(0)) body.applyCentralForce(toBt(force));
        if (change != Vec3(0)) body.setLinearVelocity(body.getLinearVelocity() + toBt(change));
    }
}

void PhysicsWorld::Impl::writeBack() {
    asleep = 0;
    for (auto& b : bodies) {
        if (b->applied.isKinematic) continue;
        if (b->asleep()) ++asleep;
        if (b->settled && b->asleep()) continue;  // woken by a touch: settled no more
        // A body that has just fallen asleep still passes here, so its object gets the final pose.
        b->settled = false;
        SceneObject& o = *b->object;
        const Pose p = poseOf(b->body->getWorldTransform());
        // The world knows where it put the body: its object need not be listed as moved.
        o.watchMoves(false);
        o.setPose(p.position, p.rotation);
        o.watchMoves(true);
        b->written = objectPose(o);  // as read back, so that rounding through a parent is no teleport
        // Must come after setPose, so that the version noted already includes this write.
        b->watch.seen(o);
    }
}

// ---- PhysicsWorld ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    if (!Engine::exists()) return;
    // Take in what is already active: the world may be added after the scene was made.
    for (const auto& c : Engine::current().scene().components()) {
        if (!c->active() || c->destroyed()) continue;
        if (auto* collider = dynamic_cast<Collider*>(c.get())) join(*collider);
        if (auto* body = dynamic_cast<RigidBody*>(c.get())) join(*body);
        if (auto* box = dynamic_cast<BoxCollider2D*>(c.get())) join(*box);
    }
}

PhysicsWorld::~PhysicsWorld() {
    impl_->unwatchAll();
    for (auto& r : impl_->colliders) r->collider->world_ = nullptr;
    for (auto& b : impl_->bodies) b->component->world_ = nullptr;
    for (BoxCollider2D* box : impl_->contacts2d.boxes()) box->world_ = nullptr;
}

PhysicsWorld& PhysicsWorld::get() {
    PhysicsWorld* world = current();
    if (world == nullptr) throw MissingReference("the engine has no PhysicsWorld");
    return *world;
}

PhysicsWorld* PhysicsWorld::current() { return Engine::current().module<PhysicsWorld>(); }

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(Vec3 gravity) {
    impl_->gravity = gravity;
    for (auto& b : impl_->bodies)
        if (b->body && b->applied.useGravity && !b->applied.isKinematic) {
            // Bullet keeps gravity per body, as an acceleration, so each body that uses it is
            // told. Waking matters because a sleeper would ignore the new value.
            b->body->setGravity(toBt(gravity));
            impl_->wake(*b);
        }
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    // Pairs Bullet already holds were filtered under the old matrix, so a real change has them
    // filtered again.
    if (impl_->layers.set(a, b, ignore)) impl_->refilter(a, b);
}

bool PhysicsWorld::layersIgnored(int a, int b) const { return impl_->layers.ignored(a, b); }

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask,
                                            bool hitTriggers) {
    auto hits = impl_->cast(origin, direction, maxDistance, layerMask, hitTriggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RayHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask,
                                             bool hitTriggers) {
    return impl_->cast(origin, direction, maxDistance, layerMask, hitTriggers, true);
}

void PhysicsWorld::onPhysicsStep(float step) {
    Impl& w = *impl_;
    w.sync();
    w.applyForces();
    // With 0 substeps Bullet advances once by the whole of `step`. A positive count would make it
    // save up time and run fixed slices, perhaps none in a given call.
    w.world.stepSimulation(step, 0, step);
    w.boundsBehind = true;
    w.writeBack();
    // Follows writeBack() so that the world's own pose writes don't count as scene movement, and
    // precedes the hooks so that whatever they move does.
    w.noteSynced();
    w.reportTriggers(w.overlapsAfterStep());
    w.contacts2d.report(w.layers);
}

// Components are gathered before anything is dropped, because dropAll() changes the lists walked
// here. The vectors hold components and not records, so world_ can still be cleared once the
// records are gone.
void PhysicsWorld::onSceneUnload(Scene& scene) {
    auto ofScene = [&](const Component& c) { return &c.object().scene() == &scene && !keptTree(c.object()); };
    std::vector<RigidBody*> bodies;
    for (auto& b : impl_->bodies)
        if (ofScene(*b->component)) bodies.push_back(b->component);
    std::vector<Collider*> colliders;
    for (auto& r : impl_->colliders)
        if (ofScene(*r->collider)) colliders.push_back(r->collider);
    impl_->dropAll(bodies, colliders);
    for (RigidBody* b : bodies) b->world_ = nullptr;
    for (Collider* c : colliders) c->world_ = nullptr;
    impl_->contacts2d.removeIf([&](BoxCollider2D& box) {
        if (!ofScene(box)) return false;
        box.world_ = nullptr;
        return true;
    });
}

void PhysicsWorld::join(Collider& c) {
    if (impl_->colliderIndex.contains(&c)) return;
    auto r = std::make_unique<ColliderRecord>();
    r->collider = &c;
    r->object = &c.object();
    // A collider that leaves and joins again gets a new serial, which lets joined() tell the new
    // membership from the old one at the same address.
    r->serial = impl_->nextSerial++;
    // The record lives on the heap, so this pointer stays good when the vector grows.
    impl_->colliderIndex[&c] = r.get();
    impl_->colliders.push_back(std::move(r));
    impl_->topologyDirty = true;
    c.world_ = this;
}

void PhysicsWorld::leave(Collider& c) {
    impl_->dropCollider(c);
    c.world_ = nullptr;
}

void PhysicsWorld::colliderChanged(Collider& c) {
    auto it = impl_->colliderIndex.find(&c);
    // However often the fields are written between steps, the collider is listed once.
    if (it == impl_->colliderIndex.end() || it->second->changeNoted) return;
    it->second->changeNoted = true;
    impl_->changedColliders.push_back(it->second);
}

void PhysicsWorld::join(RigidBody& b) {
    if (impl_->bodyIndex.contains(&b)) return;
    auto r = std::make_unique<BodyRecord>();
    r->component = &b;
    r->object = &b.object();
    impl_->bodyIndex[&b] = r.get();
    impl_->bodies.push_back(std::move(r));
    // Colliders that joined earlier may now belong to this body.
    impl_->topologyDirty = true;
    b.world_ = this;
}

void PhysicsWorld::leave(RigidBody& b) {
    impl_->dropBody(b);
    b.world_ = nullptr;
}

void PhysicsWorld::join(BoxCollider2D& box) {
    impl_->contacts2d.add(box);
    box.world_ = this;
}

void PhysicsWorld::leave(BoxCollider2D& box) {
    impl_->contacts2d.remove(box);
    box.world_ = nullptr;
}

Vec3 PhysicsWorld::velocityOf(const RigidBody& b) const {
    const BodyRecord* r = impl_->bodyFor(b);
    return r != nullptr && r->body ? toVec(r->body->getLinearVelocity()) : b.velocity_;
}

void PhysicsWorld::setVelocityOf(RigidBody& b, Vec3 velocity) {
    BodyRecord* r = impl_->bodyFor(b);
    if (r != nullptr && r->body) {
        // Wakes only on a real difference: writing zero to a body at rest every step lets it
        // sleep.
        if (toBt(velocity) != r->body->getLinearVelocity()) impl_->wake(*r);
        r->body->setLinearVelocity(toBt(velocity));
    } else
        b.velocity_ = velocity;
}

Vec3 PhysicsWorld::angularVelocityOf(const RigidBody& b) const {
    const BodyRecord* r = impl_->bodyFor(b);
    return r != nullptr && r->body ? toVec(r->body->getAngularVelocity()) : b.angularVelocity_;
}

void PhysicsWorld::setAngularVelocityOf(RigidBody& b, Vec3 velocity) {
    // While rotation is frozen the request is dropped, not kept for later.
    if (b.freezeRotation) return;
    BodyRecord* r = impl_->bodyFor(b);
    if (r != nullptr && r->body) {
        if (toBt(velocity) != r->body->getAngularVelocity()) impl_->wake(*r);
        r->body->setAngularVelocity(toBt(velocity));
    } else
        b.angularVelocity_ = velocity;
}

void PhysicsWorld::applySettings(RigidBody& b) {
    BodyRecord* r = impl_->bodyFor(b);
    if (r != nullptr && r->body) impl_->configure(*r, false);
}

// ---- for the module's own parts -------------------------------------------------------------

PhysicsWorld* PhysicsInternals::currentWorld() { return PhysicsWorld::current(); }

btDiscreteDynamicsWorld& PhysicsInternals::dynamicsWorld(PhysicsWorld& world) { return world.impl_->world; }

btRigidBody* PhysicsInternals::bodyOf(PhysicsWorld& world, const RigidBody& body) {
    world.impl_->updateMovedBounds();
    const BodyRecord* r = world.impl_->bodyFor(body);
    // A record can have a Bullet body that is not in the dynamics world at the moment; that counts
    // as none.
    return r != nullptr && r->inWorld ? r->body.get() : nullptr;
}

}  // namespace sky
