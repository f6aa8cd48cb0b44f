#pragma once
// The physics module in one include: the world, bodies, colliders, and the registration of their
// component types for scene files.
#include "engine/core/schema.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace sky {

/// Registers "RigidBody", "BoxCollider", "SphereCollider", "CapsuleCollider", "BoxCollider2D"
/// and "VehicleBody".
void registerPhysicsComponents(ComponentRegistry& registry);

}  // namespace sky
