#pragma once
// Whether the player could see a point of the city: the hero is within `heroDistance` of it, or
// it lies in the main camera's view (a little beyond its edges, as a car reaches past its centre)
// nearer than a car stays more than a speck. Cars the player left are tidied away only where he
// cannot see it happen.
#include "engine/math/math.h"

namespace sky {
class SceneObject;
}

namespace skyrook {

/// `hero` may be null (then only the camera looks); no main camera sees nothing.
bool playerCanSee(const sky::SceneObject* hero, float heroDistance, sky::Vec3 point);

}  // namespace skyrook
