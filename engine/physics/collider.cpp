/*
 * Connects colliders to the physics world: enabling joins the current world, disabling leaves the
 * joined one, and each setter stores its value before notifying that world.
 */
#include "engine/physics/collider.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace sky {

// Searches upwards from the collider's own object. Inactive bodies are passed over, so a farther
// ancestor's body can be the result; on one object the first active body in component order wins.
RigidBody* Collider::attachedRigidBody() const {
    for (const SceneObject* o = &object(); o != nullptr; o = o->parent())
        for (const auto& c : o->components())
            if (auto* body = dynamic_cast<RigidBody*>(c.get()); body != nullptr && body->active()) return body;
    return nullptr;
}

void Collider::setTrigger(bool trigger) {
    isTrigger_ = trigger;
    fieldsChanged();
}

void Collider::setCenter(Vec3 center) {
    center_ = center;
    fieldsChanged();
}

void Collider::fieldsChanged() {
    // Outside a world the new value simply waits in its field.
    if (world_ != nullptr) world_->colliderChanged(*this);
}

void Collider::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::current()) world->join(*this);
}

void Collider::onDisable() {
    if (world_ != nullptr) world_->leave(*this);
}

void BoxCollider::setSize(Vec3 size) {
    size_ = size;
    fieldsChanged();
}

void BoxCollider::describe(Schema<BoxCollider>& s) {
    describeCollider(s);
    s.field("size", &BoxCollider::size_);
}

void SphereCollider::setRadius(float radius) {
    radius_ = radius;
    fieldsChanged();
}

void SphereCollider::describe(Schema<SphereCollider>& s) {
    describeCollider(s);
    s.field("radius", &SphereCollider::radius_);
}

void CapsuleCollider::setRadius(float radius) {
    radius_ = radius;
    fieldsChanged();
}

void CapsuleCollider::setHeight(float height) {
    // A height below twice the radius ends up as a sphere: with radius 0.5 and height 0.8,
    // makeShape() clamps the distance between cap centres to 0.
    height_ = height;
    fieldsChanged();
}

void CapsuleCollider::describe(Schema<CapsuleCollider>& s) {
    describeCollider(s);
    s.field("radius", &CapsuleCollider::radius_).field("height", &CapsuleCollider::height_);
}

}  // namespace sky
