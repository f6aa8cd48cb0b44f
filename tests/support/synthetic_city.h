#pragma once
// A made-up city for the renderer's tests and benchmarks, in StaticMesh chunks as the city builder
// makes them: 2 km x 2 km of 60 m blocks between 20 m streets (625 blocks), towers downtown (up to
// about 200 m, some of glass) and low blocks further out, a park, sidewalks, asphalt with dashed
// centre lines, a strip of sea beyond the south edge, glowing signs on some roofs; 7 x 7 chunks
// of about 300 m, each its own object with its geometry in the object's space. The same city every
// time. Also a sun, parked cars on the long avenue (x = kAvenue) and nothing else. Block (i, j)
// lies between streets i and i + 1 (west to east) and j and j + 1 (south to north).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/static_mesh.h"

namespace sky::testing {

struct SyntheticCity {
    static constexpr float kHalf = 1000;      // metres from the centre to the edge
    static constexpr float kPitch = 80;       // street centre to street centre
    static constexpr float kStreet = 20;      // street width, kerb to kerb
    static constexpr int kBlocks = 25;        // per side
    static constexpr int kBlocksPerChunk = 4; // per side of a chunk
    static constexpr float kAvenue = -40;     // x of the street through the middle, south to north

    std::vector<StaticMesh*> chunks;
    int buildings = 0;

    /// A repeatable spread of values 0..1.
    static float hash(int a, int b) {
        std::uint32_t h = static_cast<std::uint32_t>(a) * 73856093u ^ static_cast<std::uint32_t>(b) * 19349663u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return static_cast<float>(h & 0xffffff) / static_cast<float>(0x1000000);
    }

    /// The x (or z) of the centre line of street `k` (0..kBlocks).
    static float street(int k) { return -kHalf + kPitch * static_cast<float>(k); }
    /// The middle of block (i, j) on the ground.
    static Vec3 blockCentre(int i, int j) {
        return {(street(i) + street(i + 1)) / 2, 0, (street(j) + street(j + 1)) / 2};
    }
    /// The roof height of the building on block (i, j) (parks have none): tall downtown.
    static float heightOf(int i, int j) {
        const Vec3 c = blockCentre(i, j);
        const float d = std::sqrt(c.x * c.x + c.z * c.z);
        const float downtown = std::exp(-(d / 420) * (d / 420));
        return 8 + 22 * hash(i, j) + 180 * downtown * (0.45f + 0.55f * hash(j, i));
    }

    void build(Scene& scene) {
        SceneObject& sun = scene.create("Sun");
        sun.setEulerAngles({48, -35, 0});
        Light& light = sun.add<Light>();
        light.intensity = 0.95f;
        light.color = {1, 0.97f, 0.9f, 1};

        const int perSide = (kBlocks + kBlocksPerChunk - 1) / kBlocksPerChunk;
        for (int cx = 0; cx < perSide; ++cx)
            for (int cz = 0; cz < perSide; ++cz) buildChunk(scene, cx, cz);
        buildSea(scene);
        for (int i = 0; i < 14; ++i) {
            SceneObject& car = scene.create("Car");
            car.setPosition({kAvenue + (i % 2 == 0 ? -6.5f : 6.5f), 0.75f, -900 + 120.0f * static_cast<float>(i)});
            car.setLocalScale({2, 1.5f, 4.4f});
            MeshRenderer& m = car.add<MeshRenderer>();
            m.material.setColor({0.3f + 0.6f * hash(i, 1), 0.2f + 0.3f * hash(i, 2), 0.25f, 1});
        }
    }

private:
    static Color facadeColor(int i, int j) {
        static const Color palette[] = {{0.72f, 0.66f, 0.58f, 1}, {0.62f, 0.60f, 0.60f, 1}, {0.70f, 0.52f, 0.42f, 1},
                                        {0.80f, 0.78f, 0.72f, 1}, {0.50f, 0.54f, 0.58f, 1}, {0.66f, 0.46f, 0.36f, 1}};
        return palette[static_cast<int>(hash(i, j + 7) * 6) % 6];
    }

