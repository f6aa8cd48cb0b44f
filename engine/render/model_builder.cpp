/*
 * Builds a model's mesh out of simple solids such as blocks, bars, tapers and extruded outlines.
 * Every shape ends in triangle(), which moves the corners by `place`, turns the winding to match
 * an outward hint and appends the vertices, so callers need not care about corner direction. The
 * block-like shapes share one numbering of eight corners, and cylinderX() goes through profile().
 * `place` and `bone` are read as each triangle is added, so changing them affects later shapes
 * only. finish() hands the mesh over and leaves the builder's mesh empty.
 */
#include "engine/render/model_builder.h"

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

constexpr float kPi = 3.14159265358979f;

float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Expects a, b, c counter-clockwise. The tests are strict, so a point on an edge or a corner
// counts as outside and does not stop an ear from being clipped.
bool inside(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross2(b - a, p - a) > 0 && cross2(c - b, p - b) > 0 && cross2(a - c, p - c) > 0;
}

// Ear clipping of a simple polygon given counter-clockwise: triangles as index triples.
std::vector<std::array<size_t, 3>> triangulate(const std::vector<Vec2>& poly) {
    // Indices into `poly` of the corners not yet clipped, still in order round the outline.
    std::vector<size_t> left(poly.size());
    for (size_t i = 0; i < poly.size(); ++i) left[i] = i;
    std::vector<std::array<size_t, 3>> out;
    // Each pass clips one corner or gives up, so the loop ends. A square gives {3, 0, 1} first,
    // and the remaining corners 1, 2, 3 form the last triangle.
    while (left.size() > 3) {
        bool clipped = false;
        for (size_t k = 0; k < left.size(); ++k) {
            const size_t ia = left[(k + left.size() - 1) % left.size()], ib = left[k], ic = left[(k + 1) % left.size()];
            const Vec2 a = poly[ia], b = poly[ib], c = poly[ic];
            if (cross2(b - a, c - b) <= 0) continue;  // a reflex corner is no ear
            bool empty = true;
            for (size_t j : left)
                if (j != ia && j != ib && j != ic && inside(poly[j], a, b, c)) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            out.push_back({ia, ib, ic});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: what is left is not filled
    }
    if (left.size() == 3) out.push_back({left[0], left[1], left[2]});
    return out;
}

}  // namespace

void ModelBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, Look look, Vec3 outward) {
    Vec3 p[3] = {Vec3(place * glm::vec4(a, 1)), Vec3(place * glm::vec4(b, 1)), Vec3(place * glm::vec4(c, 1))};
    Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
    // The length of the cross product is twice the triangle's area. Slivers are dropped here,
    // before the division that makes the normal unit length.
    const float area = glm::length(n);
    if (area < 1e-10f) return;
    // Only the sign matters, so `outward` need not have unit length. It goes through `place` as
    // the corners do, which keeps the result right when `place` mirrors the shape.
    if (glm::dot(n, glm::mat3(place) * outward) < 0) {
        std::swap(p[1], p[2]);
        n = -n;
    }
    n /= area;
    // Each triangle gets three vertices of its own, so that faces stay flat shaded with sharp
    // edges. The index is taken before the push, when the vertex count equals the new vertex's
    // position.
    for (const Vec3& at : p) {
        mesh_.indices.push_back(static_cast<std::uint32_t>(mesh_.vertices.size()));
        mesh_.vertices.push_back({at, n, look.color, static_cast<float>(look.tint), static_cast<float>(bone)});
    }
}

// Corners must run in order round the face, in either direction; the face is split along a to c.
void ModelBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Look look, Vec3 outward) {
    triangle(a, b, c, look, outward);
    triangle(a, c, d, look, outward);
}

void ModelBuilder::block(const std::array<Vec3, 8>& k, Look look) { block(k, {look, look, look, look, look, look}); }

// Corner numbers are three bits, one per axis of the block, and faces come in pairs: bit 0 clear
// then set, then bit 1, then bit 2. For box() that makes the order of `faces` low x, high x, low
// y, high y, low z, high z.
void ModelBuilder::block(const std::array<Vec3, 8>& k, const std::array<Look, 6>& faces) {
    Vec3 centre(0);
    for (const Vec3& p : k) centre += p / 8.0f;
    // The six faces, each by its four corners in order round it.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (size_t i = 0; i < 6; ++i) {
        const auto& f = kFaces[i];
        const Vec3 a = k[f[0]], b = k[f[1]], c = k[f[2]], d = k[f[3]];
        const Vec3 mid = (a + b + c + d) / 4.0f;
        // The direction from the block's centre to the face's middle serves as the outward hint,
        // which relies on the centre lying inside the block.
        quad(a, b, c, d, faces[i], mid - centre);
    }
}

