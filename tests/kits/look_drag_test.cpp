// The look drag area: drags on the free part of the screen into look axes, and through them into
// the third-person camera's orbit. Pointers are fed in screen pixels on a screen of the canvas's
// reference size, so screen and canvas units are the same here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/virtual_axes.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "kits/character/look_drag_area.h"
#include "kits/character/third_person_camera.h"
#include "kits/kit_components.h"

using namespace sky;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A control drawn above the area (a joystick, a button): counts the drags it receives.
struct DragCounter : Component, PointerHandler {
    int drags = 0;
    void onDrag(const PointerEvent&) override { ++drags; }
};

class LookDrag : public testing::Test {
protected:
    CapturingLog log;
    Engine engine;
    Input& input = engine.addModule<Input>();
    UiSystem& ui = engine.addModule<UiSystem>(input);
    SceneObject& areaObject = engine.scene().create("LookArea");
    LookDragArea* area = nullptr;
    SceneObject& stickObject = engine.scene().create("Stick");
    DragCounter& stick = stickObject.add<DragCounter>();
    float frameTime = kFrame;

    LookDrag() {
        registerKitComponents(ComponentRegistry::global());
        UiRect& full = areaObject.add<UiRect>();
        full.anchorMin = {0, 0};
        full.anchorMax = {1, 1};
        full.size = {0, 0};
        area = &areaObject.add<LookDragArea>();
        // Created after the area, so drawn above it: the lower-left 200 x 200 corner.
        UiRect& corner = stickObject.add<UiRect>();
        corner.anchorMin = corner.anchorMax = corner.pivot = {0, 0};
        corner.size = {200, 200};
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.tick(frameTime);
    }
    Vec2 axes() const { return {VirtualAxes::value("Mouse X"), VirtualAxes::value("Mouse Y")}; }
    void expectAxes(Vec2 expected, const std::string& what) {
        EXPECT_NEAR(axes().x, expected.x, 1e-5f) << what;
        EXPECT_NEAR(axes().y, expected.y, 1e-5f) << what;
    }
};

TEST_F(LookDrag, AxesReadTheMovementOfEachFrameAndZeroOnFramesWithoutItAndAfterTheRelease) {
    const float s = area->sensitivity;
    struct Step {
        const char* what;
        std::vector<std::pair<PointerAction, Vec2>> events;  // of pointer 1, fed before the frame
        Vec2 expected;                                       // the axes after the frame
    };
    const std::vector<Step> steps = {
        {"the press", {{PointerAction::Down, {600, 400}}}, {0, 0}},
        {"a move right and down", {{PointerAction::Move, {610, 395}}}, {10 * s, -5 * s}},
        {"held still", {}, {0, 0}},
        {"two moves in one frame add up",
         {{PointerAction::Move, {590, 400}}, {PointerAction::Move, {570, 415}}},
         {-40 * s, 20 * s}},
        {"moved and let go in one frame: that frame's movement",
         {{PointerAction::Move, {580, 415}}, {PointerAction::Up, {580, 415}}},
         {10 * s, 0}},
        {"the frame after the release", {}, {0, 0}},
    };
    for (const Step& step : steps) {
        for (const auto& [action, at] : step.events) {
            if (action == PointerAction::Down) input.pointerDown(1, at);
            if (action == PointerAction::Move) input.pointerMove(1, at);
            if (action == PointerAction::Up) input.pointerUp(1, at);
        }
        frames(1);
        expectAxes(step.expected, step.what);
    }
    EXPECT_FALSE(area->dragging());
}

TEST_F(LookDrag, OnlyThePointerThatBeganTheDragOnTheAreaCounts) {
    const float s = area->sensitivity;
    input.pointerDown(1, {600, 400});
    input.pointerMove(1, {610, 400});
    frames(1);
    ASSERT_TRUE(area->dragging());

    // A second finger on the stick drags it and a third presses the area itself: neither counts.
    input.pointerDown(2, {100, 100});
    input.pointerDown(3, {900, 500});
    frames(1);
    input.pointerMove(1, {620, 403});
    input.pointerMove(2, {150, 60});
    input.pointerMove(3, {700, 300});
    frames(1);
    EXPECT_EQ(stick.drags, 1);
    expectAxes({10 * s, 3 * s}, "the first finger's movement only");

    // Lifting the others neither ends the look nor sets the axes.
    input.pointerUp(2, {150, 60});
    input.pointerUp(3, {700, 300});
    input.pointerMove(1, {625, 403});
    frames(1);
    EXPECT_TRUE(area->dragging());
    expectAxes({5 * s, 0}, "still the first finger's");
    input.pointerUp(1, {625, 403});
    frames(1);
    expectAxes({0, 0}, "released");
    EXPECT_FALSE(area->dragging());
}

