/*
 * Feeds pointer events into the Input module, or scripted ones through UiSystem, and checks which
 * UI component hears them after a frame. The fixture builds rects from their lower-left corner on
 * a canvas of 1280 by 720 units. Recorder components write what they hear into one shared list,
 * and Sink components count the calls made through bindings. Pointer input is queued and routed
 * when the engine ticks, so a test has to run a frame before it looks at the result. The layout
 * tests read rects directly, without a frame.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer_area.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

using namespace sky;

namespace {

// Writes every pointer event it receives as "Name.kind" (and the pointer id when asked).
struct Recorder : Component, PointerHandler {
    // May stay null: the events are then still kept in the recorder itself, but nothing is written
    // to the common list.
    std::vector<std::string>* out = nullptr;
    std::vector<PointerEvent> events;
    void note(const char* kind, const PointerEvent& e) {
        // The event is copied, so a test can look at its position and delta after the frame is
        // over.
        events.push_back(e);
        if (out) out->push_back(object().name() + "." + kind);
    }
    void onPointerDown(const PointerEvent& e) override { note("down", e); }
    void onPointerUp(const PointerEvent& e) override { note("up", e); }
    void onClick(const PointerEvent& e) override { note("click", e); }
    void onBeginDrag(const PointerEvent& e) override { note("beginDrag", e); }
    void onDrag(const PointerEvent& e) override { note("drag", e); }
    void onEndDrag(const PointerEvent& e) override { note("endDrag", e); }
    void onPointerEnter(const PointerEvent& e) override { note("enter", e); }
    void onPointerExit(const PointerEvent& e) override { note("exit", e); }
};

// What scene bindings call: a count and a list of received numbers.
struct Sink : Component {
    int count = 0;
    std::vector<float> values;
    void bump() { ++count; }
    void take(float v) { values.push_back(v); }
    static void describe(Schema<Sink>& s) { s.op("Bump", &Sink::bump).op("Take", &Sink::take); }
};

class UiTest : public testing::Test {
protected:
    // Declared before the engine: the scene's components point at them until the engine ends.
    ComponentRegistry registry;
    std::vector<std::string> heard;
    Engine engine;
    // Members are initialised in the order they are declared: the engine has to exist before a
    // module is added, and Input before the UiSystem that is given a reference to it.
    Input& input = engine.addModule<Input>();
    UiSystem& ui = engine.addModule<UiSystem>(input);

    UiTest() { registry.add<Sink>("Sink"); }

    void frame() { engine.tick(1.0f / 60); }

    // A rect with its lower-left corner at `min` on the canvas (or in the parent's rect).
    SceneObject& box(const std::string& name, Vec2 min, Vec2 size, SceneObject* parent = nullptr) {
        SceneObject& o = engine.scene().create(name, parent);
        UiRect& r = o.add<UiRect>();
        // With anchors and pivot at zero the position is the lower-left corner measured from the
        // parent's, and the size is the plain size.
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.setAnchoredPosition(min);
        r.size = size;
        return o;
    }
    Recorder& recorder(SceneObject& o) {
        Recorder& r = o.add<Recorder>();
        r.out = &heard;
        return r;
    }
    // Builds the binding by hand as a scene file would describe it. The operation is looked up by
    // name in the fixture's registry, so this relies on the constructor having registered Sink.
    Binding call(Sink& sink, const char* op) {
        Binding b;
        b.target = Ref<Component>(sink);
        b.operation = registry.find("Sink")->operation(op);
        return b;
    }
    // A finger tap at a canvas point (the screen is the reference size here).
    void tap(int id, Vec2 p) {
        // Down and up are queued together and routed in the one frame that follows, so a tap is
        // over when tap returns.
        input.pointerDown(id, p);
        input.pointerUp(id, p);
        frame();
    }
};

}  // namespace

// ---- layout ----

TEST_F(UiTest, LayoutFollowsAnchorsPivotAndSizeInsideTheParent) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Rect expected;
    };
    // The size is added to the span between the anchors, and the pivot decides which point of the
    // rect sits on the anchor. Centred: 640 - 0.5 * 100 = 590. Top-right: 1280 - 5 - 40 = 1235.
    // Stretched with a margin: 1280 - 20 = 1260 wide, and centred it starts at 640 - 630 = 10.
    const Case cases[] = {
        {"defaults: centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {{590, 310}, {100, 100}}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 60}, {{10, 20}, {50, 60}}},
        {"top-right, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {40, 30}, {{1235, 685}, {40, 30}}},
        {"stretched with a margin", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, {{10, 10}, {1260, 700}}},
        {"bottom strip", {0, 0}, {1, 0}, {.5f, 0}, {0, 8}, {0, 50}, {{0, 8}, {1280, 50}}},
    };
    for (const Case& c : cases) {
        SceneObject& o = engine.scene().create(c.what);
        UiRect& r = o.add<UiRect>();
        r.anchorMin = c.anchorMin, r.anchorMax = c.anchorMax, r.pivot = c.pivot;
        r.setAnchoredPosition(c.position), r.size = c.size;
        const Rect got = r.canvasRect();
        EXPECT_EQ(got.min, c.expected.min) << c.what;
        EXPECT_EQ(got.size, c.expected.size) << c.what;
    }
}

TEST_F(UiTest, NestedRectsLayOutInTheirParentAndScaleWithIt) {
    SceneObject& panel = box("Panel", {100, 100}, {200, 100});
    SceneObject& corner = engine.scene().create("Corner", &panel);
    UiRect& c = corner.add<UiRect>();
    c.anchorMin = c.anchorMax = c.pivot = {1, 1};
    c.size = {50, 50};
    // The panel's top-right corner is at (300, 200), and the corner rect hangs there by its own
    // top-right: 300 - 50 = 250 and 200 - 50 = 150.
    EXPECT_EQ(c.canvasRect().min, Vec2(250, 150));
    SceneObject& inner = box("Inner", {10, 10}, {20, 20}, &corner);
    EXPECT_EQ(inner.get<UiRect>()->canvasRect().min, Vec2(260, 160));

    // The local position is the offset from the anchor, so moving the panel moves its children;
    // scale takes part too, about the pivot.
    panel.setLocalPosition({500, 500, 0});
    // The panel's top-right corner is now (700, 600), so the child follows to 700 - 50 and 600 -
    // 50.
    EXPECT_EQ(c.canvasRect().min, Vec2(650, 550));
    panel.setLocalPosition({100, 100, 0});
    corner.setLocalScale({2, 2, 1});
    // The pivot stays at (300, 200) while the size doubles to 100, so the rect grows to the left
    // and downwards.
    EXPECT_EQ(c.canvasRect().min, Vec2(200, 100));
    EXPECT_EQ(c.canvasRect().size, Vec2(100, 100));
    // The child's offset of 10 counts double inside a parent scaled by 2: 200 + 20 and 100 + 20.
    EXPECT_EQ(inner.get<UiRect>()->canvasRect().min, Vec2(220, 120)) << "children scale with their parent";
    EXPECT_EQ(inner.get<UiRect>()->canvasRect().size, Vec2(40, 40));

    // An object whose parent has no UiRect is placed on the whole canvas.
    SceneObject& plain = engine.scene().create("Plain");
    SceneObject& child = box("Child", {5, 5}, {10, 10}, &plain);
    EXPECT_EQ(child.get<UiRect>()->canvasRect().min, Vec2(5, 5));
    // The far corner itself still belongs to the rect, unlike in the overlap test below, where a
    // shared edge does not count.
    EXPECT_TRUE(child.get<UiRect>()->contains({15, 15}));
    EXPECT_FALSE(child.get<UiRect>()->contains({15.5f, 15}));
}

TEST(RectTest, OverlapsWhenTheyShareAreaNotWhenTheyOnlyTouch) {
    const Rect a{{0, 0}, {10, 10}};
    struct Case {
        Rect b;
        bool overlaps;
    } cases[] = {
        {{{5, 5}, {10, 10}}, true},     // corners crossed
        {{{2, 2}, {2, 2}}, true},       // inside
        {{{-5, -5}, {30, 30}}, true},   // all round
        {{{10, 0}, {5, 10}}, false},    // touching the right edge
        {{{0, -10}, {10, 10}}, false},  // touching the bottom edge
        {{{20, 20}, {5, 5}}, false},    // apart
        {{{3, 3}, {0, 0}}, false},      // no area
    };
    // Each pair is asked both ways round, because the answer must not depend on which rect is
    // asked.
    for (const Case& c : cases) {
        EXPECT_EQ(a.overlaps(c.b), c.overlaps) << c.b.min.x << "," << c.b.min.y << " " << c.b.size.x << "x" << c.b.size.y;
        EXPECT_EQ(c.b.overlaps(a), c.overlaps) << "not symmetric";
    }
}

// Each of the four exits takes a rect just clear of the one it crossed, `gap` apart, and no
// farther: one unit less and it would still cross.
TEST(RectTest, EachExitLeavesTheOtherRectByTheGapAndTheMovedRectIsClear) {
    const Rect panel{{100, 100}, {50, 20}};
    const Rect label{{120, 110}, {30, 30}};
    const Rect::Exits e = label.exitsFrom(panel, 6);
    EXPECT_EQ(e.up, Vec2(0, 16));      // its bottom to the panel's top (120) plus 6
    EXPECT_EQ(e.down, Vec2(0, -46));   // its top (140) to the panel's bottom (100) less 6
    EXPECT_EQ(e.left, Vec2(-56, 0));   // its right (150) to the panel's left (100) less 6
    EXPECT_EQ(e.right, Vec2(36, 0));   // its left to the panel's right (150) plus 6
    for (const Vec2 by : {e.up, e.down, e.left, e.right}) {
        EXPECT_TRUE(label.moved(by).clearOf({panel})) << by.x << "," << by.y;
        // The gap is 6, so taking 7 off leaves the rects crossing by one unit. Up is 16 and
        // becomes 9, which puts the label's bottom at 119, below the panel's top at 120. glm::sign
        // gives 0 for the axis that does not move, so that one stays as it is.
        const Vec2 short1 = by - glm::sign(by) * 7.0f;  // within the gap's reach again
        EXPECT_FALSE(label.moved(short1).clearOf({panel})) << by.x << "," << by.y;
    }
    // With nothing to be clear of, the answer is true.
    EXPECT_TRUE(label.clearOf({}));
    EXPECT_FALSE(label.clearOf({{{0, 0}, {1, 1}}, panel})) << "one of them is crossed";
}

TEST_F(UiTest, ScreenMapsToCanvasWithLetterboxing) {
    struct Case {
        int width, height;
        Vec2 screen, canvas;
    };
    // On a square screen of 1000 the scale is 1000 / 1280 = 0.78125. The picture is then 720 *
    // 0.78125 = 562.5 high, which leaves a bar of (1000 - 562.5) / 2 = 218.75 above and below it.
    const Case cases[] = {
        {1920, 1080, {960, 540}, {640, 360}},
        {1920, 1080, {0, 0}, {0, 0}},
        {1920, 1080, {1920, 1080}, {1280, 720}},
        {1000, 1000, {500, 500}, {640, 360}},
        {1000, 1000, {0, 218.75f}, {0, 0}},   // bottom edge of the picture, above the bar
        {1000, 1000, {1000, 781.25f}, {1280, 720}},
        {1000, 1000, {500, 100}, {640, (100 - 218.75f) / 0.78125f}},  // in the bar: below the canvas
    };
    for (const Case& c : cases) {
        Screen::setSize(c.width, c.height);
        const Vec2 got = screenToCanvas(c.screen);
        EXPECT_NEAR(got.x, c.canvas.x, 1e-3) << c.width << "x" << c.height;
        EXPECT_NEAR(got.y, c.canvas.y, 1e-3) << c.width << "x" << c.height;
        // The way back also has to work for the point in the bar, so screenToCanvas may not clamp
        // its result to the canvas.
        const Vec2 back = canvasToScreen(got);
        EXPECT_NEAR(back.x, c.screen.x, 1e-3);
        EXPECT_NEAR(back.y, c.screen.y, 1e-3);
    }
}

TEST_F(UiTest, PointersOnALetterboxedScreenHitWhatIsDrawnThere) {
    Screen::setSize(1000, 1000);
    SceneObject& a = box("A", {0, 0}, {100, 100});
    recorder(a);
    // Canvas (50, 50) is at about (39, 258) on this screen. Handing over the canvas point
    // unchanged would land in the lower bar.
    const Vec2 inside = canvasToScreen({50, 50});
    tap(1, inside);
    tap(2, {inside.x, 100});  // the same column, down in the bar below the canvas
    // All five entries come from the first tap. A finger enters before it presses and exits once
    // it has lifted.
    EXPECT_EQ(heard, (std::vector<std::string>{"A.enter", "A.down", "A.up", "A.click", "A.exit"}));
}

// ---- routing ----

TEST_F(UiTest, TopmostTargetWinsByCanvasOrderThenTreeOrder) {
    struct Case {
        int firstOrder, secondOrder;
        const char* winner;
    };
    // A higher sortOrder wins whatever the tree says; with equal orders the canvas created later
    // is on top.
    const Case cases[] = {{0, 0, "Second"}, {5, 0, "First"}, {0, 5, "Second"}, {-1, 0, "Second"}};
    for (const Case& c : cases) {
        // Starts each case from an empty scene, as the canvases of the case before would otherwise
        // still catch the pointer.
        engine.replaceScene("case");
        heard.clear();
        SceneObject& first = engine.scene().create("FirstCanvas");
        first.add<Canvas>().sortOrder = c.firstOrder;
        recorder(box("First", {0, 0}, {200, 200}, &first));
        SceneObject& second = engine.scene().create("SecondCanvas");
        second.add<Canvas>().sortOrder = c.secondOrder;
        recorder(box("Second", {100, 100}, {200, 200}, &second));
        // The two boxes share the square from (100, 100) to (200, 200), so this point leaves the
        // choice to the drawing order.
        input.pointerDown(0, {150, 150});
        frame();
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[1], std::string(c.winner) + ".down") << c.firstOrder << " vs " << c.secondOrder;
        // Lifts the pointer again so that no press is carried into the next case.
        input.pointerUp(0, {150, 150});
        frame();
    }
}

TEST_F(UiTest, ChildrenDrawAboveTheirParentAndLaterSiblingsAboveEarlierOnes) {
    SceneObject& panel = box("Panel", {0, 0}, {400, 400});
    recorder(panel);
    SceneObject& early = box("Early", {0, 0}, {300, 300}, &panel);
    recorder(early);
    recorder(box("Late", {200, 200}, {100, 100}, &panel));
    // This point lies in all three rects: Late beats Early as the later sibling, and both beat
    // their parent.
    EXPECT_EQ(ui.raycast({250, 250})->name(), "Late");
    EXPECT_EQ(ui.raycast({100, 100})->name(), "Early");
    EXPECT_EQ(ui.raycast({350, 350})->name(), "Panel");
    EXPECT_EQ(ui.raycast({450, 450}), nullptr);
    early.hide();
    EXPECT_EQ(ui.raycast({100, 100})->name(), "Panel") << "hidden objects catch nothing";
}

TEST_F(UiTest, HiddenObjectsAndTheirChildrenGetNothing) {
    SceneObject& under = box("Under", {0, 0}, {200, 200});
    recorder(under);
    SceneObject& over = box("Over", {0, 0}, {200, 200});
    recorder(over);
    SceneObject& overChild = box("OverChild", {50, 50}, {20, 20}, &over);
    recorder(overChild);
    // OverChild is not hidden itself. The tap lies on it as well, so hearing nothing from it shows
    // that hiding the parent is enough.
    over.hide();
    tap(0, {60, 60});
    EXPECT_EQ(heard, (std::vector<std::string>{"Under.enter", "Under.down", "Under.up", "Under.click", "Under.exit"}));
}

TEST_F(UiTest, PicturesPassPressesToTheButtonAboveThemAndBlockWhatIsUnder) {
    Sink& sink = engine.scene().create("Sink").add<Sink>();
    SceneObject& behind = box("Behind", {0, 0}, {300, 300});
    recorder(behind);
    SceneObject& buttonObject = box("Button", {0, 0}, {100, 100});
    Button& button = buttonObject.add<Button>();
    button.onClick.calls.push_back(call(sink, "Bump"));
    int listened = 0;
    button.addOnClick([&] { ++listened; });
    // The picture is a child of the button and lies over the whole of it, so it is what the
    // pointer hits. The press then has to climb to the button.
    Image& picture = box("Picture", {0, 0}, {100, 100}, &buttonObject).add<Image>();

    tap(0, {50, 50});
    EXPECT_EQ(sink.count, 1);
    EXPECT_EQ(listened, 1);
    EXPECT_TRUE(heard.empty()) << "the button's picture blocks what lies under it";

    // A full-screen picture drawn above everything swallows the tap.
    Image& overlay = box("Overlay", {0, 0}, {1280, 720}).add<Image>();
    tap(0, {50, 50});
    // Nothing on the overlay or above it in the tree handles a click, yet the tap does not fall
    // through to the button.
    EXPECT_EQ(sink.count, 1);
    overlay.raycastTarget = false;  // drawn, but transparent to pointers
    // With its picture transparent too, the button has to be hit through its own rect.
    picture.raycastTarget = false;
    tap(0, {50, 50});
    EXPECT_EQ(sink.count, 2);
    // A text catches nothing unless asked to.
    box("Caption", {0, 0}, {1280, 720}).add<Text>().text = "Play";
    tap(0, {50, 50});
    EXPECT_EQ(sink.count, 3);
}

TEST_F(UiTest, ClickOnlyWhenReleasedOverTheObjectThatWasPressed) {
    recorder(box("A", {0, 0}, {100, 100}));
    recorder(box("B", {200, 0}, {100, 100}));
    input.pointerDown(0, {50, 50});
    input.pointerUp(0, {250, 50});
    frame();
    // The exit from A and the entry into B come before the up. A still gets the up because it was
    // pressed, but no click, since the release was over B.
    EXPECT_EQ(heard, (std::vector<std::string>{"A.enter", "A.down", "A.exit", "B.enter", "A.up", "B.exit"}))
        << "the up goes to what was pressed; B only sees the pointer pass";
    heard.clear();
    input.pointerDown(0, {50, 50});
    input.pointerMove(0, {250, 50});  // out and back in
    input.pointerUp(0, {60, 40});
    frame();
    // Leaving A does not end the press. The release is over A again, so the click counts although
    // a drag had begun, and it comes before the end of the drag.
    EXPECT_EQ(heard, (std::vector<std::string>{"A.enter", "A.down", "A.exit", "B.enter", "A.beginDrag", "A.drag",
                                               "B.exit", "A.enter", "A.up", "A.click", "A.endDrag", "A.exit"}));
}

TEST_F(UiTest, DragGoesToThePressedObjectWithCanvasDeltas) {
    Recorder& knob = recorder(box("Knob", {0, 0}, {100, 100}));
    recorder(box("Other", {100, 0}, {300, 100}));
    input.pointerDown(4, {50, 50});
    frame();
    input.pointerMove(4, {150, 60});
    frame();
    input.pointerMove(4, {350, 40});
    frame();
    input.pointerUp(4, {350, 40});
    frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"Knob.enter", "Knob.down", "Knob.exit", "Other.enter", "Knob.beginDrag",
                                               "Knob.drag", "Knob.drag", "Knob.up", "Knob.endDrag", "Other.exit"}));
    // Eight of the ten entries above belong to Knob; the other two are Other's enter and exit.
    ASSERT_EQ(knob.events.size(), 8u);
    // Index 5 follows enter, down, exit, beginDrag and the first drag.
    const PointerEvent& secondDrag = knob.events[5];
    EXPECT_EQ(secondDrag.pointerId, 4);
    EXPECT_EQ(secondDrag.position, Vec2(350, 40));
    EXPECT_EQ(secondDrag.screenPosition, Vec2(350, 40));
    // The step since the last event, not since the press: 350 - 150 = 200 and 40 - 60 = -20. The
    // press position stays at (50, 50).
    EXPECT_EQ(secondDrag.delta, Vec2(200, -20));
    EXPECT_EQ(secondDrag.pressPosition, Vec2(50, 50));
    EXPECT_EQ(ui.pressedBy(4), nullptr);
}

TEST_F(UiTest, ButtonThatIsNotInteractableNeitherPressesNorClicksButStillBlocks) {
    Sink& sink = engine.scene().create("Sink").add<Sink>();
    recorder(box("Behind", {0, 0}, {100, 100}));
    Button& button = box("Button", {0, 0}, {100, 100}).add<Button>();
    button.onClick.calls.push_back(call(sink, "Bump"));
    button.interactable = false;
    input.pointerDown(0, {50, 50});
    frame();
    EXPECT_FALSE(button.pressed());
    input.pointerUp(0, {50, 50});
    frame();
    EXPECT_EQ(sink.count, 0);
    // The disabled button still stands in the way, so the recorder behind it hears nothing of the
    // press.
    EXPECT_TRUE(heard.empty());

    button.interactable = true;
    input.pointerDown(0, {50, 50});
    frame();
    EXPECT_TRUE(button.pressed());
    input.pointerUp(0, {50, 50});
    frame();
    EXPECT_FALSE(button.pressed());
    EXPECT_EQ(sink.count, 1);
}

TEST_F(UiTest, SliderPressAndDragSetTheValueAndReportIt) {
    Sink& sink = engine.scene().create("Sink").add<Sink>();
    SceneObject& sliderObject = box("Volume", {100, 0}, {200, 40});
    Slider& slider = sliderObject.add<Slider>();
    slider.onValueChanged.calls.push_back(call(sink, "Take"));
    box("Handle", {40, 0}, {20, 40}, &sliderObject).add<Image>();

    // The slider runs from 100 to 300, so 150 gives (150 - 100) / 200 = 0.25. The handle covers
    // 140 to 160 and has no handler of its own.
    input.pointerDown(0, {150, 20});  // on the handle: the press reaches the slider
    frame();
    EXPECT_FLOAT_EQ(slider.value, 0.25f);
    input.pointerMove(0, {250, 20});
    frame();
    input.pointerMove(0, {900, 20});  // beyond the right end
    frame();
    input.pointerMove(0, {910, 20});  // no change, no report
    frame();
    input.pointerUp(0, {910, 20});
    frame();
    // Four pointer positions but three reports: 900 is clamped to 1, and 910 gives 1 again, which
    // is no change.
    EXPECT_EQ(sink.values, (std::vector<float>{0.25f, 0.75f, 1.0f}));

    sink.values.clear();
    // Equal to the present value, so it is not reported. The -3 on the next line is clamped to the
    // minimum and reported as 0.
    slider.setValue(1.0f);
    slider.setValue(-3.0f);
    EXPECT_EQ(sink.values, (std::vector<float>{0.0f}));

    slider.minValue = 0, slider.maxValue = 10, slider.wholeNumbers = true;
    // (166 - 100) / 200 * 10 = 3.3, which whole numbers turn into 3.
    tap(0, {166, 20});  // 3.3 of 10
    EXPECT_EQ(slider.value, 3.0f);
    EXPECT_EQ(sink.values.back(), 3.0f);
}

TEST_F(UiTest, ScrollbarPutsTheHandleUnderThePointerAndSnapsToSteps) {
    Sink& sink = engine.scene().create("Sink").add<Sink>();
    Scrollbar& bar = box("Bar", {0, 0}, {200, 20}).add<Scrollbar>();
    bar.size = 0.2f;  // a handle of 40 units
    bar.onValueChanged.calls.push_back(call(sink, "Take"));
    struct Case {
        int steps;
        float x, value;
    };
    // The handle's centre can travel from 20 to 180, so the value is (x - 20) / 160, clamped to 0
    // and 1: x = 60 gives 0.25. Five steps allow 0, 0.25, 0.5, 0.75 and 1, so x = 75 gives 0.34
    // and snaps to 0.25, and x = 110 gives 0.56 and snaps to 0.5.
    const Case cases[] = {{0, 100, 0.5f}, {0, 10, 0}, {0, 190, 1}, {0, 60, 0.25f}, {5, 75, 0.25f}, {5, 110, 0.5f}};
    for (const Case& c : cases) {
        bar.numberOfSteps = c.steps;
        tap(0, {c.x, 10});
        EXPECT_FLOAT_EQ(bar.value, c.value) << "x " << c.x << ", steps " << c.steps;
    }
    // Six taps but five reports, because the fifth tap snaps to the 0.25 that the fourth had
    // already set.
    EXPECT_EQ(sink.values, (std::vector<float>{0.5f, 0.0f, 1.0f, 0.25f, 0.5f}));
}

TEST_F(UiTest, TwoFingersAtOnceAreRoutedApart) {
    Recorder& stick = recorder(box("Stick", {0, 0}, {200, 200}));
    Sink& sink = engine.scene().create("Sink").add<Sink>();
    Button& fire = box("Fire", {1000, 0}, {200, 200}).add<Button>();
    fire.onClick.calls.push_back(call(sink, "Bump"));

    input.pointerDown(1, {100, 100});
    frame();
    // The first finger moves in the same frame in which the second presses, so the events of both
    // go through routing together.
    input.pointerMove(1, {150, 100});
    input.pointerDown(2, {1100, 100});
    frame();
    EXPECT_TRUE(fire.pressed());
    input.pointerMove(1, {170, 100});
    input.pointerUp(2, {1100, 100});
    frame();
    EXPECT_EQ(sink.count, 1);
    // Lifting the second finger must not release what the first one holds.
    EXPECT_EQ(ui.pressedBy(1), &stick.object());
    input.pointerUp(1, {170, 100});
    frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"Stick.enter", "Stick.down", "Stick.beginDrag", "Stick.drag",
                                               "Stick.drag", "Stick.up", "Stick.click", "Stick.endDrag",
                                               "Stick.exit"}));
    // Had an event of the second finger gone to the stick, it would show here by its id.
    for (const PointerEvent& e : stick.events) EXPECT_EQ(e.pointerId, 1);
}

TEST_F(UiTest, HoverEntersAndExitsAsThePointerMoves) {
    SceneObject& a = box("A", {0, 0}, {100, 100});
    Button& button = a.add<Button>();
    recorder(a);
    box("Picture", {20, 20}, {10, 10}, &a).add<Image>();  // part of A: moving onto it does not leave A
    recorder(box("B", {100, 0}, {100, 100}));
    std::vector<bool> hovered;
    for (Vec2 p : {Vec2(50, 50), Vec2(25, 25), Vec2(150, 50), Vec2(500, 500)}) {
        // A move without a press before it still counts for hovering.
        input.pointerMove(0, p);  // a mouse, no button held
        frame();
        hovered.push_back(button.hovered());
    }
    EXPECT_EQ(hovered, (std::vector<bool>{true, true, false, false}));
    // The move onto the picture adds no entry, and neither does the last position over empty
    // canvas beyond B's exit.
    EXPECT_EQ(heard, (std::vector<std::string>{"A.enter", "A.exit", "B.enter", "B.exit"}));
}

TEST_F(UiTest, PointerAreaCallsItsListsAndSwallowsEverything) {
    Sink& sink = engine.scene().create("Sink").add<Sink>();
    recorder(box("Under", {0, 0}, {100, 100}));
    PointerArea& area = box("Area", {0, 0}, {100, 100}).add<PointerArea>();
    area.onPointerDown.calls.push_back(call(sink, "Bump"));
    area.onClick.calls.push_back(call(sink, "Bump"));
    area.onDrag.calls.push_back(call(sink, "Bump"));
    input.pointerDown(0, {10, 10});
    input.pointerMove(0, {20, 10});
    input.pointerUp(0, {20, 10});
    frame();
    // One call each for the down, the drag and the click. The pointer moved but was released over
    // the area, so the click still comes.
    EXPECT_EQ(sink.count, 3);
    EXPECT_TRUE(heard.empty());
}

// A control hidden while it is held keeps the press: the up of the pointer that pressed it (a
// finger, or the scripted pointer released by the control's name) still reaches it, once.
TEST_F(UiTest, AControlHiddenWhileHeldHearsItsPointerLetGo) {
    Sink& sink = engine.scene().create("Sink").add<Sink>();
    // Binds just the up, so the count tells whether the release arrived and how often.
    auto heldArea = [&](const std::string& name) -> SceneObject& {
        SceneObject& o = box(name, {0, 0}, {100, 100});
        o.add<PointerArea>().onPointerUp.calls.push_back(call(sink, "Bump"));
        return o;
    };
    SceneObject& touched = heldArea("Touched");
    input.pointerDown(0, {10, 10});
    frame();
    touched.hide();
    frame();
    EXPECT_EQ(sink.count, 0) << "hiding let go of the press";
    input.pointerUp(0, {10, 10});
    frame();
    EXPECT_EQ(sink.count, 1);

    SceneObject& scripted = heldArea("Scripted");
    ASSERT_TRUE(ui.press(scripted));
    frame();
    scripted.hide();
    // A hidden object refuses a new click, but this release belongs to a press made while it was
    // visible.
    ASSERT_TRUE(ui.release(scripted)) << ui.lastError();
    frame();
    EXPECT_EQ(sink.count, 2);
    // The scripted pointer went up with the first release, so there is nothing left to let go.
    EXPECT_FALSE(ui.release(scripted)) << "a second release of the hidden control";
}

TEST_F(UiTest, AFailingHandlerIsLoggedAndTheFrameGoesOn) {
    struct Broken : Component, PointerHandler {
        void onPointerDown(const PointerEvent&) override { throw MissingReference("empty reference to Slider"); }
    };
    CapturingLog log;
    SceneObject& o = box("Broken", {0, 0}, {100, 100});
    o.add<Broken>();
    // Sits on the same object as the failing component, so both are called for the same press.
    Recorder& r = recorder(o);
    tap(0, {50, 50});
    EXPECT_EQ(log.count("Broken"), 1);
    EXPECT_EQ(log.count("onPointerDown: empty reference to Slider"), 1);
    // Enter, down, up, click and exit: the exception ended neither this event nor the ones after
    // it.
    EXPECT_EQ(r.events.size(), 5u) << "the other handler on the object still hears every event";
}

// ---- scripted pointers ----

TEST_F(UiTest, ScriptedClickGoesThroughRoutingInTheNextFrame) {
    Sink& sink = engine.scene().create("Sink").add<Sink>();
    Button& play = box("Play", {500, 300}, {200, 100}).add<Button>();
    play.onClick.calls.push_back(call(sink, "Bump"));
    ASSERT_TRUE(ui.click(play.object()));
    EXPECT_EQ(sink.count, 0) << "scripted events wait for the next input stage";
    frame();
    EXPECT_EQ(sink.count, 1);

    Image& dialog = box("Dialog", {0, 0}, {1280, 720}).add<Image>();
    // True means that the events were queued, not that the object will get them. What lies on top
    // is settled by routing in the next frame.
    ASSERT_TRUE(ui.click(play.object())) << "an overlay does not make the call fail";
    frame();
    EXPECT_EQ(sink.count, 1) << "but it takes the click";
    dialog.object().hide();
    // Press and release are separate calls here, so the held state can be seen for a frame; click
    // does both.
    ASSERT_TRUE(ui.press(play.object()));
    frame();
    EXPECT_TRUE(play.pressed());
    ASSERT_TRUE(ui.release(play.object()));
    frame();
    EXPECT_FALSE(play.pressed());
    EXPECT_EQ(sink.count, 2);
}

TEST_F(UiTest, ScriptedCallsRefuseObjectsThatCannotBeHit) {
    SceneObject& hidden = box("Hidden", {0, 0}, {100, 100});
    hidden.add<Button>();
    hidden.hide();
    SceneObject& bare = engine.scene().create("Bare");
    // Its height is 0, so there is no area for a pointer to hit.
    SceneObject& flat = box("Flat", {0, 0}, {100, 0});
    SceneObject& fine = box("Fine", {0, 0}, {100, 100});
    struct Case {
        SceneObject* object;
        const char* error;
    };
    const Case cases[] = {{&hidden, "cannot click Hidden: it is hidden"},
                          {&bare, "cannot click Bare: it has no UiRect"},
                          {&flat, "cannot click Flat: its rect has no area"}};
    for (const Case& c : cases) {
        EXPECT_FALSE(ui.click(*c.object));
        EXPECT_EQ(ui.lastError(), c.error);
    }
    EXPECT_FALSE(ui.release(fine));
    EXPECT_EQ(ui.lastError(), "cannot release Fine: no scripted pointer is down");
    // A drag spread over no frames is refused, as it has no frame to move in.
    EXPECT_FALSE(ui.drag(fine, {10, 0}, 0));
    frame();
    // None of the refused calls may leave an event in the queue.
    EXPECT_TRUE(input.pointerEvents().empty());
}

TEST_F(UiTest, ScriptedDragMovesOncePerFrameThenLifts) {
    Recorder& knob = recorder(box("Knob", {100, 100}, {300, 100}));
    // The drag starts at the centre of the knob, (250, 150), and is split evenly: (90, -30) over 3
    // frames is (30, -10) a frame, ending at (340, 120).
    ASSERT_TRUE(ui.drag(knob.object(), {90, -30}, 3));
    std::vector<size_t> heardPerFrame;
    std::vector<bool> held;
    for (int i = 0; i < 6; ++i) {
        heard.clear();
        frame();
        heardPerFrame.push_back(heard.size());
        held.push_back(ui.pressedBy(UiSystem::firstScriptedPointerId) == &knob.object());
    }
    // enter+down; begin drag+drag; drag; drag; up+click+end drag+exit; nothing.
    EXPECT_EQ(heardPerFrame, (std::vector<size_t>{2, 2, 1, 1, 4, 0}));
    // Held in the frame of the press and the three frames of movement, and let go in the fifth.
    EXPECT_EQ(held, (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_EQ(knob.events.back().position, Vec2(340, 120));
    // Index 3 is the first drag, after enter, down and beginDrag.
    EXPECT_EQ(knob.events[3].delta, Vec2(30, -10));
}

// A panel shown between frames (by a routine, say) sets itself up before a tap in its first frame
// reaches it; a panel shown by a tap starts in that same frame, before its first onFrame.
TEST_F(UiTest, APanelStartsBeforeTheFirstInputThatReachesIt) {
    // Adds its start and its frames to the same list as the pointer events, so their order can be
    // compared.
    struct Panel : Recorder {
        void onStart() override { out->push_back(object().name() + ".start"); }
        void onFrame() override { out->push_back(object().name() + ".frame"); }
    };
    SceneObject& shownLater = box("ShownLater", {100, 100}, {50, 50});
    shownLater.add<Panel>().out = &heard;
    // Hidden before the first tick, so that it has not started when it is shown later.
    shownLater.hide();
    frame();
    shownLater.show();
    tap(1, {110, 110});
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0], "ShownLater.start") << "the tap came before the panel set itself up";

    std::vector<std::string> second;
    SceneObject& opener = box("Opener", {400, 100}, {50, 50});
    SceneObject& byTap = box("ByTap", {600, 100}, {50, 50});
    byTap.add<Panel>().out = &second;
    byTap.hide();
    struct Shower : Component, PointerHandler {
        SceneObject* target = nullptr;
        void onClick(const PointerEvent&) override { target->show(); }
    };
    opener.add<Shower>().target = &byTap;
    tap(2, {410, 110});
    // The click is handled early enough in the tick that the panel both starts and has its first
    // frame in that same tick.
    EXPECT_EQ(second, (std::vector<std::string>{"ByTap.start", "ByTap.frame"}));
}

TEST(UiComponents, RegisterTheirSchemas) {
    // A registry of its own, filled by registerEngineComponents alone; no engine is needed to look
    // at the schemas.
    ComponentRegistry registry;
    registerEngineComponents(registry);
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"UiRect", {"anchorMin", "anchorMax", "pivot", "size"}},
        {"Canvas", {"sortOrder"}},
        {"Image", {"color", "sprite", "fillAmount", "raycastTarget"}},
        {"Text", {"text", "color", "fontSize", "alignment", "raycastTarget"}},
        {"Button", {"interactable", "onClick"}},
        {"Slider", {"minValue", "maxValue", "value", "wholeNumbers", "onValueChanged"}},
        {"Scrollbar", {"value", "size", "numberOfSteps", "onValueChanged"}},
        {"PointerArea",
         {"onPointerDown", "onPointerUp", "onClick", "onBeginDrag", "onDrag", "onEndDrag", "onPointerEnter",
          "onPointerExit"}},
    };
    for (const Case& c : cases) {
        const ComponentType* type = registry.find(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        // The count is compared before the names, so a field added to a component fails here until
        // it is added to the table. The names have to come in the order of registration.
        ASSERT_EQ(type->fields.size(), c.fields.size()) << c.type;
        for (size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(type->fields[i].name, c.fields[i]) << c.type;
    }
    EXPECT_NE(registry.find("Text")->field("alignment")->expected.find("\"lowerRight\""), std::string::npos);
}