void ModelBuilder::bar(Vec3 a, Vec3 b, float half, Look look) {
    const Vec3 along = b - a;
    if (glm::length(along) < 1e-6f) return;
    const Vec3 dir = glm::normalize(along);
    // The helper must not be parallel to the bar, or the cross product below would vanish; a
    // nearly upright bar therefore uses x instead of y.
    const Vec3 helper = std::abs(dir.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 u = glm::normalize(glm::cross(dir, helper)) * half, v = glm::normalize(glm::cross(dir, u)) * half;
    std::array<Vec3, 8> k;
    // Corner 5 (bits 0 and 2) is b + u - v. The section is a square 2 * half across, and the ends
    // are flush with a and b.
    for (int i = 0; i < 8; ++i) k[i] = ((i & 4) ? b : a) + ((i & 1) ? u : -u) + ((i & 2) ? v : -v);
    block(k, look);
}

void ModelBuilder::box(Vec3 lo, Vec3 hi, Look look) {
    std::array<Vec3, 8> k;
    for (int i = 0; i < 8; ++i) k[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    block(k, look);
}

void ModelBuilder::taper(float y0, float y1, Vec2 lowHalf, Vec2 highHalf, Look look) {
    std::array<Vec3, 8> k;
    for (int i = 0; i < 8; ++i) {
        // The second component of the half sizes is the extent along z. A highHalf of zero gives a
        // pyramid, as triangle() drops the faces that collapse.
        const Vec2 h = (i & 2) ? highHalf : lowHalf;
        k[i] = {(i & 1) ? h.x : -h.x, (i & 2) ? y1 : y0, (i & 4) ? h.y : -h.y};
    }
    block(k, look);
}

void ModelBuilder::profile(const std::vector<Vec2>& zy, float halfWidth, const std::vector<Look>& edges, Look sides) {
    if (zy.size() < 3 || edges.empty()) return;
    // Counter-clockwise in (z, y) for the triangulation.
    float area = 0;
    // Twice the signed area: negative means the outline was given clockwise.
    for (size_t i = 0; i < zy.size(); ++i) area += cross2(zy[i], zy[(i + 1) % zy.size()]);
    std::vector<Vec2> poly = zy;
    if (area < 0) std::reverse(poly.begin(), poly.end());
    // Outline points hold z first and y second, so the two swap places here.
    auto at = [&](Vec2 p, float x) { return Vec3{x, p.y, p.x}; };
    for (const auto& t : triangulate(poly))
        for (float side : {-1.0f, 1.0f})
            triangle(at(poly[t[0]], side * halfWidth), at(poly[t[1]], side * halfWidth), at(poly[t[2]], side * halfWidth),
                     sides, {side, 0, 0});
    // Walks the caller's order, not the reversed copy, so that edges[i] belongs to the edge from
    // point i to the next. When `edges` is shorter, its last look covers the rest.
    for (size_t i = 0; i < zy.size(); ++i) {
        const Vec2 a = zy[i], b = zy[(i + 1) % zy.size()];
        const Vec2 along = b - a;
        // Outward in the profile's plane: away from the inside of the (possibly reversed) loop.
        Vec2 normal{along.y, -along.x};
        // Counter-clockwise, the edge (0, 0) to (1, 0) gets the normal (0, -1), away from the
        // inside. This holds at hollow corners too, where a direction from the centre could
        // mislead.
        if (area < 0) normal = -normal;
        const Look look = edges[std::min(i, edges.size() - 1)];
        quad(at(a, -halfWidth), at(b, -halfWidth), at(b, halfWidth), at(a, halfWidth), look, Vec3{0, normal.y, normal.x});
    }
}

void ModelBuilder::cylinderX(Vec3 centre, float radius, float halfWidth, int sides, Look look) {
    std::vector<Vec2> ring;
    for (int i = 0; i < sides; ++i) {
        // The half step puts flats rather than corners on the axes: with 8 sides the corners lie
        // at 22.5, 67.5 and 112.5 degrees, so a flat faces straight up. Fewer than 3 sides add
        // nothing, as profile() returns early.
        const float a = 2 * kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
        ring.push_back(Vec2{centre.z + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    const Mat4 before = place;
    // Only x is shifted, since the ring already includes the centre's y and z. `place` is put back
    // afterwards for the shapes that follow.
    place = place * glm::translate(Mat4(1.0f), Vec3{centre.x, 0, 0});
    profile(ring, halfWidth, {look}, look);
    place = before;
}

ModelMesh ModelBuilder::finish(std::string name) {
    ModelMesh m = std::move(mesh_);
    mesh_ = {};
    m.name = std::move(name);
    if (!m.vertices.empty()) {
        // Bounds start from a real vertex, so a model away from the origin does not have the
        // origin counted in. They are measured after `place` was applied.
        m.boundsMin = m.boundsMax = m.vertices.front().position;
        for (const ModelVertex& v : m.vertices) {
            m.boundsMin = glm::min(m.boundsMin, v.position);
            m.boundsMax = glm::max(m.boundsMax, v.position);
        }
    }
    return m;
}

}  // namespace sky
