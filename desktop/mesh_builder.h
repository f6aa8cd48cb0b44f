#pragma once
// The built-in shapes as triangle lists, generated once at start-up. Sizes are those of
// MeshRenderer's unit shapes; every triangle winds so that (b - a) x (c - a) points out of the
// shape, along its vertices' normals.
#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/mesh_renderer.h"

namespace sky::desktop {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;  // unit length
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

/// The unit shape: a 1 m box, a sphere 1 m across, capsule and cylinder 2 m tall and 1 m across,
/// a 10 m square plane facing up (+y). All are centred on the origin.
MeshData buildMesh(MeshShape shape);

}  // namespace sky::desktop
