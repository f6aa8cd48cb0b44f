#pragma once
// The desktop front end: a resizable window in which a person plays the engine's game.
//
// It presents the engine's state and feeds it input, nothing more: each frame it takes the
// window's events (input_mapper.h), runs one engine frame, draws the cameras (scene_renderer.h;
// not at all when an opaque UI layer covers the whole window), the UI (ui_renderer.h), the simulated ads (ad_overlay.h) and, with F3, the frame time
// (where it covers no panel, overlay_place.h), then
// queues the frame's sound (audio_output.h). F11 toggles full screen. The screen size the engine
// sees (Screen) follows the window's drawable size.
//
// The window takes the keyboard when it is shown and when it is clicked or touched, also on a
// display without a window manager to give it. When it loses focus every held key and gamepad
// button goes up, a running game pauses (the key map's pause control is tapped where a tap would
// reach it) and the sound is muted until focus comes back. While minimized, run() sleeps until the
// window system has news. With a window-state file (window_state.h) the window opens where and as
// large as it was left, full screen or not, and the file is written when the desktop closes.
//
// One Desktop at a time, on the main thread, for an engine that outlives it.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/font.h"
#include "desktop/gamepad.h"
#include "desktop/painter.h"
#include "desktop/pixels.h"
#include "desktop/scene_renderer.h"
#include "desktop/window_state.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_rect.h"

struct SDL_WindowEvent;
union SDL_Event;

namespace sky::desktop {

struct DesktopOptions {
    int width = 1280, height = 720;  // window size in points
    std::string title = "Skyrook";
    bool vsync = true;
    /// Most frames a second run() shows when it follows the wall clock (no vsync holds the loop
    /// back under a virtual display or a driver that ignores it); unset: the display's refresh
    /// rate, or 60 when it has none; 0: no cap.
    std::optional<int> maxFrameRate;
    bool sound = true;
    /// Key map of on-screen controls (engine/ui/key_map.h); empty for none.
    std::filesystem::path keyMapFile;
    /// What gamepads do (gamepad_map.h); empty for gamepads that do nothing.
    std::filesystem::path gamepadFile;
    /// Where the window's place, size and full-screen state are kept across runs; empty to open
    /// at `width` x `height` and keep nothing.
    std::filesystem::path windowStateFile;
    std::filesystem::path fontFile = Font::systemFontPath;
    /// False: the window only shows the game, and nothing a person does in it (keys, pointer,
    /// touches, gamepads, the focus going elsewhere) reaches the game; a script plays it. F3, F11
    /// and closing the window still work.
    bool playerInput = true;
    /// Called right before and after each engine frame (an input recorder); may be empty.
    std::function<void(float realSeconds)> beforeTick;
    std::function<void()> afterTick;
};

/// How long run() goes on and what it leaves behind.
struct DesktopRun {
    /// Seconds each frame steps the game by; the wall clock's frame time when not given.
    std::optional<float> frameTime;
    /// Frames to run; until the window closes or the game quits when not given.
    std::optional<long long> frames;
    /// PNG written from the back buffer after the last of `frames`; empty for none.
    std::string screenshot;
};

class Desktop {
public:
    /// Opens the window with an OpenGL ES 3.0 context; nullptr with `error` (one line) when there
    /// is no display to open it on or the renderer cannot start.
    static std::unique_ptr<Desktop> open(Engine& engine, const DesktopOptions& options, std::string& error);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    /// Window events, one engine frame of `realSeconds`, the picture drawn into the back buffer and
    /// the frame's sound queued. False once the window was closed or the game asked to quit.
    bool step(float realSeconds);
    /// step() with nothing drawn, for stretches of play whose pictures nobody looks at (a test
    /// waiting through an intro); the back buffer keeps the last drawn picture.
    bool stepUnseen(float realSeconds);
    /// The back buffer as the last step drew it (before present()).
    Pixels capture() const;
    /// Shows the drawn picture (swaps buffers; waits for vsync when it is on).
    void present();
    /// step() then present().
    bool frame(float realSeconds);
    /// Frames until `run` says stop, the window closes or the game quits. Returns the exit status:
    /// 0, or 2 with an error line on stderr when the screenshot cannot be written. In the browser
    /// the frames are the page's (frame_loop.h) and this never returns.
    int run(const DesktopRun& run);

    /// Asks the window system for a new window size in points.
    void resize(int width, int height);
    void setFullScreen(bool on);
    bool fullScreen() const;
    void setFrameTimeShown(bool on);
    bool frameTimeShown() const;
    /// Where the last drawn frame put the frame-time line, in window pixels from the bottom-left
    /// (overlay_place.h); none when it was not drawn.
    std::optional<Rect> frameTimeBox() const;
    /// What the last drawn frame drew of the cameras' pictures (all zero when an opaque UI layer
    /// covered the whole window) and of the UI.
    SceneRenderer::Counts sceneCounts() const;
    Painter::Counts uiCounts() const;
    /// The sound output is muted because the window lost focus.
    bool soundMuted() const;
    /// The window is minimized (as the window system last said).
    bool minimized() const;
    /// The window's place and size when not full screen, and whether it is full screen now.
    WindowState windowState() const;
    /// The gamepads, or nullptr without a gamepad table.
    Gamepads* gamepads();
    /// The drawable size in pixels, as Screen has it.
    int width() const;
    int height() const;

private:
    struct Parts;
    explicit Desktop(Engine& engine);
    bool start(const DesktopOptions& options, std::string& error);
    void handleEvents();
    void windowEvent(const SDL_WindowEvent& event);
    /// A press that brings the window back (while unfocused, or just after the focus came), or
    /// the release of such a press: the window's, kept from the game.
    bool focusClick(const SDL_Event& event);
    void placeWindow(const DesktopOptions& options);
    void takeKeyboard();
    void followWindowSize();
    bool advance(float realSeconds, bool drawn);
    void draw();
    void drawFrameTime();

    Engine& engine_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace sky::desktop
