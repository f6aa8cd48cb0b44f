#pragma once
// Static geometry merged ahead of time: triangles in the owning object's space, grouped by surface
// kind so that the renderer draws each group in one call. The city is built as a few of these per
// chunk of ground; the renderer culls a whole StaticMesh by its bounds and uploads it once per
// revision. Made by code (the city builder), never by scene files.
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/render/render_list.h"

namespace sky {

/// How the renderer shades a triangle. Surfaces are told apart by kind and vertex colour: a
/// facade's window rows, a road's asphalt grain and a lawn's mottling come from the renderer's
/// shader of the kind, from the world position and the normal.
enum class Surface : std::uint8_t { Plain, Facade, Road, Marking, Sidewalk, Grass, Water, Glass, Emissive };

struct StaticVertex {
    Vec3 position;  // metres, in the owning object's space
    Vec3 normal;    // unit length
    Color color;    // base colour; alpha 1 (static geometry is opaque)
};

/// An axis-aligned box in the owning object's space.
struct StaticBounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
};

class StaticMesh : public Component {
public:
    /// One surface kind's triangles: `indices` index `vertices`, three per triangle.
    struct Batch {
        Surface surface = Surface::Plain;
        std::vector<StaticVertex> vertices;
        std::vector<std::uint32_t> indices;
    };

    /// The batch of `surface`, added when missing.
    Batch& batch(Surface surface);
    const std::vector<Batch>& batches() const { return batches_; }

    /// Adds an axis-aligned box from `min` to `max` with all six faces (`withBottom` false leaves
    /// out the face that nobody sees from above ground).
    void addBox(Surface surface, Vec3 min, Vec3 max, Color color, bool withBottom = false);
    /// Adds a convex quad of corners a, b, c, d in order around it, in either direction: its
    /// triangles wind like the built-in meshes, cross(b - a, c - a) pointing along `normal`.
    void addQuad(Surface surface, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal, Color color);
    /// Adds a ready-made mesh: `indices` (three per triangle, winding as addQuad's) index
    /// `vertices`, both in the owning object's space.
    void addMesh(Surface surface, const std::vector<StaticVertex>& vertices, const std::vector<std::uint32_t>& indices);

    /// Box around every vertex added so far; all zero while empty.
    const StaticBounds& bounds() const { return bounds_; }
    /// Changes with every change, never to a value any StaticMesh had before, so that a renderer
    /// knows when to upload again (even a new mesh where an old one was).
    std::uint32_t revision() const { return revision_; }
    std::size_t triangleCount() const;

    void onEnable() override { RenderList<StaticMesh>::add(*this); }
    void onDisable() override { RenderList<StaticMesh>::remove(*this); }

private:
    void grow(Vec3 p);
    /// A new revision, after every change.
    void changed();

    std::vector<Batch> batches_;
    StaticBounds bounds_;
    bool empty_ = true;
    std::uint32_t revision_ = 0;
};

}  // namespace sky
