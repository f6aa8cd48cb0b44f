// Input through SDL's real event queue: the mouse and fingers as pointers, keys, the movement
// axes and the key map.
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "tests/desktop/desktop_fixture.h"

using namespace sky;
using namespace sky::desktop::testing;

TEST_F(DesktopTest, MouseClickOnAButtonReachesItsClickListAndShowsItPressed) {
    SceneObject& ui = canvas();
    int clicks = 0, other = 0;
    Button& play = button(ui, "Play", {540, 300}, {200, 100}, Color::white(), &clicks);
    // A second button away from the click shows that the click goes only to the control under the
    // pointer.
    button(ui, "Other", {100, 100}, {100, 100}, Color::white(), &other);
    const Vec2 at = screenCentre(play.object());
    frames();

    pushMouse(SDL_MOUSEBUTTONDOWN, at);
    // The picture is taken while the mouse is still down, since the pressed shade is gone after
    // the release.
    const desktop::Pixels held = frames();
    EXPECT_TRUE(play.pressed());
    const Rgb shade = rgbAt(held, at);
    // 178 is about 0.7 of 255; the tolerance of 6 leaves room for rounding.
    EXPECT_TRUE(near(shade, {178, 178, 178}, 6)) << shade;  // white times the pressed shade
    // Holding is not yet a click: it counts only when the button is let go over the same control.
    EXPECT_EQ(clicks, 0);

    pushMouse(SDL_MOUSEBUTTONUP, at);
    frames();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(other, 0);
    EXPECT_FALSE(play.pressed());
}

TEST_F(DesktopTest, EachFingerIsAPointerOfItsOwn) {
    SceneObject& ui = canvas();
    int leftClicks = 0, rightClicks = 0;
    Button& left = button(ui, "Left", {100, 100}, {200, 200}, Color::white(), &leftClicks);
    Button& right = button(ui, "Right", {900, 100}, {200, 200}, Color::white(), &rightClicks);
    frames();

    // The two ids tell the pointers apart. They neither start at 0 nor follow each other, so they
    // would not do as plain indices.
    pushFinger(SDL_FINGERDOWN, 7, screenCentre(left.object()));
    pushFinger(SDL_FINGERDOWN, 9, screenCentre(right.object()));
    frames();
    EXPECT_TRUE(left.pressed());
    EXPECT_TRUE(right.pressed());

    pushFinger(SDL_FINGERUP, 7, screenCentre(left.object()));
    frames();
    EXPECT_EQ(leftClicks, 1);
    // Lifting finger 7 must end its own press only; finger 9 still holds the other button.
    EXPECT_TRUE(right.pressed());
    pushFinger(SDL_FINGERUP, 9, screenCentre(right.object()));
    frames();
    EXPECT_EQ(rightClicks, 1);
}

TEST_F(DesktopTest, KeysReachInputByTheirNames) {
    struct Case {
        SDL_Keycode key;
        const char* name;
    };
    // Letters are known by their capital, so SDLK_f is asked for as "F".
    for (const Case c : {Case{SDLK_ESCAPE, "Escape"}, Case{SDLK_f, "F"}, Case{SDLK_SPACE, "Space"}, Case{SDLK_UP, "Up"}}) {
        SCOPED_TRACE(c.name);
        pushKey(SDL_KEYDOWN, c.key);
        frames();
        // keyDown() and keyUp() tell of the change, key() of the state, so they are read right
        // after the frames() call that took the event.
        EXPECT_TRUE(input.keyDown(c.name));
        EXPECT_TRUE(input.key(c.name));
        pushKey(SDL_KEYUP, c.key);
        frames();
        EXPECT_TRUE(input.keyUp(c.name));
        EXPECT_FALSE(input.key(c.name));
    }
}

TEST_F(DesktopTest, MovementKeysDriveTheAxesWhileHeldAndLeaveTheJoystickAloneOtherwise) {
    // The axes have to be registered first: the keys drive axes that exist but make none, as the
    // next test shows.
    VirtualAxes::registerAxis("Horizontal");
    VirtualAxes::registerAxis("Vertical");
    auto axes = [] { return Vec2{VirtualAxes::value("Horizontal"), VirtualAxes::value("Vertical")}; };

    pushKey(SDL_KEYDOWN, SDLK_d);
    pushKey(SDL_KEYDOWN, SDLK_w);
    frames();
    // D is +1 on Horizontal and W is +1 on Vertical.
    EXPECT_EQ(axes(), Vec2(1, 1));
    pushKey(SDL_KEYDOWN, SDLK_LEFT);  // against D: no sideways push
    frames();
    // Left adds -1 to D's +1, which makes 0, while W goes on pushing forward.
    EXPECT_EQ(axes(), Vec2(0, 1));
    pushKey(SDL_KEYUP, SDLK_d);
    pushKey(SDL_KEYUP, SDLK_LEFT);
    pushKey(SDL_KEYUP, SDLK_w);
    frames();
    EXPECT_EQ(axes(), Vec2(0, 0));

    VirtualAxes::set("Horizontal", 0.5f);  // the on-screen joystick's value
    // Several frames without a movement key: if the keys wrote their 0 in each of them, the 0.5
    // would be lost.
    frames(3);
    EXPECT_EQ(VirtualAxes::value("Horizontal"), 0.5f);
}

