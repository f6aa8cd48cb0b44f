#pragma once
// Moving characters: they stay upright and only their yaw follows where they go.
#include "engine/core/object.h"

namespace sky {

/// Game seconds that a timer built from summed frame times may fall short and still count as run
/// out (0.02 added 150 times is a hair under 3).
inline constexpr float kTimerSlack = 1e-4f;

/// Turns `character` about the world up axis towards the planar part of `direction`, by at most
/// `maxDegrees`; a direction without a planar part changes nothing.
void turnTowards(SceneObject& character, Vec3 direction, float maxDegrees);

/// `v` on the ground plane (y = 0).
inline Vec3 planar(Vec3 v) { return {v.x, 0, v.z}; }

}  // namespace sky
