#pragma once
// What the physics module's own parts (the vehicle body) reach inside the world. Included only by
// engine/physics sources.
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace sky {

class Component;
class PhysicsWorld;
class RigidBody;

struct PhysicsInternals {
    /// The current engine's world, or nullptr.
    static PhysicsWorld* currentWorld();
    static btDiscreteDynamicsWorld& dynamicsWorld(PhysicsWorld& world);
    /// The body's Bullet body while it is in the world, else nullptr. Transient: may be replaced
    /// or freed when the body is disabled; ask again every step. Brings the broad phase up to
    /// the poses of the last step first, so that rays cast through the dynamics world see them.
    static btRigidBody* bodyOf(PhysicsWorld& world, const RigidBody& body);
};

}  // namespace sky
