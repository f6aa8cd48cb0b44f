// The key map: keys as taps on the controls a finger could reach, the key that pressed a control
// releasing it, and the movement keys walking with the on-screen stick. Headless: no window.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/virtual_axes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/key_map.h"
#include "engine/ui/pointer_area.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

using namespace sky;

namespace {

// What the controls' lists call: one counter per operation.
struct Counts : Component {
    int down = 0, up = 0, click = 0, drag = 0;
    void onDown() { ++down; }
    void onUp() { ++up; }
    void onClickOp() { ++click; }
    void onDragOp() { ++drag; }
    static void describe(Schema<Counts>& s) {
        s.op("Down", &Counts::onDown).op("Up", &Counts::onUp).op("Click", &Counts::onClickOp).op("Drag", &Counts::onDragOp);
    }
};

class KeyMapTest : public testing::Test {
protected:
    ComponentRegistry registry;
    Engine engine;
    Input& input = engine.addModule<Input>();
    UiSystem& ui = engine.addModule<UiSystem>(input);
    SceneObject* canvas = nullptr;

    KeyMapTest() {
        registry.add<Counts>("Counts");
        canvas = &engine.scene().create("Canvas");
        canvas->add<Canvas>();
    }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine.tick(1.0f / 60);
    }
    // A control at `min` (canvas units) under `parent`, whose pointer lists count into a Counts of
    // its own.
    Counts& control(const std::string& name, Vec2 min, Vec2 size, SceneObject* parent = nullptr) {
        SceneObject& o = engine.scene().create(name, parent != nullptr ? parent : canvas);
        UiRect& r = o.add<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.setAnchoredPosition(min);
        r.size = size;
        Counts& counts = o.add<Counts>();
        PointerArea& area = o.add<PointerArea>();
        auto bind = [&](BindingList& list, const char* op) {
            Binding b;
            b.target = Ref<Component>(counts);
            b.operation = registry.find("Counts")->operation(op);
            list.calls.push_back(b);
        };
        bind(area.onPointerDown, "Down");
        bind(area.onPointerUp, "Up");
        bind(area.onClick, "Click");
        bind(area.onDrag, "Drag");
        return counts;
    }
    // A plain panel that catches pointers (a dialog's background).
    SceneObject& panel(const std::string& name, Vec2 min, Vec2 size) {
        SceneObject& o = engine.scene().create(name, canvas);
        UiRect& r = o.add<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.setAnchoredPosition(min);
        r.size = size;
        o.add<PointerArea>();
        return o;
    }
    static KeyMap map(const char* json) {
        std::string error;
        auto m = KeyMap::fromJson(Json::parse(json), error);
        EXPECT_TRUE(m) << error;
        return m ? *m : KeyMap();
    }
};

}  // namespace

// A key reaches only what a tap at its control would reach, and one press presses one control:
// the menu's play button lies under the level selection (a card covers its centre), so Return
// starts the chosen level and nothing else.
TEST_F(KeyMapTest, AKeyTapsTheFirstControlATapWouldReachAndOnlyThatOne) {
    KeyMap keys = map(R"({"keys": [{"key": "Return", "press": "Canvas/Play"},
                                   {"key": "Return", "press": "Canvas/Selection/Start"},
                                   {"key": "Return", "press": "Canvas/Selection/Other"}]})");
    Counts& play = control("Play", {500, 300}, {200, 100});
    SceneObject& selection = panel("Selection", {0, 0}, {1280, 720});
    Counts& card = control("Card", {550, 300}, {100, 100}, &selection);
    Counts& start = control("Start", {1000, 50}, {200, 80}, &selection);
    Counts& other = control("Other", {100, 50}, {200, 80}, &selection);
    frame();

    EXPECT_EQ(keys.keyDown("Return", engine), &start.object());
    keys.keyUp("Return", engine);
    frame();
    EXPECT_EQ(start.click, 1);
    EXPECT_EQ(play.click + play.down, 0) << "the play button under the selection was pressed";
    EXPECT_EQ(card.click + card.down, 0) << "the card over the play button's centre was pressed";
    EXPECT_EQ(other.click, 0) << "one key press pressed two controls";
    EXPECT_TRUE(input.keyDown("Return"));

    // Without the selection in front the same key taps the play button.
    selection.hide();
    frame();
    keys.keyDown("Return", engine);
    keys.keyUp("Return", engine);
    frame();
    EXPECT_EQ(play.click, 1);
    EXPECT_EQ(start.click, 1);
}

