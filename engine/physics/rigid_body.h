#pragma once
// A rigid body: its object is moved by the physics world.
//
// A dynamic body is simulated: gravity, forces, collisions; after every physics step its object
// takes the body's world position and rotation. Moving the object by code teleports the body
// before the next step (its velocity stays). A kinematic body follows its object instead: every
// step it sweeps to the object's pose and pushes dynamic bodies on its way; forces do not move it.
// The body's volume is made of the Collider components of its object and of its children that
// have no RigidBody of their own. Its centre of mass is the object's origin. Bodies never fall
// asleep.
#include "engine/core/object.h"
#include "engine/core/schema.h"

namespace sky {

class PhysicsWorld;

/// How addForce reads its vector.
enum class ForceMode {
    Force,          ///< newtons, acting over the next step
    Acceleration,   ///< metres per second², acting over the next step, whatever the mass
    Impulse,        ///< newton-seconds, at once
    VelocityChange  ///< metres per second, at once, whatever the mass
};

class RigidBody : public Component {
public:
    /// Kilograms; a value not above 0 is used as 0.001 with an error line.
    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    /// Linear velocity decays as exp(-drag * t).
    float drag = 0.0f;
    /// Angular velocity decays as exp(-angularDrag * t).
    float angularDrag = 0.05f;
    /// The body never turns.
    bool freezeRotation = false;

    /// Adds to what the next physics step applies; requests of several frames add up until that
    /// step consumes them. Kinematic bodies drop them.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// Metres per second, world space. A kinematic body's velocity is its motion over the last step.
    Vec3 velocity() const;
    void setVelocity(Vec3 velocity);
    /// Radians per second about the world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 radiansPerSecond);
    /// Switches gravity for this body; takes effect at once.
    void setUseGravity(bool on);
    /// Makes the body kinematic or dynamic; a body that turns dynamic starts at rest.
    void setKinematic(bool on);
    /// Moves the object to `worldPosition`: a kinematic body sweeps there in the next step,
    /// pushing dynamic bodies; a dynamic body is teleported.
    void movePosition(Vec3 worldPosition);

    void onEnable() override;
    void onDisable() override;
    static void describe(Schema<RigidBody>& s);

private:
    friend class PhysicsWorld;

    PhysicsWorld* world_ = nullptr;  // the world this body has joined, or null
    Vec3 pending_[4] = {};           // requested by addForce since the last step, per ForceMode
    Vec3 velocity_{0, 0, 0};         // while outside a world
    Vec3 angularVelocity_{0, 0, 0};  // while outside a world
};

}  // namespace sky
