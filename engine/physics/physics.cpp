#include "engine/physics/physics.h"

namespace sky {

void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<RigidBody>("RigidBody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<BoxCollider2D>("BoxCollider2D");
}

}  // namespace sky
