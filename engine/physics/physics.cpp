/*
 * Binds the concrete physics component classes to names in the registry; the Collider base is
 * absent because its constructor is protected.
 */
#include "engine/physics/physics.h"

#include "engine/physics/vehicle_body.h"

namespace sky {

void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<RigidBody>("RigidBody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<BoxCollider2D>("BoxCollider2D");
    registry.add<VehicleBody>("VehicleBody");
}

}  // namespace sky
