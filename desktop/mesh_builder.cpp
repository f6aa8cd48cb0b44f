#include "desktop/mesh_builder.h"

#include <cmath>

namespace sky::desktop {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 32;  // around the y axis
constexpr int kRings = 16;     // from pole to pole of a sphere (each capsule cap takes half)

// Appends a triangle, turned if needed so that its face points along `outward`.
void triangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    const Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    if (glm::dot(glm::cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

uint32_t vertex(MeshData& m, Vec3 p, Vec3 n) {
    m.vertices.push_back({p, glm::normalize(n)});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

// A grid of quads on a surface: rows x columns of points from `point(row, column)`, whose
// triangles face along the average normal of their corners.
template <class PointFn>
void surface(MeshData& m, int rows, int columns, PointFn point) {
    const auto first = static_cast<uint32_t>(m.vertices.size());
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const auto [p, n] = point(r, c);
            vertex(m, p, n);
        }
    const auto at = [&](int r, int c) { return first + static_cast<uint32_t>(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const uint32_t a = at(r, c), b = at(r, c + 1), d = at(r + 1, c), e = at(r + 1, c + 1);
            const Vec3 outward = m.vertices[a].normal + m.vertices[b].normal + m.vertices[d].normal + m.vertices[e].normal;
            // Quads that shrink to a point at a pole leave one triangle with no area; skip it.
            if (m.vertices[a].position != m.vertices[b].position) triangle(m, a, b, e, outward);
            if (m.vertices[d].position != m.vertices[e].position) triangle(m, a, e, d, outward);
        }
}

// A disc of radius r at height y facing `up` (+1) or down (-1).
void disc(MeshData& m, float r, float y, float up) {
    const Vec3 n{0, up, 0};
    const uint32_t centre = vertex(m, {0, y, 0}, n);
    const auto first = static_cast<uint32_t>(m.vertices.size());
    for (int s = 0; s <= kSegments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / kSegments;
        vertex(m, {r * std::cos(a), y, r * std::sin(a)}, n);
    }
    for (uint32_t s = 0; s < kSegments; ++s) triangle(m, centre, first + s, first + s + 1, n);
}

// A body of revolution about y: at ring k of `rings` the profile gives (radius, height, the
// profile normal's radial and vertical parts).
template <class ProfileFn>
void revolve(MeshData& m, int rings, ProfileFn profile) {
    surface(m, rings, kSegments, [&](int ring, int segment) {
        const auto [radius, height, nr, ny] = profile(ring);
        const float a = 2 * kPi * static_cast<float>(segment) / kSegments;
        const float c = std::cos(a), s = std::sin(a);
        return std::pair{Vec3{radius * c, height, radius * s}, Vec3{nr * c, ny, nr * s}};
    });
}

MeshData box() {
    MeshData m;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            const Vec3 n = axes[axis] * side;
            const Vec3 u = axes[(axis + 1) % 3] * 0.5f, v = axes[(axis + 2) % 3] * 0.5f;
            const Vec3 c = n * 0.5f;
            const uint32_t a = vertex(m, c - u - v, n), b = vertex(m, c + u - v, n), d = vertex(m, c + u + v, n),
                           e = vertex(m, c - u + v, n);
            triangle(m, a, b, d, n);
            triangle(m, a, d, e, n);
        }
    return m;
}

MeshData sphere() {
    MeshData m;
    revolve(m, kRings, [](int ring) {
        const float polar = kPi * static_cast<float>(ring) / kRings;  // 0 at the top
        const float nr = std::sin(polar), ny = std::cos(polar);
        return std::tuple{0.5f * nr, 0.5f * ny, nr, ny};
    });
    return m;
}

// Two half spheres of radius 0.5 joined by a 1 m tube: 2 m tall in all.
MeshData capsule() {
    MeshData m;
    constexpr int half = kRings / 2;
    revolve(m, kRings + 1, [](int ring) {
        // Rings 0..half are the top cap, half+1..kRings+1 the bottom one; the tube lies between.
        const bool top = ring <= half;
        const float polar = kPi * static_cast<float>(top ? ring : ring - 1) / kRings;
        const float nr = std::sin(polar), ny = std::cos(polar);
        return std::tuple{0.5f * nr, 0.5f * ny + (top ? 0.5f : -0.5f), nr, ny};
    });
    return m;
}

MeshData cylinder() {
    MeshData m;
    revolve(m, 1, [](int ring) { return std::tuple{0.5f, ring == 0 ? 1.0f : -1.0f, 1.0f, 0.0f}; });
    disc(m, 0.5f, 1, 1);
    disc(m, 0.5f, -1, -1);
    return m;
}

MeshData plane() {
    MeshData m;
    surface(m, 1, 1, [](int r, int c) {
        return std::pair{Vec3{c == 0 ? -5.0f : 5.0f, 0, r == 0 ? -5.0f : 5.0f}, Vec3{0, 1, 0}};
    });
    return m;
}

}  // namespace

MeshData buildMesh(MeshShape shape) {
    switch (shape) {
        case MeshShape::Box: return box();
        case MeshShape::Sphere: return sphere();
        case MeshShape::Capsule: return capsule();
        case MeshShape::Cylinder: return cylinder();
        case MeshShape::Plane: return plane();
    }
    return box();
}

}  // namespace sky::desktop
