#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "game/powers/intelligent_distance_calculator.h"
#include "tests/support/game_fixture.h"

using namespace skyrook;

namespace {

// A camera at the origin looking along +z, the HUD arrow with its marker, and one target.
struct DistanceArrowTest : GameStateTest {
    sky::Engine engine;
    sky::CapturingLog log;
    sky::SceneObject& camera = engine.scene().create("Camera");
    sky::SceneObject& target = engine.scene().create("Target");
    IntelligentDistanceCalculator* arrow = nullptr;
    sky::SceneObject* pointer = nullptr;
    sky::SceneObject* marker = nullptr;
    sky::Text* pointerText = nullptr;
    sky::Text* markerText = nullptr;

    void SetUp() override {
        GameStateTest::SetUp();
        camera.add<sky::Camera>();
        // The HUD fills the canvas; the marker is anchored at its lower-left corner.
        sky::SceneObject& hud = engine.scene().create("HUD");
        auto& hudRect = hud.add<sky::UiRect>();
        hudRect.anchorMin = {0, 0};
        hudRect.anchorMax = {1, 1};
        hudRect.size = {0, 0};
        arrow = &hud.add<IntelligentDistanceCalculator>();
        pointer = &engine.scene().create("Pointer", &hud);
        pointer->add<sky::UiRect>();
        marker = &engine.scene().create("Marker", &hud);
        auto& markerRect = marker->add<sky::UiRect>();
        markerRect.anchorMin = markerRect.anchorMax = {0, 0};
        sky::SceneObject& pointerLabel = engine.scene().create("PointerDistance", &hud);
        pointerLabel.add<sky::UiRect>();
        pointerText = &pointerLabel.add<sky::Text>();
        markerText = &engine.scene().create("MarkerDistance", marker).add<sky::Text>();

        arrow->playerCamera = &camera;
        arrow->targetDestination = &target;
        arrow->arrow2D_Object = pointer;
        arrow->arrowImage = &pointer->add<sky::Image>();
        arrow->destinatonImage = &marker->add<sky::Image>();
        arrow->distanceWithArrow_Text = pointerText;
        arrow->distanceOnDestination_Text = markerText;
    }

    void frameWithTargetAt(sky::Vec3 p) {
        target.setPosition(p);
        engine.tick(1.0f / 60.0f);
    }
    bool markerMode() const {
        return marker->shownSelf() && !pointer->shownSelf() && !pointerText->object().shownSelf();
    }
    bool arrowMode() const {
        return !marker->shownSelf() && pointer->shownSelf() && pointerText->object().shownSelf();
    }
    sky::Vec2 markerCanvasPoint() const { return marker->get<sky::UiRect>()->anchoredPosition(); }
};

TEST_F(DistanceArrowTest, TargetAheadGetsTheMarkerWithItsDistance) {
    struct Case {
        float ahead;
        const char* text;
    };
    // Halves round to the even neighbour; nearer than 3 shows a blank.
    for (Case c : {Case{2.9f, " "}, Case{3.0f, "3m"}, Case{3.5f, "4m"}, Case{4.5f, "4m"}, Case{125.4f, "125m"}}) {
        frameWithTargetAt({0, 0, c.ahead});
        EXPECT_TRUE(markerMode()) << c.ahead;
        EXPECT_EQ(markerText->text, c.text) << c.ahead;
        EXPECT_FLOAT_EQ(arrow->totalDistance, c.ahead);
    }
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(DistanceArrowTest, MarkerFloatsFiftyPixelsAboveTheTarget) {
    frameWithTargetAt({0, 0, 10});
    EXPECT_NEAR(arrow->destinationPosition.x, 640, 1e-3);
    EXPECT_NEAR(arrow->destinationPosition.y, 360, 1e-3);
    EXPECT_NEAR(arrow->destinationPosition.z, 10, 1e-4);
    EXPECT_NEAR(markerCanvasPoint().x, 640, 1e-3);
    EXPECT_NEAR(markerCanvasPoint().y, 410, 1e-3);
    // The marker's rect is centred on that canvas point.
    EXPECT_NEAR(marker->get<sky::UiRect>()->canvasRect().center().y, 410, 1e-3);

    // On a screen twice the reference size, 50 pixels are 25 canvas units.
    sky::Screen::setSize(2560, 1440);
    frameWithTargetAt({0, 0, 10});
    EXPECT_NEAR(arrow->destinationPosition.y, 720, 1e-3);
    EXPECT_NEAR(markerCanvasPoint().x, 640, 1e-3);
    EXPECT_NEAR(markerCanvasPoint().y, 385, 1e-3);
}

TEST_F(DistanceArrowTest, AboveTheViewButWithinItsWidthStillCountsAsOnScreen) {
    frameWithTargetAt({0, 100, 10});
    EXPECT_TRUE(markerMode());
    EXPECT_GT(markerCanvasPoint().y, sky::canvasSize.y);  // placed off the top of the screen
}

TEST_F(DistanceArrowTest, TargetOffScreenTurnsTheArrowTowardsIt) {
    struct Case {
        sky::Vec3 at;
        float zAngle;  // atan2(x, z - 3) in degrees
        const char* text;
    };
    // Behind, half a unit ahead (too near to count as on screen), and off to either side.
    for (Case c : {Case{{0, 0, -10}, 180, "10m"}, Case{{0, 0, 0.5f}, 180, "0m"}, Case{{10, 0, 3}, 90, "10m"},
                   Case{{-40, 0, 3}, -90, "40m"}}) {
        frameWithTargetAt(c.at);
        EXPECT_TRUE(arrowMode()) << c.text;
        const sky::Quat expected = sky::fromEuler({0, 180, c.zAngle});
        EXPECT_LT(sky::angleBetween(pointer->localRotation(), expected), 0.01f) << c.text;
        EXPECT_EQ(pointerText->text, c.text);
    }
}

TEST_F(DistanceArrowTest, WithoutATargetNothingChanges) {
    frameWithTargetAt({0, 0, 10});
    const sky::Vec2 placed = markerCanvasPoint();
    arrow->targetDestination.reset();
    frameWithTargetAt({0, 0, -30});
    EXPECT_TRUE(markerMode());
    EXPECT_EQ(markerText->text, "10m");
    EXPECT_FLOAT_EQ(arrow->totalDistance, 10);
    EXPECT_EQ(markerCanvasPoint(), placed);

    // A destroyed target reads as no target from the end of the frame in which it went.
    arrow->targetDestination = &target;
    target.destroy();
    engine.tick(1.0f / 60.0f);
    pointerText->text = "kept";
    engine.tick(1.0f / 60.0f);
    EXPECT_TRUE(arrowMode());
    EXPECT_EQ(pointerText->text, "kept");
    EXPECT_EQ(log.errors(), 0);
}

}  // namespace