// Something over the UI (the ad overlay) takes a key's tap as it takes a finger's.
TEST_F(KeyMapTest, ACoveredControlIsNotReached) {
    KeyMap keys = map(R"({"keys": [{"key": "P", "press": "Canvas/Pause"}]})");
    Counts& pause = control("Pause", {1180, 620}, {80, 80});
    bool covered = true;
    keys.setCover([&](Vec2) { return covered; });
    frame();
    EXPECT_EQ(keys.keyDown("P", engine), nullptr);
    keys.keyUp("P", engine);
    frame();
    EXPECT_EQ(pause.click, 0);
    covered = false;
    keys.keyDown("P", engine);
    keys.keyUp("P", engine);
    frame();
    EXPECT_EQ(pause.click, 1);
}

// The key that pressed a control releases that control, even after it was hidden and another
// control of the same key came up; a control hidden under its key lets go at once.
TEST_F(KeyMapTest, TheKeyThatPressedAControlReleasesThatControl) {
    KeyMap keys = map(R"({"keys": [{"key": "F", "hold": "Canvas/Hud/Laser"},
                                   {"key": "F", "hold": "Canvas/Dish/Beam"}]})");
    SceneObject& hud = panel("Hud", {0, 0}, {640, 720});
    SceneObject& dish = panel("Dish", {640, 0}, {640, 720});
    Counts& laser = control("Laser", {100, 100}, {100, 100}, &hud);
    Counts& beam = control("Beam", {160, 100}, {100, 100}, &dish);  // at x 800 on the screen
    dish.hide();
    frame();

    keys.keyDown("F", engine);
    frame();
    EXPECT_EQ(laser.down, 1);
    // Into the dish view with F held: the hero's controls go, the dish's come.
    hud.hide();
    dish.show();
    frame();
    EXPECT_EQ(laser.up, 0) << "the laser hidden under its key stays pressed";
    keys.keyUp("F", engine);
    frame(2);
    EXPECT_EQ(laser.up, 1) << "the key that pressed the hidden laser lets go of it";
    EXPECT_EQ(beam.down + beam.up, 0) << "releasing F touched the dish's beam";

    // F pressed in the dish view holds the dish's beam, and its release lets go of it.
    keys.keyDown("F", engine);
    frame();
    EXPECT_EQ(beam.down, 1);
    keys.keyUp("F", engine);
    frame();
    EXPECT_EQ(beam.up, 1);
    EXPECT_EQ(laser.down, 1);
}

// The movement keys drag the on-screen stick as a thumb would: a drag whenever the direction
// changes, and the stick let go with the last key.
TEST_F(KeyMapTest, MovementKeysDragTheStickAndLetItGoWithTheLastKey) {
    KeyMap keys = map(R"({"keys": [], "stick": "Canvas/Knob"})");
    Counts& knob = control("Knob", {100, 100}, {100, 100});
    frame();

    keys.keyDown("W", engine);
    keys.beforeFrame(engine);
    frame();
    EXPECT_EQ(knob.down, 1);
    EXPECT_EQ(knob.drag, 1);
    for (int i = 0; i < 3; ++i) {
        keys.beforeFrame(engine);
        frame();
    }
    EXPECT_EQ(knob.drag, 1) << "a held key is a thumb that rests";
    keys.keyDown("D", engine);
    keys.beforeFrame(engine);
    frame();
    EXPECT_EQ(knob.drag, 2);
    keys.keyUp("W", engine);
    keys.keyUp("D", engine);
    keys.beforeFrame(engine);
    frame();
    EXPECT_EQ(knob.up, 1);
    EXPECT_EQ(knob.click, 0) << "a walk is no tap";
}

// Without a reachable stick the movement keys set the virtual axes, when they exist.
TEST_F(KeyMapTest, WithoutAStickTheMovementKeysSetTheAxes) {
    KeyMap keys = map(R"({"keys": [], "stick": "Canvas/NotInThisScene"})");
    VirtualAxes::registerAxis("Horizontal");
    VirtualAxes::registerAxis("Vertical");
    keys.keyDown("A", engine);
    keys.keyDown("Up", engine);
    keys.beforeFrame(engine);
    EXPECT_EQ(VirtualAxes::value("Horizontal"), -1);
    EXPECT_EQ(VirtualAxes::value("Vertical"), 1);
    keys.releaseAll(engine);
    EXPECT_EQ(VirtualAxes::value("Horizontal"), 0);
    EXPECT_EQ(VirtualAxes::value("Vertical"), 0);
    EXPECT_TRUE(keys.keysDown().empty());
    VirtualAxes::remove("Horizontal");
    VirtualAxes::remove("Vertical");
}

