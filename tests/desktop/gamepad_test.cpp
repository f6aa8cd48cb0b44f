// Gamepads through SDL's own game-controller events: a virtual pad, plugged in and out while the
// window runs, pressing and holding the scene's controls, walking with the key map's stick,
// looking with the look area, driving on the axes and going through buttons with the D-pad.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "desktop/gamepad_map.h"
#include "engine/core/log.h"
#include "kits/character/look_drag_area.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/virtual_pad.h"
#include "tests/support/temp_folder.h"

using namespace sky;
using namespace sky::desktop::testing;
using sky::desktop::GamepadMap;
using sky::desktop::testing::VirtualPad;

namespace {

// The folder is static, so it is made on the first call and shared by the cases after it. The same
// name gives the same path, which lets SetUp write a file and TearDown remove it without keeping
// the path in a member.
std::filesystem::path tempFile(const std::string& name) {
    static const skyrook::testing::TempFolder folder("skyrook-gamepad");
    return folder / name;
}

// Remembers where the pointers that dragged it went.
struct DragRecorder : Component, PointerHandler {
    int downs = 0, ups = 0, drags = 0;
    Vec2 offset{0, 0};  // canvas units from the press, at the last drag
    // Compares counts instead of keeping a flag, so a press that never got its release still reads
    // as held. The unplugging case relies on this.
    bool held() const { return downs > ups; }
    void onPointerDown(const PointerEvent&) override { ++downs; }
    void onPointerUp(const PointerEvent&) override { ++ups; }
    void onDrag(const PointerEvent& e) override {
        ++drags;
        // Measured from where the press began, not from the drag before, so it stands for the
        // whole tilt of the stick. It is not reset on release and keeps its last value.
        offset = e.position - e.pressPosition;
    }
};

// Holds entries of all three kinds: press, hold and key. The paths must match the objects SetUp
// builds. The cases also count on the numbers here and on the order of the entries, so a change to
// the table has to be followed through their expectations.
constexpr const char* kTable = R"({
  "buttons": [
    {"button": "a", "press": "Canvas/HUD/FlyButton", "what": "flight"},
    {"button": "leftshoulder", "hold": "Canvas/HUD/UpButton"},
    {"button": "righttrigger", "hold": "Canvas/HUD/LaserButton"},
    {"button": "start", "press": "Canvas/HUD/PauseButton"},
    {"button": "b", "key": "Escape"}
  ],
  "lookArea": "Canvas/HUD/LookArea", "lookSpeed": 600, "walkTravel": 100, "deadZone": 0.2
})";

// The walking knob is named by the key map, not by the pad's table, so the stick cases need both
// files.
constexpr const char* kKeys = R"({"keys": [], "stick": "Canvas/HUD/Stick/Knob"})";

// Opens the window with both files written to disk, then builds a small HUD whose names spell out
// the paths in them. The cases move a virtual pad, run frames so that the desktop takes the change
// in, and read the counters, the buttons' state or the recorder on the knob.
class GamepadTest : public DesktopTest {
protected:
    SceneObject* hud = nullptr;
    // Handed by address to the buttons in SetUp, which count their clicks here. A held button is
    // checked through pressed() instead.
    int flights = 0, ups = 0, lasers = 0, pauses = 0;
    Button* upButton = nullptr;
    Button* laserButton = nullptr;
    DragRecorder* knob = nullptr;
    SceneObject* stickRoot = nullptr;
    LookDragArea* look = nullptr;