TEST_F(LookDrag, AxesLiveWhileTheAreaIsShownAndAreLeftAloneBetweenDrags) {
    EXPECT_TRUE(VirtualAxes::exists("Mouse X"));
    EXPECT_TRUE(VirtualAxes::exists("Mouse Y"));
    // Another input's value stays while nobody drags on the area.
    VirtualAxes::set("Mouse Y", 0.5f);
    frames(3);
    EXPECT_EQ(VirtualAxes::value("Mouse Y"), 0.5f);

    // Hidden in the middle of a drag: the axes go; shown again they are back at 0, and the drag
    // that was cut off does not drive them.
    input.pointerDown(1, {600, 400});
    input.pointerMove(1, {610, 400});
    frames(1);
    areaObject.hide();
    EXPECT_FALSE(VirtualAxes::exists("Mouse X"));
    EXPECT_FALSE(VirtualAxes::exists("Mouse Y"));
    areaObject.show();
    input.pointerMove(1, {650, 420});
    frames(1);
    expectAxes({0, 0}, "the cut-off drag");
    EXPECT_FALSE(area->dragging());

    // The names are read when the area is enabled.
    input.pointerUp(1, {650, 420});
    areaObject.hide();
    area->horizontalAxisName = "Look X";
    area->verticalAxisName = "Look Y";
    areaObject.show();
    EXPECT_FALSE(VirtualAxes::exists("Mouse X"));
    input.pointerDown(4, {600, 400});
    input.pointerMove(4, {600, 410});
    frames(1);
    EXPECT_NEAR(VirtualAxes::value("Look Y"), 10 * area->sensitivity, 1e-5f);
}

// The camera, its target and the area, built as a scene would have them.
class LookDragCamera : public LookDrag {
protected:
    SceneObject& target = engine.scene().create("Target");
    SceneObject& cameraObject = engine.scene().create("Camera");
    ThirdPersonCamera& camera = cameraObject.add<ThirdPersonCamera>();

    LookDragCamera() {
        camera.target = Ref<SceneObject>(target);
        camera.followSmooth = 0;
        frames(1);
    }
};

TEST_F(LookDragCamera, DragsTurnTheOrbitAndAQuarterOfTheCanvasIsAboutAQuarterTurnAtAnyFrameRate) {
    struct Case {
        const char* what;
        Vec2 drag;
        int steps;
        float frameTime;
        float yawChange, pitchChange;  // degrees
    };
    const Case cases[] = {
        {"a quarter of the canvas to the right", {320, 0}, 20, kFrame, 90, 0},
        {"the same in one step", {320, 0}, 1, kFrame, 90, 0},
        {"the same at 144 frames a second", {320, 0}, 20, 1.0f / 144, 90, 0},
        {"the same at 30 frames a second", {320, 0}, 20, 1.0f / 30, 90, 0},
        {"to the left", {-320, 0}, 16, kFrame, -90, 0},
        {"up raises the view", {0, 50}, 10, kFrame, 0, -14},
        {"down lowers it", {0, -50}, 10, kFrame, 0, 14},
    };
    for (const Case& c : cases) {
        frameTime = c.frameTime;
        camera.setOrbit(0, 10);
        const float yaw = camera.yaw(), pitch = camera.pitch();
        ASSERT_TRUE(ui.drag(areaObject, c.drag, c.steps)) << ui.lastError();
        frames(c.steps + 2);
        EXPECT_NEAR(deltaAngle(yaw, camera.yaw()), c.yawChange, 1) << c.what;
        EXPECT_NEAR(camera.pitch() - pitch, c.pitchChange, 0.1f) << c.what;
        // The view stays where the drag left it.
        const float after = camera.yaw();
        frames(5);
        EXPECT_EQ(camera.yaw(), after) << c.what;
    }
}

TEST_F(LookDragCamera, WithTimeStoppedADragTurnsNothing) {
    const float yaw = camera.yaw();
    Time::setScale(0);
    ASSERT_TRUE(ui.drag(areaObject, {200, 50}, 5)) << ui.lastError();
    frames(3);
    expectAxes({0, 0}, "no game time to turn in");
    frames(4);
    Time::setScale(1);
    frames(1);
    EXPECT_EQ(camera.yaw(), yaw);
}

TEST_F(LookDragCamera, ADragOnAControlAboveTheAreaLeavesTheViewAlone) {
    const float yaw = camera.yaw();
    ASSERT_TRUE(ui.drag(stickObject, {300, 100}, 10)) << ui.lastError();
    frames(12);
    EXPECT_EQ(stick.drags, 10);
    EXPECT_EQ(camera.yaw(), yaw);
}

}  // namespace
