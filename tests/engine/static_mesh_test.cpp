/*
 * Builds static meshes from boxes and quads and checks the batches, bounds, winding and revision
 * that result. The first tests use a StaticMesh on its own, with no engine. The last one puts
 * meshes on scene objects and reads the shared list of active drawables while components are
 * disabled, objects hidden and one destroyed.
 */
#include "engine/render/static_mesh.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"

namespace sky {
namespace {

TEST(StaticMesh, BoxesGroupBySurfaceAndGrowTheBounds) {
    StaticMesh mesh;
    mesh.addBox(Surface::Facade, {0, 0, 0}, {10, 30, 8}, Color::white());
    mesh.addBox(Surface::Road, {-5, -0.1f, -5}, {20, 0, 0}, Color::white(), true);
    mesh.addBox(Surface::Facade, {12, 0, 0}, {14, 5, 2}, Color::white());

    ASSERT_EQ(mesh.batches().size(), 2u);
    EXPECT_EQ(mesh.batches()[0].surface, Surface::Facade);
    EXPECT_EQ(mesh.batches()[0].indices.size(), 2u * 5 * 6);  // two boxes, no bottoms
    EXPECT_EQ(mesh.batches()[1].indices.size(), 6u * 6);      // one box with its bottom
    // Three indices make a triangle: (60 + 36) / 3 = 32.
    EXPECT_EQ(mesh.triangleCount(), (2u * 5 * 6 + 6 * 6) / 3);
    EXPECT_EQ(mesh.bounds().min, Vec3(-5, -0.1f, -5));
    EXPECT_EQ(mesh.bounds().max, Vec3(20, 30, 8));
    // One for each face added: 5, 6 and 5 make 16.
    EXPECT_EQ(mesh.revision(), 5u + 6 + 5);
}

TEST(StaticMesh, EveryTriangleWindsOutwardWhateverTheCornerOrder) {
    StaticMesh mesh;
    mesh.addBox(Surface::Plain, {-1, -1, -1}, {1, 1, 1}, Color::white(), true);
    // The same quad given clockwise and counter-clockwise faces up both times.
    mesh.addQuad(Surface::Grass, {0, 2, 0}, {1, 2, 0}, {1, 2, 1}, {0, 2, 1}, {0, 1, 0}, Color::white());
    mesh.addQuad(Surface::Grass, {0, 2, 1}, {1, 2, 1}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}, Color::white());
    for (const StaticMesh::Batch& b : mesh.batches()) {
        for (std::size_t i = 0; i < b.indices.size(); i += 3) {
            const StaticVertex& a = b.vertices[b.indices[i]];
            // The cross product of two edges points to the side from which the triangle winds
            // counter-clockwise. Corners 0, 1 and 2 of the first quad give (0, -1, 0) in the order
            // passed, against its normal (0, 1, 0), so addQuad has to turn the winding round.
            const Vec3 cross = glm::cross(b.vertices[b.indices[i + 1]].position - a.position,
                                          b.vertices[b.indices[i + 2]].position - a.position);
            EXPECT_GT(glm::dot(cross, a.normal), 0) << "triangle " << i / 3 << " of surface "
                                                    << static_cast<int>(b.surface);
        }
    }
}

TEST(StaticMesh, ARevisionIsNeverOneAnotherMeshHadSoThatANewMeshIsUploadedAnew) {
    StaticMesh first, second;
    first.addBox(Surface::Facade, {0, 0, 0}, {1, 1, 1}, Color::white());
    const std::uint32_t before = first.revision();
    second.addBox(Surface::Facade, {0, 0, 0}, {1, 1, 1}, Color::white());
    EXPECT_NE(second.revision(), before);
    // A change to a mesh must also give it a new number, different from its own earlier one and
    // from the other mesh's.
    first.addBox(Surface::Road, {0, 0, 0}, {1, 1, 1}, Color::white());
    EXPECT_NE(first.revision(), before);
    EXPECT_NE(first.revision(), second.revision());
}

// The drawables' lists hold the active ones only, in the order they were made, whatever order
// they were enabled in.
TEST(RenderLists, HoldTheActiveDrawablesInCreationOrder) {
    Engine engine;
    Scene& scene = engine.scene();
    auto& a = scene.create("A").add<StaticMesh>();
    auto& b = scene.create("B").add<StaticMesh>();
    auto& c = scene.create("C").add<StaticMesh>();
    // Reads the list afresh at each call, so every check sees its present state.
    const auto names = [] {
        std::string out;
        for (const StaticMesh* m : RenderList<StaticMesh>::active()) out += m->object().name();
        return out;
    };
    EXPECT_EQ(names(), "ABC");
    // Disabling a component and hiding its object both take a mesh off the list.
    b.setEnabled(false);
    a.object().hide();
    EXPECT_EQ(names(), "C");
    // B comes back before A. A list that appended on enabling would now read "CBA".
    b.setEnabled(true);
    a.object().show();
    EXPECT_EQ(names(), "ABC");
    c.object().destroy();
    // Carries out the destruction here, as no tick runs in this test.
    scene.flushDestroyed();
    EXPECT_EQ(names(), "AB");
}

}  // namespace
}  // namespace sky