// A movement key pressed with no axes registered has to be ignored. The checks also need the axes
// that other tests registered to be gone by now.
TEST_F(DesktopTest, MovementKeysMakeNoAxesOfTheirOwn) {
    pushKey(SDL_KEYDOWN, SDLK_a);
    frames();
    EXPECT_FALSE(VirtualAxes::exists("Horizontal"));
    EXPECT_FALSE(VirtualAxes::exists("Vertical"));
}

TEST_F(DesktopTest, KeyMapClicksAndHoldsControlsOfTheSceneAndPassesOverMissingOnes) {
    const auto file = std::filesystem::path(::testing::TempDir()) / "keymap_test.json";
    std::ofstream(file) << R"({"keys": [{"key": "P", "press": "HUD/PauseButton", "what": "pause"},
                                        {"key": "Q", "hold": "HUD/UpButton", "what": "fly up"},
                                        {"key": "X", "press": "HUD/NotInThisScene"}]})";
    // The key map is given when the window is opened, so the file has to be complete by then; the
    // unnamed stream above has closed it.
    ASSERT_NO_FATAL_FAILURE(reopen(1280, 720, file));
    // The canvas object itself is called "HUD" here, because the paths in the table start with
    // that name.
    SceneObject& hud = engine.scene().create("HUD");
    hud.add<Canvas>();
    int pauses = 0, ups = 0;
    button(hud, "PauseButton", {1180, 620}, {80, 80}, Color::white(), &pauses);
    Button& up = button(hud, "UpButton", {1100, 100}, {120, 120}, Color::white(), &ups);
    // Captures what is logged from here on, so the final check can show that X, whose control is
    // not in the scene, raises no error.
    CapturingLog log;

    // Down and up of both keys are queued before a frame runs. Even such a short tap must give one
    // click.
    pushKey(SDL_KEYDOWN, SDLK_p);
    pushKey(SDL_KEYUP, SDLK_p);
    pushKey(SDL_KEYDOWN, SDLK_x);
    pushKey(SDL_KEYUP, SDLK_x);
    frames(3);
    EXPECT_EQ(pauses, 1);

    pushKey(SDL_KEYDOWN, SDLK_q);
    frames(3);
    EXPECT_TRUE(up.pressed());
    pushKey(SDL_KEYUP, SDLK_q);
    frames(3);
    EXPECT_FALSE(up.pressed());
    // Letting go of a held key ends the press like a released pointer and so counts as one click.
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(DesktopTest, F11TogglesFullScreenAndF3TheFrameTime) {
    struct Case {
        SDL_Keycode key;
        const char* what;
        // A pointer to the member function that reads the state, so both keys share one loop.
        bool (desktop::Desktop::*state)() const;
    };
    for (const Case c : {Case{SDLK_F11, "full screen", &desktop::Desktop::fullScreen},
                         Case{SDLK_F3, "frame time", &desktop::Desktop::frameTimeShown}}) {
        SCOPED_TRACE(c.what);
        // The first tap switches on, the second off again. Down and up arrive together, so only
        // one of the two may toggle; if both did, the state would seem never to change.
        for (const bool expected : {true, false}) {
            pushKey(SDL_KEYDOWN, c.key);
            pushKey(SDL_KEYUP, c.key);
            frames();
            // Smart pointers such as std::unique_ptr have no ->* operator, hence the plain pointer
            // from get().
            EXPECT_EQ((desktop.get()->*c.state)(), expected);
        }
    }
}

// With nothing of the UI in the way the frame-time line takes the first of its spots, the bottom
// centre, and shows there.
TEST_F(DesktopTest, FrameTimeOverlayShowsAtTheBottomCentreWhenNothingIsThere) {
    auto greenText = [](Rgb c) { return c.g > 200 && c.r < 190 && c.b < 190; };
    // Counts the line's green pixels inside a box given in window pixels. It takes the picture as
    // an argument so that the same box can be searched before and after.
    auto countGreen = [&](const desktop::Pixels& p, Rect box) {
        int n = 0;
        for (float y = box.min.y; y < box.max().y; ++y)
            for (float x = box.min.x; x < box.max().x; ++x) n += greenText(rgbAt(p, {x, y})) ? 1 : 0;
        return n;
    };
    const desktop::Pixels before = frames();
    // There is no box until the line is shown, so the earlier picture is kept and searched later.
    EXPECT_FALSE(desktop->frameTimeBox().has_value());
    desktop->setFrameTimeShown(true);
    const desktop::Pixels after = frames(3);
    const std::optional<Rect> box = desktop->frameTimeBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_NEAR(box->center().x, 640, 1) << "not in the middle";
    EXPECT_LT(box->max().y, 80) << "not at the bottom";
    // The same area held no green before, so the pixels counted next belong to the line and not to
    // the background.
    EXPECT_EQ(countGreen(before, *box), 0);
    EXPECT_GT(countGreen(after, *box), 100);
}
