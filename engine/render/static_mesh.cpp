/*
 * Gathers coloured geometry into one vertex and index list per surface kind. Boxes are made of
 * quads, and quads and ready-made meshes take the same path: pick the batch, append the vertices
 * while widening the bounds, append the indices shifted to fit, then take a new revision. Quads
 * share no vertices, so each face keeps its own flat normal.
 */
#include "engine/render/static_mesh.h"

#include <array>

namespace sky {

// The reference points into batches_: a later call that adds another surface may move the batches
// and leave it dangling.
StaticMesh::Batch& StaticMesh::batch(Surface surface) {
    for (Batch& b : batches_)
        if (b.surface == surface) return b;
    batches_.push_back(Batch{surface, {}, {}});
    return batches_.back();
}

void StaticMesh::grow(Vec3 p) {
    // The first point sets both corners; merging it with the initial zero box would pull the
    // origin into the bounds.
    if (empty_) {
        bounds_.min = bounds_.max = p;
        empty_ = false;
        return;
    }
    bounds_.min = glm::min(bounds_.min, p);
    bounds_.max = glm::max(bounds_.max, p);
}

void StaticMesh::addQuad(Surface surface, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal, Color color) {
    Batch& target = batch(surface);
    const auto first = static_cast<std::uint32_t>(target.vertices.size());
    for (Vec3 p : {a, b, c, d}) {
        target.vertices.push_back(StaticVertex{p, normal, color});
        grow(p);
    }
    static constexpr std::array<std::uint32_t, 6> kAsGiven{0, 1, 2, 0, 2, 3}, kTurned{0, 2, 1, 0, 3, 2};
    // Front face of a box from 0 to 1: b - a = (0, 1, 0), c - a = (1, 1, 0), cross product (0, 0,
    // -1), along the normal, so kAsGiven is used.
    const bool outward = glm::dot(glm::cross(b - a, c - a), normal) >= 0;
    for (std::uint32_t i : outward ? kAsGiven : kTurned) target.indices.push_back(first + i);
    changed();
}

void StaticMesh::addMesh(Surface surface, const std::vector<StaticVertex>& vertices, const std::vector<std::uint32_t>& indices) {
    Batch& target = batch(surface);
    const auto first = static_cast<std::uint32_t>(target.vertices.size());
    for (const StaticVertex& v : vertices) {
        target.vertices.push_back(v);
        grow(v.position);
    }
    // With 4 vertices already in the batch, index 2 becomes 6.
    for (std::uint32_t i : indices) target.indices.push_back(first + i);
    changed();
}

void StaticMesh::changed() {
    // Shared by all meshes, so a new mesh does not repeat an old one's number.
    static std::uint32_t lastRevision = 0;
    revision_ = ++lastRevision;
}

void StaticMesh::addBox(Surface surface, Vec3 lo, Vec3 hi, Color color, bool withBottom) {
    // Corners named by their x, y, z ends (l = low, h = high).
    const Vec3 lll{lo.x, lo.y, lo.z}, hll{hi.x, lo.y, lo.z}, lhl{lo.x, hi.y, lo.z}, hhl{hi.x, hi.y, lo.z};
    const Vec3 llh{lo.x, lo.y, hi.z}, hlh{hi.x, lo.y, hi.z}, lhh{lo.x, hi.y, hi.z}, hhh{hi.x, hi.y, hi.z};
    addQuad(surface, lll, lhl, hhl, hll, {0, 0, -1}, color);  // front (-z)
    addQuad(surface, hlh, hhh, lhh, llh, {0, 0, 1}, color);   // back (+z)
    addQuad(surface, llh, lhh, lhl, lll, {-1, 0, 0}, color);  // left (-x)
    addQuad(surface, hll, hhl, hhh, hlh, {1, 0, 0}, color);   // right (+x)
    addQuad(surface, lhl, lhh, hhh, hhl, {0, 1, 0}, color);   // top
    if (withBottom) addQuad(surface, lll, hll, hlh, llh, {0, -1, 0}, color);
}

std::size_t StaticMesh::triangleCount() const {
    std::size_t n = 0;
    for (const Batch& b : batches_) n += b.indices.size() / 3;
    return n;
}

}  // namespace sky
