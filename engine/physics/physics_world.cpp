#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/contacts_2d.h"
#include "engine/physics/internal/hook_calls.h"
#include "engine/physics/internal/layer_matrix.h"
#include "engine/physics/internal/physics_internals.h"
#include "engine/physics/rigid_body.h"

namespace sky {
namespace {

// Thinner volumes break Bullet's narrow phase; nothing in the city is that small.
constexpr float kMinExtent = 1e-4f;
// Used for a dynamic body whose mass is not above 0.
constexpr float kFallbackMass = 1e-3f;

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

struct Pose {
    Vec3 position{0, 0, 0};
    Quat rotation = identityRotation();

    bool operator==(const Pose& o) const { return position == o.position && rotation == o.rotation; }
    btTransform bt() const {
        return btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), toBt(position));
    }
};

Pose poseOf(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return {toVec(t.getOrigin()), Quat(q.w(), q.x(), q.y(), q.z())};
}

Pose objectPose(const SceneObject& o) { return {o.position(), o.rotation()}; }

// The world pose of a collider's volume: its object's pose moved to the (scaled) centre.
Pose colliderPose(const Collider& c) { return {c.object().transformPoint(c.center()), c.object().rotation()}; }

// Notices cheaply that an object has not moved since its pose was last read: its world version
// changes with every change of its own or an ancestor's transform after such a read.
struct MoveWatch {
    unsigned version = 0;
    bool valid = false;
    bool unchanged(const SceneObject& o) const { return valid && o.worldVersion() == version; }
    void seen(const SceneObject& o) {
        valid = true;
        version = o.worldVersion();
    }
};

// Everything a collider's Bullet shape is built from; a change means a new shape.
struct ShapeKey {
    ColliderShape kind = ColliderShape::Box;
    Vec3 dims{0, 0, 0};  // box: size; sphere: (radius, 0, 0); capsule: (radius, height, 0)
    Vec3 center{0, 0, 0};
    Vec3 scale{1, 1, 1};  // the object's lossyScale

    bool operator==(const ShapeKey& o) const {
        return kind == o.kind && dims == o.dims && center == o.center && scale == o.scale;
    }
};

// Checked for each changed collider before a step: the kind says which class it is, no cast asks.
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

struct BodyRecord;
struct ColliderRecord;

// What a Bullet collision object stands for; its user pointer.
struct Member {
    ColliderRecord* collider = nullptr;  // a collider's own object (static or trigger); null for a body
    BodyRecord* body = nullptr;          // the body itself, or the body a trigger moves with; may be null
    bool trigger = false;
    int layer = 0;
};

// How a joined collider takes part.
enum class Role {
    Unplaced,  // joined, placed at the next sync
    Static,    // own collision object, no body
    Trigger,   // own collision object; follows its body, if any
    Child      // a child shape of its body's compound
};

struct ColliderRecord {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;  // the collider's object
    unsigned serial = 0;            // join order; orders the trigger reports
    Role role = Role::Unplaced;
    BodyRecord* owner = nullptr;  // the body it moves with (Trigger, Child), or null
    ShapeKey key;
    int layer = 0;  // its object's layer when placed
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> own;  // Static and Trigger: its collision object
    Member member;
    Pose placed;        // Static and Trigger: the pose last given to `object`
    MoveWatch watch;    // Static and Trigger: its object as of `placed`
    btTransform local;  // Child: its place in the body's compound
    bool changeNoted = false;  // on the world's list of colliders to look at again
};

struct Settings {
    float mass = 0;
    bool useGravity = false, isKinematic = false;
    float drag = 0, angularDrag = 0;
    bool freezeRotation = false;
    bool operator==(const Settings&) const = default;
};

Settings settingsOf(const RigidBody& b) {
    return {b.mass, b.useGravity, b.isKinematic, b.drag, b.angularDrag, b.freezeRotation};
}