// Another source walking with the same stick (a gamepad): its offset drags the knob while no key
// walks, the keys win while they are down, and taking the offset away lets the knob go.
TEST_F(KeyMapTest, AnotherSourceWalksWithTheStickWhileNoMovementKeyIsDown) {
    KeyMap keys = map(R"({"keys": [], "stick": "Canvas/Knob"})");
    Counts& knob = control("Knob", {100, 100}, {100, 100});
    frame();
    keys.setStick(Vec2{30, 0}, Vec2{0.3f, 0});
    keys.beforeFrame(engine);
    frame();
    EXPECT_EQ(knob.down, 1);
    EXPECT_EQ(knob.drag, 1);
    keys.setStick(Vec2{60, 0}, Vec2{0.6f, 0});
    keys.beforeFrame(engine);
    frame();
    EXPECT_EQ(knob.drag, 2);

    keys.keyDown("S", engine);  // the key takes over the same thumb
    keys.beforeFrame(engine);
    frame();
    EXPECT_EQ(knob.down, 1);
    EXPECT_EQ(knob.drag, 3);
    keys.keyUp("S", engine);  // back to the other source's offset, still held
    keys.beforeFrame(engine);
    frame();
    EXPECT_EQ(knob.up, 0);
    EXPECT_EQ(knob.drag, 4);

    keys.setStick(std::nullopt, std::nullopt);
    keys.beforeFrame(engine);
    frame();
    EXPECT_EQ(knob.up, 1);
}

// Names Input does not hear (a gamepad's buttons) work their controls and nothing else; the pause
// control is tapped only where a tap would reach it.
TEST_F(KeyMapTest, ControlNamesWorkControlsWithoutInputAndPauseTapsOnlyAReachablePauseControl) {
    KeyMap keys = map(R"({"keys": [{"key": "A", "hold": "Canvas/Up"}], "pause": "Canvas/Pause"})");
    Counts& up = control("Up", {100, 100}, {100, 100});
    Counts& pause = control("Pause", {1180, 620}, {80, 80});
    frame();
    KeyMap pad(std::vector<KeyBinding>{{"leftshoulder", "Canvas/Up", true, ""}});
    EXPECT_EQ(pad.controlDown("leftshoulder", engine), &up.object());
    frame();
    EXPECT_EQ(up.down, 1);
    pad.controlUp("leftshoulder", engine);
    frame();
    EXPECT_EQ(up.up, 1);

    EXPECT_EQ(keys.pause(engine), &pause.object());
    frame();
    EXPECT_EQ(pause.click, 1);
    SceneObject& dialog = panel("PauseDialog", {0, 0}, {1280, 720});
    frame();
    EXPECT_EQ(keys.pause(engine), nullptr);
    dialog.hide();
    pause.object().hide();
    EXPECT_EQ(keys.pause(engine), nullptr);
    frame();
    EXPECT_EQ(pause.click, 1);

    std::string error;
    EXPECT_FALSE(KeyMap::fromJson(Json::parse(R"({"keys": [], "pause": ""})"), error));
    EXPECT_NE(error.find("pause: expected the path"), std::string::npos) << error;
}

