/*
 * Keeps a body's requests and settings and routes them to the physics world it has joined.
 * Velocities go through the world while world_ is set and through the body's own fields otherwise,
 * so each getter and its setter must branch alike. Forces merely pile up here, and enabling or
 * disabling the component asks the world to join or leave.
 */
#include "engine/physics/rigid_body.h"

#include "engine/physics/physics_world.h"

namespace sky {

// The mode's value picks the slot, 0 for Force up to 3 for VelocityChange, so a further mode needs
// a longer pending_.
void RigidBody::addForce(Vec3 force, ForceMode mode) { pending_[static_cast<int>(mode)] += force; }

Vec3 RigidBody::velocity() const { return world_ != nullptr ? world_->velocityOf(*this) : velocity_; }

void RigidBody::setVelocity(Vec3 velocity) {
    if (world_ != nullptr)
        world_->setVelocityOf(*this, velocity);
    else
        velocity_ = velocity;
}

Vec3 RigidBody::angularVelocity() const {
    return world_ != nullptr ? world_->angularVelocityOf(*this) : angularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 radiansPerSecond) {
    if (world_ != nullptr)
        world_->setAngularVelocityOf(*this, radiansPerSecond);
    else
        angularVelocity_ = radiansPerSecond;
}

void RigidBody::setUseGravity(bool on) {
    useGravity = on;
    if (world_ != nullptr) world_->applySettings(*this);
}

void RigidBody::setKinematic(bool on) {
    isKinematic = on;
    if (world_ != nullptr) world_->applySettings(*this);
}

void RigidBody::movePosition(Vec3 worldPosition) { object().setPosition(worldPosition); }

void RigidBody::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::current()) world->join(*this);
}

void RigidBody::onDisable() {
    if (world_ != nullptr) world_->leave(*this);
}

void RigidBody::describe(Schema<RigidBody>& s) {
    s.field("mass", &RigidBody::mass)
        .field("useGravity", &RigidBody::useGravity)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag)
        .field("freezeRotation", &RigidBody::freezeRotation);
}

}  // namespace sky