struct BodyRecord {
    RigidBody* component = nullptr;
    SceneObject* object = nullptr;              // the body's object
    std::unique_ptr<btRigidBody> body;          // made at the first sync after joining
    // Null while the body has no solid collider, and when its one solid collider sits at its
    // origin: the body then uses that collider's shape itself.
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRecord*> children;  // by compound child index
    bool childrenElsewhere = false;             // some child lies on another object than the body
    Member member;
    Settings applied;
    bool configured = false;  // `applied` has been applied once
    bool shapeDirty = true;
    bool inWorld = false;
    Pose written;     // the object's pose as the world last saw or wrote it
    MoveWatch watch;  // its object as of `written`
};

const Member& memberOf(const btCollisionObject* o) { return *static_cast<const Member*>(o->getUserPointer()); }
const Member& memberOf(const btBroadphaseProxy* p) {
    return memberOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

bool emptyBody(const Member& m) { return m.collider == nullptr && m.body->children.empty(); }
bool dynamicBody(const Member& m) { return m.collider == nullptr && !m.body->applied.isKinematic; }

// Whether two members may touch at all: the broad-phase filter of the world.
bool mayTouch(const Member& a, const Member& b, const LayerMatrix& layers) {
    if (a.body != nullptr && a.body == b.body) return false;
    if (emptyBody(a) || emptyBody(b)) return false;
    if (layers.ignored(a.layer, b.layer)) return false;
    if (a.trigger || b.trigger) return a.body != nullptr || b.body != nullptr;
    return dynamicBody(a) || dynamicBody(b);
}

struct PairFilter : btOverlapFilterCallback {
    explicit PairFilter(const LayerMatrix& l) : layers(l) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return mayTouch(memberOf(p0), memberOf(p1), layers);
    }
    const LayerMatrix& layers;
};

// Trigger pairs are refreshed after the step, from the poses the step produced; the step itself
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

// Two overlapping colliders, the earlier joined first.
struct TouchPair {
    ColliderRecord* first;
    ColliderRecord* second;
    bool operator<(const TouchPair& o) const {
        return first->serial != o.first->serial ? first->serial < o.first->serial : second->serial < o.second->serial;
    }
    bool operator==(const TouchPair& o) const { return first == o.first && second == o.second; }
    bool involves(const ColliderRecord* r) const { return first == r || second == r; }
};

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

bool keptTree(const SceneObject& o) {
    const SceneObject* root = &o;
    while (root->parent() != nullptr) root = root->parent();
    return root->keptAcrossScenes();
}

}  // namespace

// ---- the world's state ----------------------------------------------------------------------

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    BodyRecord* bodyFor(const RigidBody& b) const {
        auto it = bodyIndex.find(&b);
        return it == bodyIndex.end() ? nullptr : it->second;
    }
    bool joined(const Collider* c, unsigned serial) const {
        auto it = colliderIndex.find(c);
        return it != colliderIndex.end() && it->second->serial == serial;
    }

    // Following the scene: everything before a step, membership and poses before a ray cast
    // when something has moved since.
    void sync();
    void syncPoses();
    void noteSynced();
    bool sceneMoved() const;
    void noticeChanges();
    bool differsFromPlaced(const ColliderRecord& r) const;
    bool objectsReshaped();
    void place();
    void unplace(ColliderRecord& r, std::vector<std::unique_ptr<btCollisionShape>>& retired);
    void addStandalone(ColliderRecord& r);
    void follow(ColliderRecord& r);
    void createBody(BodyRecord& b);
    void rebuildBody(BodyRecord& b);
    void configure(BodyRecord& b, bool shapeChanged);
    btVector3 inertiaOf(BodyRecord& b, float mass) const;
    void followScene();
    btTransform childLocal(const ColliderRecord& r, const BodyRecord& b) const;

    // The step.
    void applyForces();
    void writeBack();
    void updateMovedBounds();
    std::vector<TouchPair> overlapsAfterStep();
    void reportTriggers(std::vector<TouchPair> now);

    void readd(BodyRecord& b);
    void readd(ColliderRecord& r);
    void refilter(int layerA, int layerB);
    int layerOf(const ColliderRecord& r) const {
        return r.role == Role::Child ? r.owner->member.layer : r.member.layer;
    }

    void dropCollider(const Collider& c);
    void dropBody(RigidBody& c);

    std::vector<RayHit> cast(Vec3 origin, Vec3 direction, float maxDistance, unsigned mask, bool triggers, bool all);

    LayerMatrix layers;
    Vec3 gravity{0, -9.81f, 0};

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter{layers};
    btEmptyShape emptyShape;

    std::vector<std::unique_ptr<ColliderRecord>> colliders;  // join order
    std::vector<std::unique_ptr<BodyRecord>> bodies;         // join order
    std::unordered_map<const Collider*, ColliderRecord*> colliderIndex;
    std::unordered_map<const RigidBody*, BodyRecord*> bodyIndex;
    Contacts2D contacts2d;
    std::vector<TouchPair> touching;  // sorted; the overlaps of the last step
    unsigned nextSerial = 1;
    bool topologyDirty = false;  // who belongs to which body, or some shape, must be worked out again
    int placedTriggers = 0;      // trigger colliders with their own collision object
    bool boundsBehind = false;   // the dynamic bodies' bounds are those from before the last step
    // The scene and its transform change count as of the last time the world followed it.
    const Scene* syncedScene = nullptr;
    unsigned long long syncedChanges = 0;
    // Colliders whose fields were written since the last step, and the scene and its count of
    // layer and scale changes as of the last step: what noticeChanges() looks at.
    std::vector<ColliderRecord*> changedColliders;
    const Scene* shapedScene = nullptr;
    unsigned long long shapedChanges = 0;
};