    void SetUp() override {
        DesktopTest::SetUp();
        // A skip or a fatal failure in the base's SetUp returns only from that function, so
        // without this check the code below would go on with no window.
        if (IsSkipped() || HasFatalFailure()) return;
        const auto table = tempFile("pad.json"), keys = tempFile("keys.json");
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete before the window is reopened with them.
        std::ofstream(table) << kTable;
        std::ofstream(keys) << kKeys;
        desktop::DesktopOptions options = testOptions();
        options.gamepadFile = table;
        options.keyMapFile = keys;
        ASSERT_NO_FATAL_FAILURE(reopen(options));

        SceneObject& root = canvas();
        hud = &box(root, "HUD", {0, 0}, {1280, 720});
        SceneObject& area = box(*hud, "LookArea", {0, 0}, {1280, 720});
        look = &area.add<LookDragArea>();
        button(*hud, "FlyButton", {1100, 300}, {100, 100}, Color::white(), &flights);
        upButton = &button(*hud, "UpButton", {1100, 100}, {100, 100}, Color::white(), &ups);
        laserButton = &button(*hud, "LaserButton", {950, 100}, {100, 100}, Color::white(), &lasers);
        button(*hud, "PauseButton", {1180, 620}, {80, 80}, Color::white(), &pauses);
        // Kept apart from the knob so that a case can hide the whole stick by its parent.
        stickRoot = &box(*hud, "Stick", {100, 100}, {200, 200});
        SceneObject& k = box(*stickRoot, "Knob", {50, 50}, {100, 100});
        k.add<Image>().color = Color::white();
        knob = &k.add<DragRecorder>();
        frames();
    }
    void TearDown() override {
        std::filesystem::remove(tempFile("pad.json"));
        std::filesystem::remove(tempFile("keys.json"));
    }
    /// A pad plugged in and seen by the desktop.
    void plugIn(VirtualPad& pad) {
        ASSERT_TRUE(pad.plugged()) << SDL_GetError();
        // The desktop learns of a new pad only while frames run, so this gives it up to ten and
        // stops as soon as one is counted. An assertion here leaves only this helper, hence the
        // ASSERT_NO_FATAL_FAILURE round its calls.
        for (int i = 0; i < 10 && desktop->gamepads()->connected() == 0; ++i) frames();
        ASSERT_EQ(desktop->gamepads()->connected(), 1);
    }
};

}  // namespace

TEST_F(GamepadTest, ButtonsAndTriggersPressAndHoldTheirControlsAndBStandsForEscape) {
    VirtualPad pad;
    ASSERT_NO_FATAL_FAILURE(plugIn(pad));

    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    frames(3);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    frames(3);
    EXPECT_EQ(flights, 1);

    pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    frames(3);
    EXPECT_TRUE(upButton->pressed());
    pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    frames(3);
    EXPECT_FALSE(upButton->pressed());

    // The trigger holds from half-way and lets go only well below it.
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.3f);
    frames(3);
    EXPECT_FALSE(laserButton->pressed());
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f);
    frames(3);
    EXPECT_TRUE(laserButton->pressed());
    // 0.45 is short of half-way yet the button stays held, because it was already down. The order
    // matters: the same value reached from rest would test nothing about letting go.
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.45f);
    frames(3);
    EXPECT_TRUE(laserButton->pressed());
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    frames(3);
    EXPECT_FALSE(laserButton->pressed());

    // This entry names a key, not a control, so the result is read from the input's key state,
    // which follows the button down and up.
    pad.button(SDL_CONTROLLER_BUTTON_B, true);
    frames();
    EXPECT_TRUE(input.key("Escape"));
    pad.button(SDL_CONTROLLER_BUTTON_B, false);
    frames();
    EXPECT_FALSE(input.key("Escape"));

    pad.button(SDL_CONTROLLER_BUTTON_START, true);
    frames(3);
    pad.button(SDL_CONTROLLER_BUTTON_START, false);
    frames(3);
    EXPECT_EQ(pauses, 1);
    // Still one from the start of the case: none of the other buttons or triggers set off the
    // flight button.
    EXPECT_EQ(flights, 1);
}

