#pragma once
// The physics world's own state: what stands for each collider and body in the physics library,
// and the world's parts (physics_world.cpp: the step and the public calls; scene_mirror.cpp:
// following the scene; body_building.cpp: shapes, bodies and their settings; world_queries.cpp:
// rays and trigger overlaps). Included only by engine/physics sources.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/internal/contacts_2d.h"
#include "engine/physics/internal/layer_matrix.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace sky {
namespace physics {

// Thinner volumes break Bullet's narrow phase; nothing in the city is that small.
constexpr float kMinExtent = 1e-4f;
// How far ahead of a volume that code moves (walkers, cars in traffic) its broad-phase bounds
// reach, in its half sizes, in the way it moves: most of its moves then fit in the bounds it has
// and look for no new pairs (the pairs are still tested shape against shape). The step's own
// moves keep tight bounds, which spare the narrow phase in a crowd of bodies.
constexpr float kBoundsLead = 2;
// A dynamic body slower than this (metres and radians per second) for two seconds, with all it
// touches, falls asleep: the step leaves it alone (no gravity, no wheel rays) until something
// touches it, code moves it or pushes it, or what it rests on goes.
constexpr float kRestSpeed = 0.02f;
constexpr float kRestTurn = 0.02f;
// Used for a dynamic body whose mass is not above 0.
constexpr float kFallbackMass = 1e-3f;

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

struct Pose {
    Vec3 position{0, 0, 0};
    Quat rotation = identityRotation();

    bool operator==(const Pose& o) const { return position == o.position && rotation == o.rotation; }
    btTransform bt() const {
        return btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), toBt(position));
    }
};

Pose poseOf(const btTransform& t);

inline Pose objectPose(const SceneObject& o) { return {o.position(), o.rotation()}; }

// The world pose of a collider's volume: its object's pose moved to the (scaled) centre.
inline Pose colliderPose(const Collider& c) { return {c.object().transformPoint(c.center()), c.object().rotation()}; }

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
ShapeKey keyOf(const Collider& c);
std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& k);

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
    bool leaving = false;      // being dropped (Impl::dropAll), off its lists in one sweep
};

struct Settings {
    float mass = 0;
    bool useGravity = false, isKinematic = false;
    float drag = 0, angularDrag = 0;
    bool freezeRotation = false;
    bool operator==(const Settings&) const = default;
};

inline Settings settingsOf(const RigidBody& b) {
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
    // Asleep, and the pose and the broad-phase bounds of the step that put it to sleep are taken
    // in: nothing to write back or to update while it sleeps on.
    bool settled = false;
    std::vector<SceneObject*> watchedParts;  // the objects of its colliders elsewhere, as watched
    bool leaving = false;                    // being dropped (Impl::dropAll)

    bool asleep() const { return body->getActivationState() == ISLAND_SLEEPING; }
};

inline const Member& memberOf(const btCollisionObject* o) { return *static_cast<const Member*>(o->getUserPointer()); }
inline const Member& memberOf(const btBroadphaseProxy* p) {
    return memberOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}


inline bool emptyBody(const Member& m) { return m.collider == nullptr && m.body->children.empty(); }
inline bool dynamicBody(const Member& m) { return m.collider == nullptr && !m.body->applied.isKinematic; }


// Whether two members may touch at all: the broad-phase filter of the world.
bool mayTouch(const Member& a, const Member& b, const LayerMatrix& layers);


struct PairFilter : btOverlapFilterCallback {
    explicit PairFilter(const LayerMatrix& l) : layers(l) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return mayTouch(memberOf(p0), memberOf(p1), layers);
    }
    const LayerMatrix& layers;
};


// The step's narrow phase: trigger pairs are left to the overlaps after the step.
void nearCallbackWithoutTriggers(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);


