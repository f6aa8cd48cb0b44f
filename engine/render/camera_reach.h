#pragma once
// How far a camera can go from a point it looks at before it would touch something: a solid
// collider or the leaves of a tree (view_blockers.h). Shared by the follow cameras of the kits.
#include <initializer_list>

#include "engine/math/math.h"

namespace sky {

class SceneObject;

/// Metres, at most `wanted`, that a camera can move from `from` along the unit `direction` and
/// stay `clearance` metres in front of the first solid collider on that line and clear of every
/// view blocker all round; colliders of the objects in `ignored` (and below them) do not count,
/// nor may be null entries.
float clearReach(Vec3 from, Vec3 direction, float wanted, float clearance, std::initializer_list<const SceneObject*> ignored);

}  // namespace sky