TEST_F(GamepadTest, APadPluggedInLaterWorksAndUnpluggingLetsGoOfWhatItHeld) {
    EXPECT_EQ(desktop->gamepads()->connected(), 0);
    // Held by pointer so that the case can unplug the pad midway by destroying it.
    auto pad = std::make_unique<VirtualPad>();
    ASSERT_NO_FATAL_FAILURE(plugIn(*pad));
    pad->button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 1);
    frames(3);
    // Asserted, not just expected: if nothing was held here, the checks after unplugging would
    // pass without proving anything.
    ASSERT_TRUE(upButton->pressed());
    ASSERT_TRUE(knob->held());

    // No button or stick release is sent first, so the letting go checked below has to come from
    // the desktop noticing that the pad is gone.
    pad.reset();
    frames(3);
    EXPECT_EQ(desktop->gamepads()->connected(), 0);
    EXPECT_FALSE(upButton->pressed());
    EXPECT_FALSE(knob->held());

    VirtualPad again;
    ASSERT_NO_FATAL_FAILURE(plugIn(again));
    again.button(SDL_CONTROLLER_BUTTON_A, true);
    frames(3);
    // A is still down at this point, so a press entry clicks without waiting for the button's
    // release.
    EXPECT_EQ(flights, 1);
}

TEST_F(GamepadTest, LeftStickDragsTheWalkingKnobAsFarAsItIsTiltedAndLetsGoAtRest) {
    VirtualPad pad;
    ASSERT_NO_FATAL_FAILURE(plugIn(pad));
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0.1f);  // within the dead zone
    frames(3);
    EXPECT_EQ(knob->downs, 0);

    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 1);
    frames(3);
    EXPECT_TRUE(knob->held());
    EXPECT_NEAR(knob->offset.x, 100, 1);  // full tilt: the stick's whole travel
    EXPECT_NEAR(knob->offset.y, 0, 1);

    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -0.6f);  // up, part way: (0.6 - 0.2) / 0.8 of the travel
    frames(3);
    EXPECT_NEAR(knob->offset.x, 0, 1);
    // Half of the table's walkTravel of 100: (0.6 - 0.2) / 0.8 = 0.5, so 50 units. The pad's axis
    // is negative upwards while the canvas counts y upwards, so the sign turns over.
    EXPECT_NEAR(knob->offset.y, 50, 1);
    const int drags = knob->drags;

    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    frames(3);
    EXPECT_FALSE(knob->held());
    // Coming to rest ends the hold with a release alone. A last drag back to the middle would
    // raise the count.
    EXPECT_EQ(knob->drags, drags);
}

TEST_F(GamepadTest, WhereTheKnobIsHiddenTheStickSteersAndTheTriggersThrottleAndBrake) {
    // Nothing in this small scene drives a vehicle, so the case registers the axes it is going to
    // read.
    VirtualAxes::registerAxis("Horizontal");
    VirtualAxes::registerAxis("Vertical");
    auto axes = [] { return Vec2{VirtualAxes::value("Horizontal"), VirtualAxes::value("Vertical")}; };
    stickRoot->hide();  // the walking controls hide while driving
    VirtualPad pad;
    ASSERT_NO_FATAL_FAILURE(plugIn(pad));

    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -1);
    frames(2);
    // Compared exactly: full tilt and a full trigger must come out as whole ones. The stick gives
    // the first number, the right trigger a positive second one and the left trigger a negative
    // one.
    EXPECT_EQ(axes(), Vec2(-1, 1));
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    frames(2);
    EXPECT_EQ(axes(), Vec2(0, -1));
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    frames(2);
    EXPECT_EQ(axes(), Vec2(0, 0));
    // The left stick moved during the case, but with the knob hidden it must not have pressed it
    // as well.
    EXPECT_EQ(knob->downs, 0);
}

TEST_F(GamepadTest, RightStickDragsOnTheLookAreaWhileTilted) {
    VirtualPad pad;
    ASSERT_NO_FATAL_FAILURE(plugIn(pad));
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 1);
    frames(3);
    EXPECT_TRUE(look->dragging());
    EXPECT_GT(VirtualAxes::value("Mouse X"), 0);
    // Exactly zero, so a purely sideways tilt must not leak into the other axis.
    EXPECT_EQ(VirtualAxes::value("Mouse Y"), 0);

    pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, 1);  // down
    frames(3);
    // Down is positive on the pad and negative on this axis.
    EXPECT_LT(VirtualAxes::value("Mouse Y"), 0);

    pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
    frames(3);
    EXPECT_FALSE(look->dragging());
    EXPECT_EQ(VirtualAxes::value("Mouse X"), 0);
}

