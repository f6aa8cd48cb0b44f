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
//
// The volume's fields are written through setters so that the world hears of each change: before a
// step it looks again only at the colliders that changed (and at all of them after an object's
// layer or scale changed somewhere), not at every collider of the city.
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
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    /// Centre of the volume in the object's local space, metres before scaling.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 center);

    /// The nearest active RigidBody on this object or an ancestor, or nullptr (static collider).
    RigidBody* attachedRigidBody() const;
    /// Which of the classes below this collider is.
    ColliderShape shape() const { return shape_; }

    /// A described field was written as a scene file or a script writes it (the schema calls
    /// this): the world takes the volume in again before its next step, as after a setter.
    void fieldsChanged();

    void onEnable() override;
    void onDisable() override;

protected:
    explicit Collider(ColliderShape shape) : shape_(shape) {}  // a collider is a box, a sphere or a capsule

    template <class C>
    static void describeCollider(Schema<C>& s) {
        s.template field<bool>("isTrigger", &Collider::isTrigger_);
        s.template field<Vec3>("center", &Collider::center_);
    }

private:
    friend class PhysicsWorld;
    ColliderShape shape_;
    bool isTrigger_ = false;
    Vec3 center_{0, 0, 0};
    PhysicsWorld* world_ = nullptr;  // the world this collider has joined, or null
};

/// An axis-aligned box in the object's space.
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    /// Edge lengths in metres before scaling.
    Vec3 size() const { return size_; }
    void setSize(Vec3 size);
    static void describe(Schema<BoxCollider>& s);

private:
    Vec3 size_{1, 1, 1};
};

/// A sphere; it scales with the largest of the object's scale axes.
class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    float radius() const { return radius_; }
    void setRadius(float radius);
    static void describe(Schema<SphereCollider>& s);

private:
    float radius_ = 0.5f;
};

/// A capsule along the object's y axis; `height` is the full length, caps included. The radius
/// scales with the larger of the x and z scales, the height with the y scale.
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    static void describe(Schema<CapsuleCollider>& s);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
};

}  // namespace sky