PhysicsWorld::Impl::Impl() {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&nearCallbackWithoutTriggers);
    // Bounds are refreshed for what is awake (every body) and by follow() for what code moved.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& b : bodies)
        if (b->inWorld) world.removeRigidBody(b->body.get());
    for (auto& c : colliders)
        if (c->own) world.removeCollisionObject(c->own.get());
}

void PhysicsWorld::Impl::sync() {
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
        world.removeCollisionObject(r.own.get());
        r.own.reset();
        if (r.role == Role::Trigger) --placedTriggers;
    }
    if (r.role == Role::Child) {
        std::erase(r.owner->children, &r);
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
    }
    r.own->setCollisionFlags(flags);
    // A collider of no body stands still until code moves it, and follow() refreshes its bounds
    // then: asleep, the step leaves its bounds alone, so the broad phase can keep the city's
    // thousands of walls in its set of fixed objects instead of re-sorting them every step. A body
    // touching it is awake, which is all a contact needs.
    r.own->setActivationState(r.owner == nullptr ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    r.member = {&r, r.owner, r.role == Role::Trigger, r.layer};
    r.own->setUserPointer(&r.member);
    r.placed = colliderPose(*r.collider);
    r.watch.seen(*r.object);
    r.own->setWorldTransform(r.placed.bt());
    world.addCollisionObject(r.own.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Impl::follow(ColliderRecord& r) {
    if (r.watch.unchanged(*r.object)) return;
    r.watch.seen(*r.object);
    const Pose now = colliderPose(*r.collider);
    if (now == r.placed) return;
    r.placed = now;
    r.own->setWorldTransform(now.bt());
    world.updateSingleAabb(r.own.get());
}

void PhysicsWorld::Impl::createBody(BodyRecord& b) {
    RigidBody& c = *b.component;
    b.written = objectPose(c.object());
    b.watch.seen(c.object());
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
        b.childrenElsewhere = std::any_of(b.children.begin(), b.children.end(),
                                          [&](const ColliderRecord* child) { return child->object != b.object; });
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
    b.applied = want;
    b.configured = true;
    if (b.inWorld && kinematicChanged && !firstTime) readd(b);  // which pairs may touch depends on it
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
    for (auto& b : bodies)
        if (b->inWorld && affected(b->member.layer)) readd(*b);
    for (auto& r : colliders)
        if (r->own && affected(r->member.layer)) readd(*r);
    std::erase_if(touching, [&](const TouchPair& p) { return layers.ignored(layerOf(*p.first), layerOf(*p.second)); });
}

// Objects moved by code: dynamic bodies and static colliders are teleported, kinematic bodies
// sweep there during the next step, triggers follow.
void PhysicsWorld::Impl::followScene() {
    for (auto& b : bodies) {
        const SceneObject& o = *b->object;
        if (b->watch.unchanged(o)) continue;
        b->watch.seen(o);
        const Pose now = objectPose(o);
        if (now == b->written) continue;
        const btTransform t = now.bt();
        b->body->setWorldTransform(t);
        if (!b->applied.isKinematic) b->body->setInterpolationWorldTransform(t);
        b->written = now;
        world.updateSingleAabb(b->body.get());
    }
    for (auto& b : bodies) {
        if (!b->childrenElsewhere) continue;
        bool moved = false;
        for (size_t i = 0; i < b->children.size(); ++i) {
            ColliderRecord& child = *b->children[i];
            if (child.object == b->object) continue;
            const btTransform local = childLocal(child, *b);
            if (local == child.local) continue;
            child.local = local;
            b->compound->updateChildTransform(static_cast<int>(i), local, true);
            moved = true;
        }
        if (moved) world.updateSingleAabb(b->body.get());
    }
    for (auto& r : colliders)
        if (r->own) follow(*r);
}

// The step leaves the broad phase's bounds of the bodies it moved where they were before it;
// trigger overlaps and rays need them at the poses it produced.
void PhysicsWorld::Impl::updateMovedBounds() {
    if (!boundsBehind) return;
    boundsBehind = false;
    for (auto& b : bodies)
        if (b->inWorld && !b->applied.isKinematic) world.updateSingleAabb(b->body.get());
}

void PhysicsWorld::Impl::applyForces() {
    for (auto& b : bodies) {
        RigidBody& c = *b->component;
        Vec3 pending[4];
        std::copy(std::begin(c.pending_), std::end(c.pending_), pending);
        std::fill(std::begin(c.pending_), std::end(c.pending_), Vec3(0));
        if (b->applied.isKinematic) continue;
        btRigidBody& body = *b->body;
        const float mass = 1 / body.getInvMass();
        auto requested = [&](ForceMode m) { return pending[static_cast<int>(m)]; };
        const Vec3 force = requested(ForceMode::Force) + requested(ForceMode::Acceleration) * mass;
        const Vec3 change = requested(ForceMode::Impulse) / mass + requested(ForceMode::VelocityChange);
        if (force != Vec3(0)) body.applyCentralForce(toBt(force));
        if (change != Vec3(0)) body.setLinearVelocity(body.getLinearVelocity() + toBt(change));
    }
}

void PhysicsWorld::Impl::writeBack() {
    for (auto& b : bodies) {
        if (b->applied.isKinematic) continue;
        SceneObject& o = *b->object;
        const Pose p = poseOf(b->body->getWorldTransform());
        o.setPose(p.position, p.rotation);
        b->written = objectPose(o);  // as read back, so that rounding through a parent is no teleport
        b->watch.seen(o);
    }
}

// The exact overlaps of trigger pairs at the poses the step produced.
std::vector<TouchPair> PhysicsWorld::Impl::overlapsAfterStep() {
    // Every pair that reports has a trigger: without one there is nothing to look at.
    if (placedTriggers == 0) return {};
    updateMovedBounds();
    for (auto& r : colliders)
        if (r->role == Role::Trigger && r->owner != nullptr) follow(*r);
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
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, world.getDispatchInfo());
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

void PhysicsWorld::Impl::dropBody(RigidBody& c) {
    auto it = bodyIndex.find(&c);
    if (it == bodyIndex.end()) return;
    BodyRecord& b = *it->second;
    if (b.body) {
        c.velocity_ = toVec(b.body->getLinearVelocity());
        c.angularVelocity_ = toVec(b.body->getAngularVelocity());
    }
    std::fill(std::begin(c.pending_), std::end(c.pending_), Vec3(0));
    // Its colliders stay and are placed again at the next sync (static, or on another body).
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    for (auto& r : colliders)
        if (r->owner == &b) unplace(*r, retired);
    if (b.inWorld) world.removeRigidBody(b.body.get());
    bodyIndex.erase(it);
    std::erase_if(bodies, [&](const std::unique_ptr<BodyRecord>& p) { return p.get() == &b; });
    topologyDirty = true;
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
    for (auto& r : impl_->colliders) r->collider->world_ = nullptr;
    for (auto& b : impl_->bodies) b->component->world_ = nullptr;
    for (BoxCollider2D* box : impl_->contacts2d.boxes()) box->world_ = nullptr;
}

PhysicsWorld& PhysicsWorld::get() {
    PhysicsWorld* world = Engine::current().module<PhysicsWorld>();
    if (world == nullptr) throw MissingReference("the engine has no PhysicsWorld");
    return *world;
}

PhysicsWorld* PhysicsWorld::of(const Component& c) { return c.object().scene().engine().module<PhysicsWorld>(); }

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(Vec3 gravity) {
    impl_->gravity = gravity;
    for (auto& b : impl_->bodies)
        if (b->body && b->applied.useGravity && !b->applied.isKinematic) b->body->setGravity(toBt(gravity));
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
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
    w.world.stepSimulation(step, 0, step);
    w.boundsBehind = true;
    w.writeBack();
    w.noteSynced();
    w.reportTriggers(w.overlapsAfterStep());
    w.contacts2d.report(w.layers);
}

void PhysicsWorld::onSceneUnload(Scene& scene) {
    auto ofScene = [&](const Component& c) { return &c.object().scene() == &scene && !keptTree(c.object()); };
    // Bodies first, so that leaving colliders need not rebuild them.
    std::vector<RigidBody*> bodies;
    for (auto& b : impl_->bodies)
        if (ofScene(*b->component)) bodies.push_back(b->component);
    for (RigidBody* b : bodies) leave(*b);
    std::vector<Collider*> colliders;
    for (auto& r : impl_->colliders)
        if (ofScene(*r->collider)) colliders.push_back(r->collider);
    for (Collider* c : colliders) leave(*c);
    std::vector<BoxCollider2D*> boxes;
    for (BoxCollider2D* box : impl_->contacts2d.boxes())
        if (ofScene(*box)) boxes.push_back(box);
    for (BoxCollider2D* box : boxes) leave(*box);
}

void PhysicsWorld::join(Collider& c) {
    if (impl_->colliderIndex.contains(&c)) return;
    auto r = std::make_unique<ColliderRecord>();
    r->collider = &c;
    r->object = &c.object();
    r->serial = impl_->nextSerial++;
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
    if (r != nullptr && r->body)
        r->body->setLinearVelocity(toBt(velocity));
    else
        b.velocity_ = velocity;
}

Vec3 PhysicsWorld::angularVelocityOf(const RigidBody& b) const {
    const BodyRecord* r = impl_->bodyFor(b);
    return r != nullptr && r->body ? toVec(r->body->getAngularVelocity()) : b.angularVelocity_;
}

void PhysicsWorld::setAngularVelocityOf(RigidBody& b, Vec3 velocity) {
    if (b.freezeRotation) return;
    BodyRecord* r = impl_->bodyFor(b);
    if (r != nullptr && r->body)
        r->body->setAngularVelocity(toBt(velocity));
    else
        b.angularVelocity_ = velocity;
}

void PhysicsWorld::applySettings(RigidBody& b) {
    BodyRecord* r = impl_->bodyFor(b);
    if (r != nullptr && r->body) impl_->configure(*r, false);
}

// ---- for the module's own parts -------------------------------------------------------------

PhysicsWorld* PhysicsInternals::worldOf(const Component& c) { return PhysicsWorld::of(c); }

btDiscreteDynamicsWorld& PhysicsInternals::dynamicsWorld(PhysicsWorld& world) { return world.impl_->world; }

btRigidBody* PhysicsInternals::bodyOf(PhysicsWorld& world, const RigidBody& body) {
    world.impl_->updateMovedBounds();
    const BodyRecord* r = world.impl_->bodyFor(body);
    return r != nullptr && r->inWorld ? r->body.get() : nullptr;
}

}  // namespace sky