TEST_F(GamepadTest, DpadWalksAFocusFrameThroughReachableButtonsAndAPressesTheFocusedOne) {
    // Takes the fixture's own buttons out of reach, so the focus can only land on the two made
    // here.
    hud->hide();
    SceneObject& menu = canvas(1);
    // The last of these counts the dialog's Ok button, not a button that lies under something.
    int first = 0, second = 0, covered = 0;
    Button& top = button(menu, "First", {540, 450}, {200, 80}, Color::white(), &first);
    Button& below = button(menu, "Second", {540, 250}, {200, 80}, Color::white(), &second);
    VirtualPad pad;
    ASSERT_NO_FATAL_FAILURE(plugIn(pad));
    const desktop::Pixels before = frames();
    EXPECT_EQ(desktop->gamepads()->focused(), nullptr);
    // Looks at one pixel, 5 canvas units above the middle of the button's top edge, where the
    // focus frame is drawn and the white button is not. For the first button that is (640, 535),
    // its top being 450 + 80 = 530.
    auto framed = [&](const Button& b, const desktop::Pixels& p) {
        const Rect r = b.object().get<UiRect>()->canvasRect();
        const Vec2 justAbove = canvasToScreen({r.center().x, r.max().y + 5});
        return near(rgbAt(p, justAbove), {255, 214, 51}, 10);
    };
    EXPECT_FALSE(framed(top, before));

    // Frames run after the press and again after the release, so two taps of the same button are
    // seen as two separate presses.
    auto tap = [&](SDL_GameControllerButton b) {
        pad.button(b, true);
        frames(2);
        pad.button(b, false);
        frames(2);
    };
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // the first takes the focus
    EXPECT_EQ(desktop->gamepads()->focused(), &top.object());
    EXPECT_TRUE(framed(top, frames()));
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(desktop->gamepads()->focused(), &below.object());
    // One picture serves both checks below, which shows that the frame moved and was not drawn
    // twice.
    const desktop::Pixels moved = frames();
    EXPECT_TRUE(framed(below, moved));
    EXPECT_FALSE(framed(top, moved));
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // nothing further down: the focus stays
    EXPECT_EQ(desktop->gamepads()->focused(), &below.object());

    tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(flights, 0);  // the hidden HUD's A entry is not reached

    // A dialog in front: the buttons under it cannot be focused, its own can.
    SceneObject& dialog = canvas(2);
    SceneObject& panel = box(dialog, "Panel", {0, 0}, {1280, 720});
    // Opaque and as large as the canvas, so it covers both menu buttons.
    panel.add<Image>().color = {0, 0, 0, 1};
    Button& ok = button(dialog, "Ok", {540, 100}, {200, 80}, Color::white(), &covered);
    // The focus is dropped while a frame runs, so one has to pass before the check that the
    // covered button lost it.
    frames();
    EXPECT_EQ(desktop->gamepads()->focused(), nullptr);
    // With nothing focused the direction does not matter: up takes the first reachable button here
    // just as down did earlier.
    tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(desktop->gamepads()->focused(), &ok.object());
    tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(covered, 1);
    // Unchanged, so A went to the dialog's button and not also to the one focused before.
    EXPECT_EQ(second, 1);
}