    void buildChunk(Scene& scene, int cx, int cz) {
        const int i0 = cx * kBlocksPerChunk, j0 = cz * kBlocksPerChunk;
        const int i1 = std::min(i0 + kBlocksPerChunk, kBlocks), j1 = std::min(j0 + kBlocksPerChunk, kBlocks);
        // The chunk's object sits at its south-west street corner; geometry is relative to it.
        const Vec3 origin{street(i0), 0, street(j0)};
        SceneObject& o = scene.create("Chunk " + std::to_string(cx) + "," + std::to_string(cz));
        o.setPosition(origin);
        StaticMesh& mesh = o.add<StaticMesh>();
        chunks.push_back(&mesh);
        auto local = [&](float x, float y, float z) { return Vec3{x, y, z} - origin; };

        const float x0 = street(i0), x1 = street(i1), z0 = street(j0), z1 = street(j1);
        const Vec3 up{0, 1, 0};
        mesh.addQuad(Surface::Road, local(x0, 0, z0), local(x0, 0, z1), local(x1, 0, z1), local(x1, 0, z0), up,
                     {0.22f, 0.22f, 0.24f, 1});
        // Dashed centre lines along the chunk's streets, both ways.
        const Color paint{0.95f, 0.92f, 0.8f, 1};
        for (int k = i0; k <= i1; ++k)
            for (float z = z0; z + 3 <= z1; z += 9)
                mesh.addQuad(Surface::Marking, local(street(k) - 0.15f, 0.02f, z), local(street(k) - 0.15f, 0.02f, z + 3),
                             local(street(k) + 0.15f, 0.02f, z + 3), local(street(k) + 0.15f, 0.02f, z), up, paint);
        for (int k = j0; k <= j1; ++k)
            for (float x = x0; x + 3 <= x1; x += 9)
                mesh.addQuad(Surface::Marking, local(x, 0.02f, street(k) - 0.15f), local(x, 0.02f, street(k) + 0.15f),
                             local(x + 3, 0.02f, street(k) + 0.15f), local(x + 3, 0.02f, street(k) - 0.15f), up, paint);

        for (int i = i0; i < i1; ++i)
            for (int j = j0; j < j1; ++j) buildBlock(mesh, origin, i, j);
    }

    void buildBlock(StaticMesh& mesh, Vec3 origin, int i, int j) {
        const float bx0 = street(i) + kStreet / 2, bx1 = street(i + 1) - kStreet / 2;
        const float bz0 = street(j) + kStreet / 2, bz1 = street(j + 1) - kStreet / 2;
        mesh.addBox(Surface::Sidewalk, Vec3{bx0, 0, bz0} - origin, Vec3{bx1, 0.15f, bz1} - origin, {0.62f, 0.61f, 0.58f, 1});
        const bool park = i >= 16 && i <= 18 && j >= 6 && j <= 8;
        if (park) {
            mesh.addBox(Surface::Grass, Vec3{bx0 + 2, 0.15f, bz0 + 2} - origin, Vec3{bx1 - 2, 0.3f, bz1 - 2} - origin,
                        {0.3f, 0.52f, 0.25f, 1});
            return;
        }
        const float height = heightOf(i, j);
        const float inset = 3 + 6 * hash(i + 31, j);
        const Vec3 lo = Vec3{bx0 + inset, 0.15f, bz0 + inset} - origin, hi = Vec3{bx1 - inset, height, bz1 - inset} - origin;
        const bool glass = height > 110 && hash(i, j + 3) > 0.5f;
        mesh.addBox(glass ? Surface::Glass : Surface::Facade, lo, hi,
                    glass ? Color{0.35f, 0.45f, 0.55f, 1} : facadeColor(i, j));
        ++buildings;
        if (hash(i + 5, j + 9) > 0.85f) {
            const Vec3 mid = (lo + hi) * 0.5f;
            mesh.addBox(Surface::Emissive, {mid.x - 4, hi.y, mid.z - 0.3f}, {mid.x + 4, hi.y + 2.5f, mid.z + 0.3f},
                        {1, 0.35f, 0.25f, 1});
        }
    }

    void buildSea(Scene& scene) {
        SceneObject& o = scene.create("Sea");
        StaticMesh& mesh = o.add<StaticMesh>();
        chunks.push_back(&mesh);
        mesh.addQuad(Surface::Water, {-2500, -0.5f, -2500}, {-2500, -0.5f, -kHalf}, {2500, -0.5f, -kHalf}, {2500, -0.5f, -2500},
                     {0, 1, 0}, {0.12f, 0.3f, 0.42f, 1});
    }
};

}  // namespace sky::testing
