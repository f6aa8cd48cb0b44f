/*
 * Feeds key and pointer events to the Input module by hand and checks what can be read from it
 * after each engine tick. Fed events are queued until the tick's input stage, so a test feeds
 * first, runs a frame, then reads; down, up and phase results describe that one frame only. The
 * last tests cover the virtual axes, which are set and read directly, with no tick between.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/virtual_axes.h"

using namespace sky;

namespace {

// The three answers for one key, compared as a whole so that a failing check covers all of them at
// once.
struct KeyState {
    bool down, held, up;
    bool operator==(const KeyState&) const = default;
};

KeyState read(const Input& input, const char* name) { return {input.keyDown(name), input.key(name), input.keyUp(name)}; }

class InputTest : public testing::Test {
protected:
    // Declared before `input`, whose initializer calls into it; members are built in declaration
    // order.
    Engine engine;
    Input& input = engine.addModule<Input>();
    void frame() { engine.tick(1.0f / 60); }
};

}  // namespace

TEST_F(InputTest, KeyGoesDownIsHeldAndGoesUpAcrossFrames) {
    input.pressKey("W");
    EXPECT_EQ(read(input, "W"), (KeyState{false, false, false})) << "fed keys wait for the input stage";
    frame();
    EXPECT_EQ(read(input, "W"), (KeyState{true, true, false}));
    input.pressKey("W");  // a repeat while held is not a new press
    frame();
    EXPECT_EQ(read(input, "W"), (KeyState{false, true, false}));
    input.releaseKey("W");
    frame();
    EXPECT_EQ(read(input, "W"), (KeyState{false, false, true}));
    frame();
    EXPECT_EQ(read(input, "W"), (KeyState{false, false, false}));
}

TEST_F(InputTest, TapWithinOneFrameReadsDownAndUpButNotHeld) {
    input.pressKey("Escape");
    // Press and release both land before the tick, so the frame reports both edges, while `held`
    // gives the state at its end: false.
    input.releaseKey("Escape");
    frame();
    EXPECT_EQ(read(input, "Escape"), (KeyState{true, false, true}));
    EXPECT_EQ(read(input, "Space"), (KeyState{false, false, false}));
}

TEST_F(InputTest, KeyNamesIgnoreCaseAndUnknownNamesAreRefused) {
    // In place before the first key is fed, because the refusal of "Esc" is logged by the press
    // itself.
    CapturingLog log;
    input.pressKey("escape");
    input.pressKey("f");
    input.pressKey("Esc");
    frame();
    EXPECT_TRUE(input.key("Escape"));
    EXPECT_TRUE(input.key("F"));
    EXPECT_EQ(log.count("unknown key name \"Esc\""), 1);
    // Read twice on purpose: the two reads must add one message between them, worded differently
    // from the one for the press.
    EXPECT_FALSE(input.key("Esc"));
    EXPECT_FALSE(input.key("Esc"));
    EXPECT_EQ(log.count("a key named \"Esc\" does not exist"), 1) << "a wrong name read every frame is reported once";
    for (const char* name : {"F3", "F11", "Return", "Up", "Down", "Left", "Right", "7", "Z"})
        EXPECT_EQ(Input::canonicalKey(name), name);
    EXPECT_EQ(Input::canonicalKey("RETURN"), "Return");
    // An empty result marks a name that is not known.
    EXPECT_EQ(Input::canonicalKey("F13"), "");
}

TEST_F(InputTest, TwoPointersAtOnceEachWithTheirOwnPhase) {
    input.pointerDown(1, {100, 100});
    input.pointerDown(2, {900, 200});
    input.pointerMove(2, {905, 210});
    frame();
    // Fatal on a wrong count, because the lines below dereference the pointers looked up by id.
    ASSERT_EQ(input.pointerCount(), 2);
    EXPECT_EQ(input.pointer(1)->phase, PointerPhase::Began);
    // Pointer 2 also moved before the tick, yet Began wins over Moved in the frame of the press.
    // The movement still shows in its delta: (905, 210) minus (900, 200) is (5, 10).
    EXPECT_EQ(input.pointer(2)->phase, PointerPhase::Began);
    EXPECT_EQ(input.pointer(2)->delta, Vec2(5, 10)) << "a pointer that began this frame counts from its press";

    input.pointerMove(1, {130, 90});
    // The two moves give (30, -10) and (10, 5), which add up to (40, -5). The press position stays
    // at (100, 100).
    input.pointerMove(1, {140, 95});
    frame();
    EXPECT_EQ(input.pointer(1)->phase, PointerPhase::Moved);
    EXPECT_EQ(input.pointer(1)->delta, Vec2(40, -5)) << "moves within a frame add up";
    EXPECT_EQ(input.pointer(1)->pressPosition, Vec2(100, 100));
    EXPECT_EQ(input.pointer(2)->phase, PointerPhase::Stationary);
    EXPECT_EQ(input.pointer(2)->delta, Vec2(0, 0));

    // Lifted where it already was; the pointer stays listed for one more frame so that readers can
    // see Ended, and is gone after the next tick.
    input.pointerUp(2, {905, 210});
    frame();
    ASSERT_EQ(input.pointerCount(), 2) << "an ended pointer is listed in the frame it ended";
    EXPECT_EQ(input.pointer(2)->phase, PointerPhase::Ended);
    EXPECT_EQ(input.pointer(1)->phase, PointerPhase::Stationary);
    frame();
    ASSERT_EQ(input.pointerCount(), 1);
    EXPECT_EQ(input.pointers()[0].id, 1);
}

TEST_F(InputTest, PointerEventsOfTheFrameKeepFeedOrderAndDropNonsense) {
    CapturingLog log;
    input.pointerMove(0, {10, 10});  // a mouse hovering, not pressed
    input.pointerUp(3, {0, 0});      // never went down
    input.pointerDown(0, {10, 10});
    // The second press is logged and dropped, so it adds no event.
    input.pointerDown(0, {12, 10});  // twice
    input.pointerMove(0, {20, 10});
    input.pointerUp(0, {20, 10});
    frame();
    const auto& events = input.pointerEvents();
    // Six calls leave four events: the release of pointer 3 and the repeated press are dropped.
    // The size check is fatal because the list is indexed below.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].action, PointerAction::Move);
    // Both moves are kept; `pressed` tells the hover before the press from the drag after it.
    EXPECT_FALSE(events[0].pressed);
    EXPECT_EQ(events[1].action, PointerAction::Down);
    EXPECT_EQ(events[2].action, PointerAction::Move);
    EXPECT_TRUE(events[2].pressed);
    EXPECT_EQ(events[3].action, PointerAction::Up);
    EXPECT_EQ(log.count("pointer 3 went up without going down"), 1);
    EXPECT_EQ(log.count("pointer 0 went down twice"), 1);
    EXPECT_EQ(input.pointer(0)->phase, PointerPhase::Ended);
    frame();
    EXPECT_TRUE(input.pointerEvents().empty());
    EXPECT_EQ(input.pointerCount(), 0);
}

TEST(InputModule, GetFindsTheModuleOfTheRunningEngine) {
    Engine engine;
    // An engine alone is not enough: the lookup throws until the module has been added.
    EXPECT_THROW(Input::get(), MissingReference);
    Input& input = engine.addModule<Input>();
    EXPECT_EQ(&Input::get(), &input);
}

TEST(VirtualAxes, RegisterSetReadRemove) {
    Engine engine;
    EXPECT_FALSE(VirtualAxes::exists("Horizontal"));
    // An unknown axis reads as zero, so a caller that has to tell it from a centred one must ask
    // `exists`.
    EXPECT_EQ(VirtualAxes::value("Horizontal"), 0.0f);
    EXPECT_FALSE(VirtualAxes::set("Horizontal", 0.5f)) << "setting an unknown axis does not make one";
    EXPECT_FALSE(VirtualAxes::exists("Horizontal"));

    VirtualAxes::registerAxis("Horizontal");
    VirtualAxes::registerAxis("Vertical");
    EXPECT_TRUE(VirtualAxes::set("Horizontal", -0.75f));
    EXPECT_TRUE(VirtualAxes::set("Vertical", 1.0f));
    EXPECT_EQ(VirtualAxes::value("Horizontal"), -0.75f);
    EXPECT_EQ(VirtualAxes::value("Vertical"), 1.0f);

    VirtualAxes::registerAxis("Vertical");  // a new axis under the same name replaces the old one
    EXPECT_TRUE(VirtualAxes::exists("Vertical"));
    // The 1.0 set above is gone: registering a name again starts it from zero.
    EXPECT_EQ(VirtualAxes::value("Vertical"), 0.0f);

    VirtualAxes::remove("Horizontal");
    EXPECT_FALSE(VirtualAxes::exists("Horizontal"));
    EXPECT_EQ(VirtualAxes::value("Horizontal"), 0.0f);
    EXPECT_TRUE(VirtualAxes::exists("Vertical"));
    VirtualAxes::clearAll();
    EXPECT_FALSE(VirtualAxes::exists("Vertical"));
}

TEST(VirtualAxes, SurviveASceneChange) {
    Engine engine;
    VirtualAxes::registerAxis("Horizontal");
    VirtualAxes::set("Horizontal", 0.25f);
    engine.replaceScene("Next");
    // The value is read after a full frame has run with the replacement requested.
    engine.tick(0.1f);
    EXPECT_EQ(VirtualAxes::value("Horizontal"), 0.25f);
}
