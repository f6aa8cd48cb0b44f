#pragma once
// A laid-out city made into scene objects: one object per chunk of ground (the description's
// `chunk` size), each with a StaticMesh of every piece whose centre lies in it and a static
// BoxCollider per solid piece, and the boxes that block the view (trees' leaves) in a
// ViewBlockers. The chunk objects are root objects named after `root` ("City_Chunk_3_5"), placed
// at its pose, so the city sits in `root`'s space.
#include <cstddef>

#include "engine/core/object.h"
#include "kits/citygen/city_layout.h"

namespace sky {

struct CityObjectCounts {
    std::size_t chunks = 0;
    std::size_t colliders = 0;
    std::size_t triangles = 0;
};

CityObjectCounts buildCityObjects(const CityLayout& layout, SceneObject& root);

/// The chunk object that buildCityObjects made under `root` for what stands at `position` (in the
/// layout's space), or nullptr when there is none there.
SceneObject* cityChunkAt(const CityLayout& layout, const SceneObject& root, Vec3 position);

}  // namespace sky