// A dialog in front of the stick's panel: the arrow keys move the focus frame through the
// dialog's controls instead of walking, Return presses the focused one, and Escape works the
// dialog's back control without being the back key too; with the dialog gone the arrows walk and
// Escape is the back key again.
TEST_F(KeyMapTest, ArrowsMoveTheFocusThroughTheFrontPanelAndReturnPressesItEscapeGoesBack) {
    KeyMap keys = map(R"({"keys": [{"key": "Escape", "press": "Canvas/Dialog/No"}],
                         "stick": "Canvas/Hud/Knob"})");
    SceneObject& hud = panel("Hud", {0, 0}, {1280, 720});
    Counts& knob = control("Knob", {100, 100}, {100, 100}, &hud);
    SceneObject& dialog = panel("Dialog", {0, 0}, {1280, 720});
    Counts& yes = control("Yes", {400, 300}, {150, 80}, &dialog);
    Counts& no = control("No", {700, 300}, {150, 80}, &dialog);
    frame();

    struct Step {
        const char* key;
        const char* focus;  // the focused control after the key, "" for none
    };
    for (const Step& s : {Step{"Right", "Yes"}, Step{"Right", "No"}, Step{"Right", "No"}, Step{"Left", "Yes"},
                          Step{"Down", "Yes"}}) {
        keys.keyDown(s.key, engine);
        keys.beforeFrame(engine);
        frame();
        keys.keyUp(s.key, engine);
        SceneObject* focus = keys.focused(engine);
        EXPECT_EQ(focus != nullptr ? focus->name() : "", s.focus) << "after " << s.key;
    }
    EXPECT_EQ(knob.down, 0) << "an arrow walked under the dialog";
    keys.keyDown("Return", engine);
    frame();
    keys.keyUp("Return", engine);
    EXPECT_EQ(yes.click, 1);
    EXPECT_EQ(no.click, 0);

    keys.keyDown("Escape", engine);
    frame();
    EXPECT_EQ(no.click, 1);
    EXPECT_FALSE(input.key("Escape")) << "the back control's Escape went on as the back key";
    keys.keyUp("Escape", engine);

    dialog.hide();
    frame();
    EXPECT_EQ(keys.focused(engine), nullptr);
    keys.keyDown("Up", engine);
    keys.beforeFrame(engine);
    frame();
    EXPECT_EQ(knob.down, 1) << "with the stick's panel in front the arrows walk";
    keys.keyUp("Up", engine);
    keys.keyDown("Escape", engine);
    frame();
    EXPECT_TRUE(input.key("Escape"));
    keys.keyUp("Escape", engine);
}

// While the platform has the screen (a full-screen ad) no key reaches the game: Return and Escape
// ask the ad to close, the others do nothing.
TEST_F(KeyMapTest, UnderATakenScreenKeysReachNothingAndReturnOrEscapeCloseTheCover) {
    KeyMap keys = map(R"({"keys": [{"key": "P", "press": "Canvas/Pause"}, {"key": "Return", "press": "Canvas/Pause"}]})");
    Counts& pause = control("Pause", {100, 100}, {100, 100});
    int closes = 0;
    keys.setCloseCover([&] { return ++closes > 1; });  // the close button shows from the second ask
    frame();
    engine.takeScreen(true);
    const struct {
        const char* key;
        int closesAfter;
    } cases[] = {{"P", 0}, {"Right", 0}, {"Return", 1}, {"Escape", 2}};
    for (const auto& c : cases) {
        keys.keyDown(c.key, engine);
        frame();
        keys.keyUp(c.key, engine);
        frame();
        EXPECT_EQ(closes, c.closesAfter) << c.key;
        EXPECT_FALSE(input.key(c.key)) << c.key;
    }
    EXPECT_EQ(pause.down + pause.click, 0);
    EXPECT_EQ(keys.focused(engine), nullptr);

    engine.takeScreen(false);
    keys.keyDown("P", engine);
    frame();
    EXPECT_EQ(pause.click, 1);
}

// A focused slider or scroll bar moves with the sideways arrows instead of passing the focus on:
// a tenth of a slider's range, a step of a stepped bar; Return leaves it as it is.
TEST_F(KeyMapTest, SidewaysArrowsMoveAFocusedSliderOrScrollBar) {
    KeyMap keys = map(R"({"keys": []})");
    SceneObject& dialog = panel("Settings", {0, 0}, {1280, 720});
    auto bar = [&](const std::string& name, Vec2 min) -> SceneObject& {
        SceneObject& o = engine.scene().create(name, &dialog);
        UiRect& r = o.add<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.setAnchoredPosition(min);
        r.size = {300, 40};
        return o;
    };
    Slider& slider = bar("Turn", {400, 500}).add<Slider>();
    slider.minValue = -50;
    slider.maxValue = 50;
    Scrollbar& volume = bar("Volume", {400, 300}).add<Scrollbar>();
    volume.numberOfSteps = 5;
    frame();
    auto tap = [&](const char* key) {
        keys.keyDown(key, engine);
        frame();
        keys.keyUp(key, engine);
    };
    const struct {
        const char* key;
        float slider, volume;
    } steps[] = {{"Down", 0, 0},  {"Right", 10, 0}, {"Right", 20, 0},  {"Left", 10, 0},
                 {"Return", 10, 0}, {"Down", 10, 0}, {"Right", 10, 0.25f}, {"Left", 10, 0}};
    for (const auto& s : steps) {
        tap(s.key);
        EXPECT_FLOAT_EQ(slider.value, s.slider) << "after " << s.key;
        EXPECT_FLOAT_EQ(volume.value, s.volume) << "after " << s.key;
    }
}
