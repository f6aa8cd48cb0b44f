// The game's own gameplay scene in a real window, played with the game's key and gamepad tables:
// a virtual pad confirms the objective with A, fires the laser and walks (which lets go of it),
// pauses, walks the pause menu and resumes; then the window's loss of focus pauses the level
// whatever panel is up.
#include <filesystem>

#include "engine/input/virtual_axes.h"
#include "game/state/game_constants.h"
#include "tests/desktop/game_window.h"
#include "tests/desktop/virtual_pad.h"

using namespace sky;
using namespace sky::desktop;
using namespace sky::desktop::testing;

namespace {

class GameControlsTest : public GameWindowTest {
protected:
    DesktopOptions windowOptions() const override {
        DesktopOptions options = GameWindowTest::windowOptions();
        options.keyMapFile = std::filesystem::path(SKYROOK_CONTENT_DIR) / "config" / "keymap.json";
        options.gamepadFile = std::filesystem::path(SKYROOK_CONTENT_DIR) / "config" / "gamepad.json";
        return options;
    }
    /// Level 1 through the intro to play, A confirming the objective.
    void playLevelOne(VirtualPad& pad) {
        ASSERT_NO_FATAL_FAILURE(openLevelOne());
        ASSERT_TRUE(until([&] { return desktop->gamepads()->connected() == 1; }, 1));
        frames(2);
        tap(pad, SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(until([] { return skyrook::GameConstants::isGameStarted; }, 1)) << "A did not confirm the objective";
    }
    void tap(VirtualPad& pad, SDL_GameControllerButton b) {
        pad.button(b, true);
        frames(2);
        pad.button(b, false);
        frames(2);
    }
};

constexpr const char* kBeam = "GameplayCamera/LaserBeam";

}  // namespace

// One level played through (the intro takes a while in a window): the pad, then the focus.
TEST_F(GameControlsTest, ThePadFiresWalksAndPausesAndLosingFocusPausesTheRunningLevel) {
    VirtualPad pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    ASSERT_NO_FATAL_FAILURE(playLevelOne(pad));

    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    ASSERT_TRUE(until([&] { return shown(kBeam); }, 1)) << "the right trigger did not fire the laser";
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -1);  // forwards
    frames(3);
    EXPECT_FALSE(shown(kBeam)) << "walking kept the laser on";
    EXPECT_GT(VirtualAxes::value("Vertical"), 0.9f) << "the stick does not walk through the on-screen stick";
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    frames(3);
    EXPECT_EQ(VirtualAxes::value("Vertical"), 0.0f);

    tap(pad, SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(skyrook::GameConstants::isGamePause);
    EXPECT_TRUE(shown("Canvas/PauseDialog"));
    // Through the pause menu with the D-pad: the focus frame lands on one of its buttons.
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    SceneObject* focused = desktop->gamepads()->focused();
    ASSERT_NE(focused, nullptr);
    EXPECT_NE(focused->path().find("Canvas/PauseDialog/"), std::string::npos) << focused->path();
    tap(pad, SDL_CONTROLLER_BUTTON_START);  // Start resumes (and ends the menu walk)
    EXPECT_FALSE(skyrook::GameConstants::isGamePause);
    EXPECT_FALSE(shown("Canvas/PauseDialog"));
    EXPECT_EQ(desktop->gamepads()->focused(), nullptr);

    // The first resume shows the tutorial hint, which covers the pause button; the window loses
    // focus while it is up: the running level pauses all the same, and a second loss leaves it
    // paused.
    ASSERT_TRUE(shown("Canvas/InventoryHint/Box/FinishButton"));
    frames(3);
    for (int i = 0; i < 2; ++i) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        SDL_PushEvent(&e);
        frames(3);
        EXPECT_TRUE(skyrook::GameConstants::isGamePause);
        EXPECT_TRUE(shown("Canvas/PauseDialog"));
    }
}
