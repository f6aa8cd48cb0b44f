/*
 * Drives a map camera hung under a followed object, ticking a bare engine at 60 frames per second
 * and checking local position, orthographic size and the enabled flag. Pan input goes in through
 * the virtual axes "Map X" and "Map Y", which keep their value until set again, so a test zeroes
 * an axis once it has panned enough. The first tick starts the component, placing the rig and
 * taking over the camera's size, so the fixture's settings must be made before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/input/virtual_axes.h"
#include "engine/render/camera.h"
#include "game/frontend/map_camera.h"
#include "tests/support/game_fixture.h"

using namespace skyrook;

namespace {

// The map camera under a followed object that stands somewhere in the city.
struct MapCameraTest : GameStateTest {
    // Members initialise in declaration order: the engine must come first, because the references
    // below point into its scene, and the followed object must precede the rig parented to it.
    sky::Engine engine;
    sky::SceneObject& followed = engine.scene().create("Hero");
    sky::SceneObject& rig = engine.scene().create("MapCamera", &followed);
    sky::Camera& camera = rig.add<sky::Camera>();
    MapCamera& map = rig.add<MapCamera>();

    void SetUp() override {
        GameStateTest::SetUp();
        sky::VirtualAxes::registerAxis("Map X");
        sky::VirtualAxes::registerAxis("Map Y");
        followed.setPosition({300, 0, -120});
        rig.setLocalPosition({7, 3, 9});  // wherever the scene left it
        camera.orthographic = true;
        camera.orthographicSize = 20;
        map.mapCamera = &camera;
        map.sensitivity = 2;
        map.speed = 0.1f;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.tick(1.0f / 60.0f);
    }
};

TEST_F(MapCameraTest, HangsFiftyUnitsAboveItsParentAndTakesTheZoomFromTheCamera) {
    frames(3);
    EXPECT_EQ(rig.localPosition(), sky::Vec3(0, 50, 0));
    EXPECT_EQ(rig.position(), sky::Vec3(300, 50, -120));
    EXPECT_FLOAT_EQ(map.zoomCurretnValue, 20);
}

TEST_F(MapCameraTest, AxesPanAlongTheParentsAxesEveryFrame) {
    struct Case {
        float mapX, mapY;
        sky::Vec3 perFrame;  // local movement per frame at sensitivity 2
    };
    // Local x moves by Map Y times sensitivity and local z by minus Map X times sensitivity:
    // (-0.5, 0.5) at 2 gives (1, 0, 1).
    const Case cases[] = {{1, 0, {0, 0, -2}}, {0, 1, {2, 0, 0}}, {-0.5f, 0.5f, {1, 0, 1}}};
    followed.setEulerAngles({0, 90, 0});  // the parent's axes, not the world's
    for (const Case& c : cases) {
        map.FindCurrentLocation();
        // The previous case's axis values must be cleared before the settling frame, or that frame
        // would pan too and the three counted frames would start off centre.
        sky::VirtualAxes::set("Map X", 0);
        sky::VirtualAxes::set("Map Y", 0);
        frames(1);
        sky::VirtualAxes::set("Map X", c.mapX);
        sky::VirtualAxes::set("Map Y", c.mapY);
        frames(3);
        EXPECT_EQ(rig.localPosition(), sky::Vec3(0, 50, 0) + 3.0f * c.perFrame) << c.mapX << " " << c.mapY;
        EXPECT_EQ(map.newPosition, rig.localPosition());
    }
}

TEST_F(MapCameraTest, AxesThatDoNotExistLeaveTheMapWhereItIs) {
    sky::VirtualAxes::clearAll();
    frames(5);
    EXPECT_EQ(rig.localPosition(), sky::Vec3(0, 50, 0));
}

TEST_F(MapCameraTest, SmoothPanningCoversATenthOfTheRemainingWayEachFrame) {
    map.smooth = true;
    frames(1);  // start: placed at (0, 50, 0), then already glides towards it
    // The target is 5 * 2 = 10. A tenth of what remains is covered per frame: 1, then 1 + 0.9 =
    // 1.9, then 1.9 + 0.81 = 2.71.
    sky::VirtualAxes::set("Map Y", 5);  // target x = 10 after one frame
    frames(1);
    sky::VirtualAxes::set("Map Y", 0);
    EXPECT_NEAR(rig.localPosition().x, 1, 1e-4f);
    frames(1);
    EXPECT_NEAR(rig.localPosition().x, 1.9f, 1e-4f);
    frames(1);
    EXPECT_NEAR(rig.localPosition().x, 2.71f, 1e-4f);
    EXPECT_FLOAT_EQ(rig.localPosition().y, 50);
}

TEST_F(MapCameraTest, ZoomStepsAreCountedAlwaysButAppliedOnlyWithinFiveAndFifty) {
    enum Step { In, Out };
    struct Case {
        float startSize;
        std::vector<Step> steps;
        std::vector<float> values;  // zoomCurretnValue after each step
        std::vector<float> sizes;   // the camera's orthographic size after each step
    };
    // ZoomIn raises the value and is held back from 50 up, while ZoomOut lowers it and is held
    // back from 5 down. Each limit binds in one direction: stepping out from 51 applies 50,
    // although stepping in to 50 did not.
    const Case cases[] = {
        {48, {In, In, In, Out}, {49, 50, 51, 50}, {49, 49, 49, 50}},
        {6, {Out, Out, In}, {5, 4, 5}, {6, 6, 5}},
    };
    for (const Case& c : cases) {
        // No frame runs in this test, so the value is not taken from the camera and both must be
        // set by hand.
        map.zoomCurretnValue = c.startSize;
        camera.orthographicSize = c.startSize;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i] == In ? map.ZoomIn() : map.ZoomOut();
            EXPECT_FLOAT_EQ(map.zoomCurretnValue, c.values[i]) << c.startSize << " step " << i;
            EXPECT_FLOAT_EQ(camera.orthographicSize, c.sizes[i]) << c.startSize << " step " << i;
        }
    }
}

TEST_F(MapCameraTest, ShowMapOpensAndRecentresCloseMapClosesAndKeepsPanAndZoom) {
    frames(1);
    map.CloseMap();
    EXPECT_FALSE(camera.enabled());
    sky::VirtualAxes::set("Map X", 1);
    frames(2);  // the map pans while closed too
    sky::VirtualAxes::set("Map X", 0);
    map.ZoomIn();
    map.CloseMap();
    frames(1);
    // Two frames at Map X 1 and sensitivity 2 give z = -4, and the second CloseMap leaves that pan
    // in place.
    EXPECT_EQ(rig.localPosition(), sky::Vec3(0, 50, -4));
    EXPECT_FLOAT_EQ(camera.orthographicSize, 21);

    map.ShowMap();
    EXPECT_TRUE(camera.enabled());
    frames(1);
    EXPECT_EQ(rig.localPosition(), sky::Vec3(0, 50, 0));
    EXPECT_FLOAT_EQ(camera.orthographicSize, 21);
    EXPECT_FLOAT_EQ(map.zoomCurretnValue, 21);
}

TEST_F(MapCameraTest, FindCurrentLocationRecentresWithoutOpening) {
    frames(1);
    map.CloseMap();
    sky::VirtualAxes::set("Map Y", 1);
    frames(2);
    sky::VirtualAxes::set("Map Y", 0);
    map.FindCurrentLocation();
    frames(1);
    EXPECT_EQ(rig.localPosition(), sky::Vec3(0, 50, 0));
    EXPECT_FALSE(camera.enabled());
}

}  // namespace
