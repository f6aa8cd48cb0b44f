/*
 * Tests how cameras map between world, viewport and screen, and how materials, viewport rectangles
 * and line points are read and changed. The camera tests compare the mapping with values worked
 * out by hand and then with its own inverse, matrices and rays, so the separate paths have to
 * agree. Viewport points run from 0 to 1 across the view, with depth along the camera's forward as
 * z. The reading tests feed JSON through a fake field reader and check that a refused value leaves
 * the target unchanged.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/runtime.h"
#include "tests/support/fake_field_reader.h"

using namespace sky;

namespace {

// Compares each axis by itself, so one failure names the axis that is off. Failures are reported
// from inside this helper, which is why the loops that call it add a trace with the point being
// tested.
void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The camera keeps its defaults: at the origin, looking along +z, with a view of 1280 x 720. The
// engine is declared first because the references after it point into its scene.
struct CameraFixture : ::testing::Test {
    Engine engine;
    SceneObject& cameraObject = engine.scene().create("Camera");
    Camera& camera = cameraObject.add<Camera>();
    // Half the view's height and width at one metre for the default 60 degrees on 1280 x 720.
    const float tanHalf = std::tan(glm::radians(30.0f));
    const float aspect = 1280.0f / 720.0f;
};

}  // namespace

TEST_F(CameraFixture, PointsInFrontProjectAcrossTheViewport) {
    struct Case {
        Vec3 world;
        Vec3 viewport;
    };
    // Half the view's height and width at 10 m: 10 * tan(30°) is about 5.77, and times 16/9 about
    // 10.26. A point at half of the right edge therefore lands at 0.5 + 0.25 = 0.75.
    const float top = 10 * tanHalf, right = 10 * tanHalf * aspect;
    const Case cases[] = {
        {{0, 0, 10}, {0.5f, 0.5f, 10}},
        {{0, top, 10}, {0.5f, 1, 10}},
        {{right, 0, 10}, {1, 0.5f, 10}},
        {{-right, -top, 10}, {0, 0, 10}},
        {{right / 2, -top / 2, 10}, {0.75f, 0.25f, 10}},
        {{2 * right, 0, 10}, {1.5f, 0.5f, 10}},  // off screen to the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.world.x << ", " << c.world.y << ", " << c.world.z);
        expectNear(camera.worldToViewportPoint(c.world), c.viewport);
    }
}

TEST_F(CameraFixture, PointsBehindHaveNegativeDepthAndProjectMirrored) {
    const Vec3 behind = camera.worldToViewportPoint({0, 0, -5});
    EXPECT_NEAR(behind.z, -5, 1e-5);
    // Dividing by a negative depth flips both axes, so a point to the upper right behind the
    // camera lands to the lower left of the centre. At depth 0 the same division would have no
    // finite result, which is why that case is checked separately below.
    const Vec3 behindRight = camera.worldToViewportPoint({1, 1, -5});
    EXPECT_LT(behindRight.x, 0.5f);
    EXPECT_LT(behindRight.y, 0.5f);
    // A point in the camera's own plane stays finite.
    const Vec3 beside = camera.worldToViewportPoint({1, 0, 0});
    EXPECT_TRUE(std::isfinite(beside.x));
    EXPECT_EQ(beside.z, 0.0f);
}

TEST_F(CameraFixture, DepthIsMeasuredAlongTheForwardOfAMovedCamera) {
    cameraObject.setPosition({5, 2, 0});
    cameraObject.setEulerAngles({0, 90, 0});  // looking along +x
    expectNear(camera.worldToViewportPoint({15, 2, 0}), {0.5f, 0.5f, 10});
    // Off to the side: still 10 m deep, not the straight-line distance.
    const Vec3 v = camera.worldToViewportPoint({15, 5, 4});
    EXPECT_NEAR(v.z, 10, 1e-4);
    EXPECT_GT(v.y, 0.5f);
    EXPECT_LT(v.x, 0.5f);  // +z lies to the left when looking along +x
}

TEST_F(CameraFixture, ViewportToWorldUndoesWorldToViewport) {
    cameraObject.setPosition({-3, 7, 12});
    cameraObject.setEulerAngles({20, 135, 10});
    // The last point lies behind the camera, so the round trip also has to hold for negative
    // depths.
    const Vec3 points[] = {{0, 0, 0}, {10, -4, 30}, {-25, 7, 3}, {-3, 7, 40}};
    for (bool ortho : {false, true}) {
        camera.orthographic = ortho;
        for (const Vec3& p : points) {
            SCOPED_TRACE(::testing::Message() << (ortho ? "orthographic " : "perspective ") << p.x << ", " << p.y
                                              << ", " << p.z);
            expectNear(camera.viewportToWorldPoint(camera.worldToViewportPoint(p)), p, 1e-3f);
        }
    }
}

TEST_F(CameraFixture, OrthographicSizeIsHalfTheViewHeightAtAnyDepth) {
    camera.orthographic = true;
    camera.orthographicSize = 5;
    // The view reaches 5 m up and down from the centre, 10 m in all, whatever the depth. So y =
    // -2.5 maps to 0.5 - 2.5 / 10 = 0.25, and with a size of 50 the point at y = 5 sits at 0.5 + 5
    // / 100 = 0.55.
    expectNear(camera.worldToViewportPoint({0, 5, 20}), {0.5f, 1, 20});
    expectNear(camera.worldToViewportPoint({0, 5, 2}), {0.5f, 1, 2});
    expectNear(camera.worldToViewportPoint({-5 * aspect, -2.5f, 3}), {0, 0.25f, 3});
    camera.orthographicSize = 50;  // a larger size shows more
    expectNear(camera.worldToViewportPoint({0, 5, 20}), {0.5f, 0.55f, 20});
}

TEST_F(CameraFixture, ProjectionMatrixAgreesWithTheViewportMapping) {
    cameraObject.setPosition({1, 2, 3});
    cameraObject.setEulerAngles({10, 30, 0});
    for (bool ortho : {false, true}) {
        camera.orthographic = ortho;
        // Places the point 15 m ahead in the camera's own space, so it stays in view however the
        // camera is turned. After the division by w the matrix result runs from -1 to 1, and
        // adding 1 and halving brings it to the viewport's 0 to 1.
        const Vec3 p = cameraObject.transformPoint({2, -1, 15});
        const Vec4 clip = camera.projectionMatrix() * camera.viewMatrix() * Vec4(p, 1);
        const Vec3 v = camera.worldToViewportPoint(p);
        EXPECT_NEAR((clip.x / clip.w + 1) / 2, v.x, 1e-4) << ortho;
        EXPECT_NEAR((clip.y / clip.w + 1) / 2, v.y, 1e-4) << ortho;
        EXPECT_GT(clip.z / clip.w, -1.0f);  // between the clip planes
        EXPECT_LT(clip.z / clip.w, 1.0f);
    }
}

TEST_F(CameraFixture, ScreenPointsUseTheCamerasShareOfTheScreen) {
    camera.viewport = {0.5f, 0, 0.5f, 1};  // right half
    EXPECT_NEAR(camera.aspect(), 640.0f / 720.0f, 1e-6);
    // The right half starts at x = 640 and is 640 pixels wide, so its centre is 640 + 320 = 960.
    // In reverse, x = 960 gives (960 - 640) / 640 = 0.5 and y = 180 gives 180 / 720 = 0.25. Depth
    // passes through unchanged.
    expectNear(camera.worldToScreenPoint({0, 0, 10}), {960, 360, 10});
    const Vec3 corner = camera.worldToScreenPoint({-10 * tanHalf * camera.aspect(), -10 * tanHalf, 10});
    expectNear(corner, {640, 0, 10}, 1e-2f);
    expectNear(camera.screenToViewportPoint({960, 180, 4}), {0.5f, 0.25f, 4});
}

TEST_F(CameraFixture, RaysStartOnTheNearPlaneAndPassThroughTheViewportPoint) {
    cameraObject.setEulerAngles({0, 180, 0});
    const Ray centre = camera.viewportPointToRay({0.5f, 0.5f});
    // Turned by 180 degrees the camera looks along -z, so a near plane 0.3 m away puts the ray's
    // start at z = -0.3.
    expectNear(centre.origin, {0, 0, -0.3f});
    expectNear(centre.direction, {0, 0, -1});
    const Ray corner = camera.screenPointToRay({1280, 720});
    EXPECT_NEAR(glm::length(corner.direction), 1, 1e-5);
    const Vec3 far = camera.viewportToWorldPoint({1, 1, 50});
    // Going this distance along the ray must arrive at the same corner 50 m deep. That works only
    // because the direction has length 1, which is checked above.
    const float along = glm::length(far - corner.origin);
    expectNear(corner.point(along), far, 1e-3f);
}

TEST_F(CameraFixture, MainIsTheFirstActiveCameraTaggedMainCamera) {
    // An active camera without the tag does not count as the main one, so the result is null until
    // something is tagged.
    EXPECT_EQ(Camera::main(), nullptr);
    SceneObject& second = engine.scene().create("Second");
    Camera& other = second.add<Camera>();
    other.depth = -1;
    second.setTag("MainCamera");
    EXPECT_EQ(Camera::main(), &other);
    cameraObject.setTag("MainCamera");
    EXPECT_EQ(Camera::main(), &camera);  // enabled first
    camera.setEnabled(false);
    EXPECT_EQ(Camera::main(), &other);
    camera.setEnabled(true);
    // Enabling the first camera again puts it behind the other in the list, so the order is not
    // simply that of creation.
    EXPECT_EQ(Camera::allActive(), (std::vector<Camera*>{&other, &camera}));
    second.hide();
    EXPECT_EQ(Camera::allActive(), (std::vector<Camera*>{&camera}));
    second.destroy();
    // Destroying takes a frame to complete; after it the list must hold no pointer to the camera
    // that is gone.
    engine.tick(0.02f);
    EXPECT_EQ(Camera::allActive(), (std::vector<Camera*>{&camera}));
}

TEST(Material, ReadsColoursKeywordsAndTextureFromTheScene) {
    Engine engine;
    test::FakeFieldReader reader(engine.scene());
    Material m;
    ASSERT_TRUE(test::readField(reader, Json::parse(R"({"color": [1, 0, 0], "emission": "white",
        "keywords": ["_EMISSION"], "colors": {"_RimColor": [0, 0, 1, 0.5]}, "texture": "hero"})"),
                                m));
    EXPECT_EQ(m.color(), Color::red());
    // The "emission" key is a short form for the "_EmissionColor" entry, just as "color" sets the
    // main colour. A colour may be given by name or as three or four numbers.
    EXPECT_EQ(m.getColor("_EmissionColor"), Color::white());
    EXPECT_EQ(m.getColor("_RimColor"), (Color{0, 0, 1, 0.5f}));
    EXPECT_TRUE(m.isKeywordEnabled("_EMISSION"));
    EXPECT_EQ(m.texture, "hero");

    Material defaults;
    ASSERT_TRUE(test::readField(reader, Json::object(), defaults));
    EXPECT_EQ(defaults.color(), Color::white());
    EXPECT_EQ(defaults.emissionColor(), Color::black());
    EXPECT_FALSE(defaults.hasColor("_RimColor"));
    // Asking for a colour that was never set gives clear and is no error, so hasColor is the way
    // to tell the two apart.
    EXPECT_EQ(defaults.getColor("_RimColor"), Color::clear());
    EXPECT_TRUE(reader.failures.empty());
}

TEST(Material, RejectsMalformedMaterials) {
    Engine engine;
    const char* bad[] = {
        R"([1, 0, 0])", R"({"colour": [1, 0, 0]})", R"({"color": "mauve"})", R"({"keywords": "_EMISSION"})",
        R"({"colors": [[1, 1, 1]]})", R"({"colors": {"_Tint": 3}})", R"({"texture": 4})",
    };
    for (const char* text : bad) {
        test::FakeFieldReader reader(engine.scene());
        Material m;
        // Sets a colour that no row asks for, so a read that fails halfway but has already written
        // something would show.
        m.setColor(Color::green());
        EXPECT_FALSE(test::readField(reader, Json::parse(text), m)) << text;
        EXPECT_FALSE(reader.failures.empty()) << text;
        EXPECT_EQ(m.color(), Color::green()) << "a failed read leaves the value as it was: " << text;
    }
    test::FakeFieldReader reader(engine.scene());
    Material m;
    test::readField(reader, Json::parse(R"({"colour": [1, 0, 0]})"), m);
    ASSERT_EQ(reader.failures.size(), 1u);
    EXPECT_NE(reader.failures[0].find("\"colour\" is not a material key"), std::string::npos);
}

TEST(Material, KeywordsAndColoursChangeInCode) {
    Material m;
    m.enableKeyword("_EMISSION");
    m.setColor("_EmissionColor", Color::white());
    EXPECT_EQ(m.emissionColor(), Color::white());
    m.disableKeyword("_EMISSION");
    EXPECT_FALSE(m.isKeywordEnabled("_EMISSION"));
    Material copy = m;
    copy.setEmissionColor(Color::black());
    // The colour also survives disabling the keyword above: the keyword and the colour are stored
    // independently.
    EXPECT_EQ(m.emissionColor(), Color::white());  // copies are independent
}

TEST(Viewport, ReadsFourFractions) {
    Engine engine;
    test::FakeFieldReader reader(engine.scene());
    ViewportRect v;
    ASSERT_TRUE(test::readField(reader, Json::parse("[0.75, 0, 0.25, 0.5]"), v));
    EXPECT_EQ(v, (ViewportRect{0.75f, 0, 0.25f, 0.5f}));
    // In turn: too few numbers, no width, a width above 1, a negative start, and a number given as
    // text. The rectangle read before must survive all of them.
    for (const char* text : {"[0, 0, 1]", "[0, 0, 0, 1]", "[0, 0, 1.5, 1]", "[-0.1, 0, 1, 1]", "[0, 0, \"1\", 1]"}) {
        EXPECT_FALSE(test::readField(reader, Json::parse(text), v)) << text;
    }
    EXPECT_EQ(v, (ViewportRect{0.75f, 0, 0.25f, 0.5f}));
}

TEST(LineRenderer, PointsOutsideTheListAreRefusedWithAnError) {
    Engine engine;
    CapturingLog log;
    SceneObject& beam = engine.scene().create("Beam");
    LineRenderer& line = beam.add<LineRenderer>();
    // A new line already has two points, so index 1 can be set at once, while index 2 is one past
    // the end and is refused instead of making the list grow.
    line.setPosition(1, {0, 0, 5000});
    line.setPosition(2, {1, 1, 1});
    line.setPosition(-1, {1, 1, 1});
    EXPECT_EQ(line.positions, (std::vector<Vec3>{{0, 0, 0}, {0, 0, 5000}}));
    EXPECT_EQ(log.count("Beam LineRenderer: cannot set point 2 of 2"), 1);
    EXPECT_EQ(log.count("cannot set point -1 of 2"), 1);
    EXPECT_EQ(line.position(5), Vec3(0));
    EXPECT_EQ(log.count("cannot read point 5 of 2"), 1);

    line.setPositionCount(3);
    EXPECT_EQ(line.position(2), Vec3(0));
    line.setPositionCount(-1);
    EXPECT_EQ(line.positionCount(), 3);
    // The four errors are the two refused writes, the read of point 5 and the negative count. A
    // refused read returns the zero vector, and a refused count leaves the three points alone.
    EXPECT_EQ(log.errors(), 4);

    beam.setPosition({0, 0, 10});
    // With world space off, points are relative to the object: the beam at z = 10 moves the point
    // at 5000 to 5010.
    line.useWorldSpace = false;
    expectNear(line.worldPosition(1), {0, 0, 5010});
}

TEST(RenderComponents, RegisterOnceUnderTheirNames) {
    registerEngineComponents(ComponentRegistry::global());
    const ComponentType* camera = ComponentRegistry::global().find("Camera");
    registerEngineComponents(ComponentRegistry::global());
    // Registering twice must keep the first entry, so the pointer taken before the second call can
    // still be used below.
    EXPECT_EQ(ComponentRegistry::global().find("Camera"), camera);
    for (const char* name : {"Camera", "MeshRenderer", "LineRenderer", "Light"})
        EXPECT_NE(ComponentRegistry::global().find(name), nullptr) << name;
    EXPECT_NE(camera->field("orthographicSize"), nullptr);
}
