#pragma once
// Where a camera can stand on its way out from a point it looks at before it would touch
// something: a solid collider or the leaves of a tree (view_blockers.h). Shared by the follow
// cameras of the kits.
#include <initializer_list>

#include "engine/math/math.h"

namespace sky {

class SceneObject;

/// The farthest place, at most `wanted` metres from `from` along the unit `direction`, that stays
/// `clearance` metres short of the first solid collider on that line and clear of every view
/// blocker all round. Where the line meets the collider's face at a slant, the place is moved off
/// the face along its normal until it is `clearance` metres from it (by less than `clearance`;
/// the camera looks the same way, so a view along the line is kept). Colliders of the objects in
/// `ignored` (and below them) do not count, nor may be null entries.
Vec3 clearViewPoint(Vec3 from, Vec3 direction, float wanted, float clearance,
                    std::initializer_list<const SceneObject*> ignored);

}  // namespace sky
