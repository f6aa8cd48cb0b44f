#include "engine/physics/collider.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace sky {

RigidBody* Collider::attachedRigidBody() const {
    for (const SceneObject* o = &object(); o != nullptr; o = o->parent())
        for (const auto& c : o->components())
            if (auto* body = dynamic_cast<RigidBody*>(c.get()); body != nullptr && body->active()) return body;
    return nullptr;
}

void Collider::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->join(*this);
}

void Collider::onDisable() {
    if (world_ != nullptr) world_->leave(*this);
}

void BoxCollider::describe(Schema<BoxCollider>& s) {
    describeCollider(s);
    s.field("size", &BoxCollider::size);
}

void SphereCollider::describe(Schema<SphereCollider>& s) {
    describeCollider(s);
    s.field("radius", &SphereCollider::radius);
}

void CapsuleCollider::describe(Schema<CapsuleCollider>& s) {
    describeCollider(s);
    s.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}

}  // namespace sky
