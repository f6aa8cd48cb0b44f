#pragma once
// The physics world: rigid bodies, colliders, triggers, ray casts and the 2D contacts of UI boxes.
//
// Add it to the engine with `engine.addModule<PhysicsWorld>()`; it takes in the physics
// components that are already active. Without it, colliders and bodies take part in nothing.
//
// Each physics step (after every component's onPhysicsStep), in this order:
//   1. bodies and colliders follow the scene: objects moved by code are teleported, kinematic
//      bodies sweep to their objects' poses, changed sizes, flags and layers are taken in;
//   2. the forces requested since the last step are applied;
//   3. one simulation step of exactly `step` seconds;
//   4. every dynamic body's object takes the body's world position and rotation;
//   5. trigger hooks, from the overlaps after the step;
//   6. 2D contacts (box_collider_2d.h).
//
// Trigger hooks. A pair of colliders reports when at least one of them is a trigger, at least one
// has a RigidBody (dynamic or kinematic), they do not belong to the same body and their layers
// are not ignored. Overlap is exact (shapes interpenetrate or touch), not bounding boxes. In a step:
//   - onTriggerBegin(other) when the pair overlaps and did not in the step before;
//   - onTriggerStay(other) in EVERY step in which the pair overlaps, the begin step included
//     (right after the begins);
//   - onTriggerEnd(other) in the first step in which the pair no longer overlaps.
// All begins of a step come first, then all stays, then all ends. Pairs go in the order their
// colliders joined the world. Each call goes to every active component of both colliders'
// objects, the earlier-joined collider's object first, each with the other's collider, through
// Engine::guard. A pair one side of which leaves the world (disabled, hidden, destroyed) reports
// nothing more, not even an end; nor does a touching pair whose layers become ignored.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/math.h"

namespace sky {

class BoxCollider2D;
class Collider;
class RigidBody;

/// One ray hit. Transient: do not store the pointers beyond the current frame.
struct RayHit {
    SceneObject* object;
    Collider* collider;
    Vec3 point;
    /// Unit surface normal at the point.
    Vec3 normal;
    /// Metres from the ray's origin.
    float distance;
};

class PhysicsWorld : public Module {
public:
    static constexpr int layerCount = 32;
    /// Longest ray that is cast, metres; longer (or infinite) rays are cut to this.
    static constexpr float maxRayDistance = 1.0e6f;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The current engine's world; throws MissingReference when there is none.
    static PhysicsWorld& get();

    /// Metres per second², (0, -9.81, 0) unless set.
    Vec3 gravity() const;
    void setGravity(Vec3 gravity);

    /// Makes layers a and b (0..31) ignore each other, or stop ignoring; symmetric.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool layersIgnored(int a, int b) const;

    /// Nearest collider along the ray within maxDistance metres whose object's layer is in
    /// layerMask (bit n: layer n); triggers only with hitTriggers. A collider the ray starts
    /// inside is not hit. Sees the objects' current poses; changed sizes, flags and layers count
    /// from the next step.
    std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask = ~0u,
                                  bool hitTriggers = false);
    /// Every hit along the ray (one per collider), nearest first.
    std::vector<RayHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask = ~0u,
                                   bool hitTriggers = false);

    void onPhysicsStep(float step) override;
    void onSceneUnload(Scene& scene) override;

private:
    friend class BoxCollider2D;
    friend class Collider;
    friend class RigidBody;
    friend struct PhysicsInternals;

    /// The current engine's world, or nullptr when it has none.
    static PhysicsWorld* current();

    void join(Collider& c);
    void leave(Collider& c);
    /// `c`'s volume fields were written: looked at again before the next step.
    void colliderChanged(Collider& c);
    void join(RigidBody& b);
    void leave(RigidBody& b);
    void join(BoxCollider2D& box);
    void leave(BoxCollider2D& box);
    Vec3 velocityOf(const RigidBody& b) const;
    void setVelocityOf(RigidBody& b, Vec3 velocity);
    Vec3 angularVelocityOf(const RigidBody& b) const;
    void setAngularVelocityOf(RigidBody& b, Vec3 velocity);
    /// Takes in the body's fields (mass, gravity, kinematic, drag, rotation freeze) at once.
    void applySettings(RigidBody& b);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sky
