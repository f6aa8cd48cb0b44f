// The movement joystick: knob travel in screen pixels, the virtual axes, release to rest, and the
// laser released by every drag. Pointers are fed as a finger would, through the UI's routing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/input/virtual_axes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/play/hero_joystick.h"
#include "tests/game/hero_kit_world.h"

using namespace skyrook;

namespace {

constexpr int finger = 7;
constexpr sky::Vec2 knobCanvas{200, 150};  // rest offset from the bottom-left anchor, canvas units

struct JoystickTest : skyrook::testing::HeroKitTest {
    sky::CapturingLog log;
    sky::Input* input = nullptr;
    sky::SceneObject* knob = nullptr;
    HeroJoystick* stick = nullptr;

    void SetUp() override {
        HeroKitTest::SetUp();
        input = &world().engine.addModule<sky::Input>();
        world().engine.addModule<sky::UiSystem>(*input);
    }

    /// The knob at its rest place, filled in before it is enabled (as a scene file would) and
    /// started by one frame.
    void makeStick(AxisOption axes = AxisOption::Both, int range = 100) {
        knob = &world().scene().create("Knob", world().find("HUD"));
        knob->hide();
        auto& rect = knob->add<sky::UiRect>();
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.size = {80, 80};
        rect.setAnchoredPosition(knobCanvas);
        stick = &knob->add<HeroJoystick>();
        stick->gamePlayScript = world().play;
        stick->axesToUse = axes;
        stick->MovementRange = range;
        knob->show();
        world().frames(1);
    }
    sky::Vec2 restScreen() const { return sky::canvasToScreen(knobCanvas); }
    void press() {
        input->pointerDown(finger, restScreen());
        world().frames(1);
    }
    /// One move of the pressed finger to `pixels` from the knob's rest place.
    void dragBy(sky::Vec2 pixels) {
        input->pointerMove(finger, restScreen() + pixels);
        world().frames(1);
    }
    void releaseAt(sky::Vec2 screen) {
        input->pointerUp(finger, screen);
        world().frames(1);
    }
    /// The knob's canvas offset from its rest place, in screen pixels.
    sky::Vec2 knobPixels() const {
        return (knob->get<sky::UiRect>()->anchoredPosition() - knobCanvas) * sky::canvasScale();
    }
    static float horizontal() { return sky::VirtualAxes::value("Horizontal"); }
    static float vertical() { return sky::VirtualAxes::value("Vertical"); }
    /// The laser as the power button leaves it while held.
    void laserOn() {
        kit().animator.setBool("leser", true);
        kit().beam.show();
    }
    bool laserReleased() { return !kit().animator.getBool("leser") && !kit().beam.shownSelf(); }
};

TEST_F(JoystickTest, DragsMoveTheKnobWithinRangeAndSetTheAxes) {
    struct Case {
        sky::Vec2 drag;   // screen pixels from rest
        sky::Vec2 knob;   // expected knob offset, pixels
        sky::Vec2 axes;
    };
    const float d = 100 / std::sqrt(2.0f);
    const Case cases[] = {
        {{250, 0}, {100, 0}, {1, 0}},
        {{0.9f, 0}, {0, 0}, {0, 0}},         // cut to a whole pixel: nothing
        {{-0.9f, -0.5f}, {0, 0}, {0, 0}},    // towards zero, not down
        {{-40.7f, 25.2f}, {-40, 25}, {-0.4f, 0.25f}},
        {{300, 300}, {d, d}, {d / 100, d / 100}},
        {{0, -100}, {0, -100}, {0, -1}},
    };
    makeStick();
    press();
    for (const Case& c : cases) {
        dragBy(c.drag);
        EXPECT_NEAR(knobPixels().x, c.knob.x, 1e-3) << c.drag.x << "," << c.drag.y;
        EXPECT_NEAR(knobPixels().y, c.knob.y, 1e-3) << c.drag.x << "," << c.drag.y;
        EXPECT_NEAR(horizontal(), c.axes.x, 1e-4) << c.drag.x << "," << c.drag.y;
        EXPECT_NEAR(vertical(), c.axes.y, 1e-4) << c.drag.x << "," << c.drag.y;
    }
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(JoystickTest, TravelIsInScreenPixelsOnAScaledCanvas) {
    sky::Screen::setSize(2560, 1440);  // two pixels per canvas unit
    makeStick();
    press();
    dragBy({250, 0});
    EXPECT_NEAR(knobPixels().x, 100, 1e-3);
    EXPECT_NEAR(knob->get<sky::UiRect>()->anchoredPosition().x - knobCanvas.x, 50, 1e-3);
    EXPECT_NEAR(horizontal(), 1, 1e-4);
    dragBy({0, 50});
    EXPECT_NEAR(vertical(), 0.5f, 1e-4);
}

TEST_F(JoystickTest, OnlyVerticalIgnoresSidewaysButStillReleasesTheLaser) {
    makeStick(AxisOption::OnlyVertical);
    EXPECT_FALSE(sky::VirtualAxes::exists("Horizontal"));
    EXPECT_TRUE(sky::VirtualAxes::exists("Vertical"));
    press();
    laserOn();
    dragBy({250, 0});
    EXPECT_EQ(knobPixels(), sky::Vec2(0, 0));
    EXPECT_FLOAT_EQ(vertical(), 0);
    EXPECT_FALSE(sky::VirtualAxes::exists("Horizontal"));
    EXPECT_TRUE(laserReleased());
    dragBy({250, 60});
    EXPECT_EQ(knobPixels(), sky::Vec2(0, 60));
    EXPECT_NEAR(vertical(), 0.6f, 1e-4);
}

TEST_F(JoystickTest, ReleaseAnywhereReturnsToRest) {
    makeStick();
    press();
    dragBy({-70, 45});
    releaseAt({1100, 650});
    EXPECT_EQ(knobPixels(), sky::Vec2(0, 0));
    EXPECT_FLOAT_EQ(horizontal(), 0);
    EXPECT_FLOAT_EQ(vertical(), 0);
}

TEST_F(JoystickTest, EveryDragReleasesTheLaserEvenWithoutMoving) {
    makeStick();
    press();
    for (sky::Vec2 drag : {sky::Vec2(0.5f, 0), sky::Vec2(0.2f, 0.3f), sky::Vec2(80, 0)}) {
        laserOn();
        dragBy(drag);
        EXPECT_TRUE(laserReleased()) << drag.x;
    }
}

TEST_F(JoystickTest, WithoutTravelTheKnobStaysAndTheAxesReadZero) {
    for (int range : {0, -20}) {
        makeStick(AxisOption::Both, range);
        press();
        dragBy({60, -30});
        EXPECT_EQ(knobPixels(), sky::Vec2(0, 0)) << range;
        EXPECT_FLOAT_EQ(horizontal(), 0) << range;
        EXPECT_FLOAT_EQ(vertical(), 0) << range;
        releaseAt(restScreen());
        knob->destroy();
        world().frames(1);
    }
}

TEST_F(JoystickTest, HidingTheStickRemovesItsAxesAndShowingMakesThemAgain) {
    makeStick();
    press();
    dragBy({50, 0});
    knob->hide();
    EXPECT_FALSE(sky::VirtualAxes::exists("Horizontal"));
    EXPECT_FALSE(sky::VirtualAxes::exists("Vertical"));
    knob->show();
    EXPECT_TRUE(sky::VirtualAxes::exists("Horizontal"));
    EXPECT_FLOAT_EQ(horizontal(), 0);
}

}  // namespace
