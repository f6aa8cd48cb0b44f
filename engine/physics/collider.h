#pragma once
// 3D collision volumes.
//
// A collider takes part in physics while it is active (enabled, on an object shown in the tree)
// and the engine has a PhysicsWorld. It moves with the nearest active RigidBody on its own object
// or an ancestor (see attachedRigidBody); without one it is static, and moving its object by code
// teleports it before the next physics step. Volumes scale with the object's lossyScale and sit at
// `center` in the object's local space.
//
// A trigger collider does not collide; it reports overlaps through the trigger hooks of
// Component (rules in physics_world.h). The solid colliders of one body form one compound shape
// and collide on the body object's layer; every other collider uses its own object's layer.
// Reparenting a collider under another body takes effect when a collider or body is next
// enabled or disabled.
#include "engine/core/object.h"
#include "engine/core/schema.h"

namespace sky {

class PhysicsWorld;
class RigidBody;

/// The kinds of volume; each is one class below.
enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
public:
    /// Reports overlaps through the trigger hooks instead of colliding.
    bool isTrigger = false;
    /// Centre of the volume in the object's local space, metres before scaling.
    Vec3 center{0, 0, 0};

    /// The nearest active RigidBody on this object or an ancestor, or nullptr (static collider).
    RigidBody* attachedRigidBody() const;
    /// Which of the classes below this collider is.
    ColliderShape shape() const { return shape_; }

    void onEnable() override;
    void onDisable() override;

protected:
    explicit Collider(ColliderShape shape) : shape_(shape) {}  // a collider is a box, a sphere or a capsule

    template <class C>
    static void describeCollider(Schema<C>& s) {
        s.template field<bool>("isTrigger", &Collider::isTrigger);
        s.template field<Vec3>("center", &Collider::center);
    }

private:
    friend class PhysicsWorld;
    ColliderShape shape_;
    PhysicsWorld* world_ = nullptr;  // the world this collider has joined, or null
};

/// An axis-aligned box in the object's space.
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    /// Edge lengths in metres before scaling.
    Vec3 size{1, 1, 1};
    static void describe(Schema<BoxCollider>& s);
};

/// A sphere; it scales with the largest of the object's scale axes.
class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    float radius = 0.5f;
    static void describe(Schema<SphereCollider>& s);
};

/// A capsule along the object's y axis; `height` is the full length, caps included. The radius
/// scales with the larger of the x and z scales, the height with the y scale.
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    float radius = 0.5f;
    float height = 2.0f;
    static void describe(Schema<CapsuleCollider>& s);
};

}  // namespace sky