TEST(GamepadTable, ReadsEntriesAndNamesTheFaultOfABadOne) {
    std::string error;
    const auto good = GamepadMap::fromJson(Json::parse(kTable), error);
    ASSERT_TRUE(good) << error;
    // The table has five entries, but the one with a key goes into keys and not among the
    // bindings.
    ASSERT_EQ(good->controls.bindings().size(), 4u);
    EXPECT_EQ(good->controls.bindings()[1].key, "leftshoulder");
    EXPECT_TRUE(good->controls.bindings()[1].hold);
    EXPECT_EQ(good->keys.at("b"), "Escape");
    EXPECT_EQ(good->lookArea, "Canvas/HUD/LookArea");
    EXPECT_EQ(good->lookSpeed, 600);

    struct Case {
        const char* json;
        const char* fault;
    };
    // Each row holds one fault, and its second text is only a piece of the message, looked for
    // anywhere in it.
    for (const Case c : {
             Case{R"([])", "expected {\"buttons\""},
             Case{R"({"buttons": [{"button": "z", "press": "A"}]})", "buttons[0]: \"button\" must name"},
             Case{R"({"buttons": [{"button": "a"}]})", "buttons[0]: needs exactly one"},
             Case{R"({"buttons": [{"button": "a", "press": "A", "key": "F"}]})", "needs exactly one"},
             Case{R"({"buttons": [{"button": "a", "key": "NoSuchKey"}]})", "\"key\" must name a key"},
             Case{R"({"buttons": [{"button": "a", "press": 3}]})", "\"press\" must be a text"},
             Case{R"({"buttons": [{"button": "a", "hold": ""}]})", "path is empty"},
             Case{R"({"buttons": [{"button": "a", "press": "A", "colour": "red"}]})", "\"colour\" is not"},
             Case{R"({"buttons": [], "deadZone": 2})", "deadZone: expected a number"},
             Case{R"({"buttons": [], "lookSpeed": "fast"})", "lookSpeed: expected a number"},
             Case{R"({"buttons": [], "lookArea": ""})", "lookArea: expected"},
             Case{R"({"buttons": [], "sticks": 2})", "\"sticks\" is not"},
         }) {
        SCOPED_TRACE(c.json);
        // Without this, a row that failed in silence could pass on the message left by the row
        // before.
        error.clear();
        EXPECT_FALSE(GamepadMap::fromJson(Json::parse(c.json), error));
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

// Goes through load() with raw text, since a key written twice or a syntax error has to be caught
// while the text is read, before there is a value for fromJson to look at.
TEST(GamepadTable, AFaultOfTheFileIsOneLineNamingTheFileAndThePlace) {
    const auto file = std::filesystem::path(testing::TempDir()) / "broken_gamepad.json";
    struct Case {
        const char* text;
        const char* line;  // after "<file>: "
    };
    // In the last row the comma after "a" is missing. The unexpected text "press" fills columns 18
    // to 24 of the second line, and the column reported is that of its closing quote.
    for (const Case c : {
             Case{R"({"buttons": [], "deadZone": 0.1, "deadZone": 0.3})",
                  "/deadZone: the key \"deadZone\" is written twice in this object"},
             Case{R"({"buttons": [{"button": "a"}]})", "buttons[0]: needs exactly one of \"press\", \"hold\" and \"key\""},
             Case{"{\"buttons\": [\n  {\"button\": \"a\" \"press\": \"A\"}]}", "line 2, column 24: syntax error"},
         }) {
        SCOPED_TRACE(c.text);
        // The rows share one file, so each write cuts off the text before it, and the temporary
        // stream closes before load() opens the file.
        std::ofstream(file, std::ios::trunc) << c.text;
        std::string error;
        EXPECT_FALSE(GamepadMap::load(file, error));
        // Searching backwards from position 0 can match only at the start, so the message has to
        // begin with the file and the place. What follows the expected text is left open.
        EXPECT_EQ(error.rfind(file.string() + ": " + c.line, 0), 0u) << error;
    }
}

// Reads the table in the game's content folder, so an edit there that breaks the format, drops the
// look area or takes Escape off B fails here without a window or a pad.
TEST(GamepadTable, TheGamesTableReadsWithoutFault) {
    std::string error;
    const auto map = GamepadMap::load(std::filesystem::path(SKYROOK_CONTENT_DIR) / "config" / "gamepad.json", error);
    ASSERT_TRUE(map) << error;
    EXPECT_FALSE(map->lookArea.empty());
    EXPECT_EQ(map->keys.at("b"), "Escape");
}
