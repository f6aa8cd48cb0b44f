/*
 * Turns the pieces of a city layout into scene objects, one per square chunk of the world that
 * holds any piece. Each piece goes to the chunk under its centre and adds there, as its flags ask,
 * to the mesh, the view blockers or the colliders. Building and lookup share chunkOf() and
 * chunkName(), so a chunk is found again by its name alone.
 */
#include "kits/citygen/city_geometry.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/static_mesh.h"
#include "engine/render/view_blockers.h"

namespace sky {

namespace {

// The four walls and the top of a piece (no bottom: nobody sees under the city).
void addPiece(StaticMesh& mesh, const CityPiece& p) {
    const Vec3 lo = p.min, hi = p.max;
    if (p.flat) {
        mesh.addQuad(p.surface, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {0, 1, 0}, p.color);
        return;
    }
    // The letters give low or high for x, y and z in turn: hll is high x, low y, low z. The
    // corners of each quad run so that its first edge crossed with its second points along the
    // given normal; a new face should keep to that.
    const Vec3 lll{lo.x, lo.y, lo.z}, hll{hi.x, lo.y, lo.z}, lhl{lo.x, hi.y, lo.z}, hhl{hi.x, hi.y, lo.z};
    const Vec3 llh{lo.x, lo.y, hi.z}, hlh{hi.x, lo.y, hi.z}, lhh{lo.x, hi.y, hi.z}, hhh{hi.x, hi.y, hi.z};
    mesh.addQuad(p.surface, lll, lhl, hhl, hll, {0, 0, -1}, p.color);
    mesh.addQuad(p.surface, hlh, hhh, lhh, llh, {0, 0, 1}, p.color);
    mesh.addQuad(p.surface, llh, lhh, lhl, lll, {-1, 0, 0}, p.color);
    mesh.addQuad(p.surface, hll, hhl, hhh, hlh, {1, 0, 0}, p.color);
    mesh.addQuad(p.top, lhl, lhh, hhh, hhl, {0, 1, 0}, p.topColor);
}

std::pair<int, int> chunkOf(const CityLayout& layout, Vec3 at) {
    const CityDescription& d = layout.description;
    // Floor rather than a plain cast, which rounds towards zero: with chunks of 200, a point 50 m
    // short of the origin is in cell -1, not 0.
    const auto cell = [&](float v, float origin) { return static_cast<int>(std::floor((v - origin) / d.chunk)); };
    return {cell(at.x, d.world.min.x), cell(at.z, d.world.min.y)};
}

std::string chunkName(const SceneObject& root, std::pair<int, int> key) {
    return root.name() + "_Chunk_" + std::to_string(key.first) + "_" + std::to_string(key.second);
}

}  // namespace

SceneObject* cityChunkAt(const CityLayout& layout, const SceneObject& root, Vec3 position) {
    return root.scene().find(chunkName(root, chunkOf(layout, position)));
}

CityObjectCounts buildCityObjects(const CityLayout& layout, SceneObject& root) {
    std::map<std::pair<int, int>, SceneObject*> chunks;
    CityObjectCounts counts;
    Scene& scene = root.scene();
    for (const CityPiece& p : layout.pieces) {
        // A piece that crosses a border belongs whole to the chunk of its centre.
        const Vec3 c = (p.min + p.max) * 0.5f;
        const std::pair<int, int> key = chunkOf(layout, c);
        // A new key starts as nullptr, and the reference lets the creation below fill the map
        // entry.
        SceneObject*& o = chunks[key];
        if (o == nullptr) {
            // Root objects: the physics world notices cheaply that a root object has not moved,
            // while colliders under a parent are compared by pose every step.
            o = &scene.create(chunkName(root, key));
            o->setLocalPosition(root.position());
            o->setLocalRotation(root.rotation());
            o->add<StaticMesh>();
            ++counts.chunks;
        }
        if (p.drawn) addPiece(*o->get<StaticMesh>(), p);
        if (p.blocksView) {
            auto* leaves = o->get<ViewBlockers>();
            (leaves != nullptr ? *leaves : o->add<ViewBlockers>()).add(p.min, p.max);
        }
        if (p.solid) {
            auto& box = o->add<BoxCollider>();
            box.setCenter(c);
            // A piece with no thickness still gets a box 5 cm thick, centred on it.
            box.setSize(glm::max(p.max - p.min, Vec3(0.05f)));
            ++counts.colliders;
        }
    }
    for (const auto& [key, o] : chunks) counts.triangles += o->get<StaticMesh>()->triangleCount();
    return counts;
}

}  // namespace sky