// The collider behind a member; `childIndex` picks the child of a body's compound.
ColliderRecord* colliderAt(const Member& m, int childIndex);
// A body whose one solid collider sits on the body's object at its origin needs no compound.
bool wearsItsColliderDirectly(const BodyRecord& b);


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
}  // namespace physics

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    physics::BodyRecord* bodyFor(const RigidBody& b) const {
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
    bool differsFromPlaced(const physics::ColliderRecord& r) const;
    bool objectsReshaped();
    void place();
    void unplace(physics::ColliderRecord& r, std::vector<std::unique_ptr<btCollisionShape>>& retired);
    void addStandalone(physics::ColliderRecord& r);
    void follow(physics::ColliderRecord& r);
    /// Wakes a sleeping dynamic body.
    void wake(physics::BodyRecord& b);
    /// Wakes the dynamic bodies whose bounds meet `o`'s (it moved, or it goes: what rested on it
    /// must fall).
    void wakeAround(const btCollisionObject& o);
    void createBody(physics::BodyRecord& b);
    void rebuildBody(physics::BodyRecord& b);
    void configure(physics::BodyRecord& b, bool shapeChanged);
    btVector3 inertiaOf(physics::BodyRecord& b, float mass) const;
    void followScene();
    void followBody(physics::BodyRecord& b);
    void followParts(physics::BodyRecord& b);

    // Which records follow each object the world watches (SceneObject::watchMoves): a body on
    // its own object, a body on the objects of its colliders elsewhere (its parts), a collider
    // with its own collision object on its object.
    struct Watchers {
        std::vector<physics::BodyRecord*> bodies, parts;
        std::vector<physics::ColliderRecord*> volumes;
        bool empty() const { return bodies.empty() && parts.empty() && volumes.empty(); }
    };
    void watch(std::vector<physics::BodyRecord*> Watchers::*list, SceneObject& o, physics::BodyRecord& b);
    void watch(SceneObject& o, physics::ColliderRecord& r);
    void unwatch(std::vector<physics::BodyRecord*> Watchers::*list, SceneObject& o, physics::BodyRecord& b);
    void unwatch(SceneObject& o, physics::ColliderRecord& r);
    /// Stops watching every object (the world ends).
    void unwatchAll();
    btTransform childLocal(const physics::ColliderRecord& r, const physics::BodyRecord& b) const;

    // The step.
    void applyForces();
    void writeBack();
    void updateMovedBounds();
    std::vector<physics::TouchPair> overlapsAfterStep();
    void reportTriggers(std::vector<physics::TouchPair> now);

    void readd(physics::BodyRecord& b);
    void readd(physics::ColliderRecord& r);
    void refilter(int layerA, int layerB);
    int layerOf(const physics::ColliderRecord& r) const {
        return r.role == physics::Role::Child ? r.owner->member.layer : r.member.layer;
    }

    void dropCollider(const Collider& c);
    void dropBody(RigidBody& c);
    /// Drops these bodies and colliders together (a scene's, when it unloads), in time linear in
    /// the world's size: one pass over each list, where dropping them one by one scans the lists
    /// once for each.
    void dropAll(const std::vector<RigidBody*>& goingBodies, const std::vector<Collider*>& goingColliders);

    std::vector<RayHit> cast(Vec3 origin, Vec3 direction, float maxDistance, unsigned mask, bool triggers, bool all);

    LayerMatrix layers;
    Vec3 gravity{0, -9.81f, 0};

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    physics::PairFilter filter{layers};
    btEmptyShape emptyShape;

    std::vector<std::unique_ptr<physics::ColliderRecord>> colliders;  // join order
    std::vector<std::unique_ptr<physics::BodyRecord>> bodies;         // join order
    std::unordered_map<const Collider*, physics::ColliderRecord*> colliderIndex;
    std::unordered_map<const RigidBody*, physics::BodyRecord*> bodyIndex;
    Contacts2D contacts2d;
    std::vector<physics::TouchPair> touching;  // sorted; the overlaps of the last step
    unsigned nextSerial = 1;
    bool topologyDirty = false;  // who belongs to which body, or some shape, must be worked out again
    int placedTriggers = 0;      // trigger colliders with their own collision object
    std::vector<physics::ColliderRecord*> ridingTriggers;
    int asleep = 0;  // bodies asleep as of the last step, less those woken or gone since (at least)  // triggers with their own object that move with a body
    bool boundsBehind = false;   // the dynamic bodies' bounds are those from before the last step
    // The scene and its transform change count as of the last time the world followed it.
    std::unordered_map<const SceneObject*, Watchers> watchers;
    const Scene* followedScene = nullptr;  // whose list of moved objects followScene took last
    std::vector<const SceneObject*> moved;  // that list
    const Scene* syncedScene = nullptr;
    unsigned long long syncedChanges = 0;
    // Colliders whose fields were written since the last step, and the scene and its count of
    // layer and scale changes as of the last step: what noticeChanges() looks at.
    std::vector<physics::ColliderRecord*> changedColliders;
    const Scene* shapedScene = nullptr;
    unsigned long long shapedChanges = 0;
};

}  // namespace sky
