#pragma once
// The physics module in one include: the world, bodies and colliders.
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
