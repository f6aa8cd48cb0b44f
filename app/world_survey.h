#pragma once
// What the automatic player sees of the world's shape, judged with rays as a player's eye judges
// it: the height of the ground or roof at a point, the highest of it along a way, and whether a
// line of sight is clear. Bodies that move (people, cars) are not ground.
#include <optional>

#include "engine/math/math.h"

namespace sky {
class SceneObject;
}

namespace skyrook::survey {

/// Above the tallest building of the city: rays that measure the ground start here.
constexpr float kSky = 400;

/// The height of what a body would stand on at (x, z): ground, roof or prop; none off the world.
std::optional<float> surfaceAt(float x, float z);
/// The highest surface under the way from `from` to `to` (their heights play no part), in a band
/// `halfWidth` metres to each side of the straight line; the lowest float when there is none.
float highestAlong(sky::Vec3 from, sky::Vec3 to, float halfWidth);
/// True when the first thing on the line from `eye` to `target`'s position, past `viewer`'s own
/// parts, is `target` (or a part of it).
bool inSight(sky::Vec3 eye, const sky::SceneObject& target, const sky::SceneObject& viewer);

}  // namespace skyrook::survey
