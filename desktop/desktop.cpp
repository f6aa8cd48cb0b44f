#include "desktop/desktop.h"

#include <SDL2/SDL.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "desktop/ad_overlay.h"
#include "desktop/audio_output.h"
#include "desktop/font.h"
#include "desktop/frame_loop.h"
#include "desktop/gl.h"
#include "desktop/input_mapper.h"
#include "desktop/overlay_place.h"
#include "desktop/painter.h"
#include "desktop/scene_renderer.h"
#include "desktop/ui_renderer.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/platform/platform.h"
#include "engine/ui/canvas.h"

namespace sky::desktop {
namespace {

using Clock = std::chrono::steady_clock;

const Color kBlank{0.02f, 0.02f, 0.03f, 1};  // where no camera draws
constexpr int kDisplayAttempts = 3;

// Wall-clock frame times of the last second or so, for the F3 overlay.
class FrameTimes {
public:
    void tick() {
        const Clock::time_point now = Clock::now();
        if (last_) {
            const float seconds = std::chrono::duration<float>(now - *last_).count();
            // Keeps the sum of the ring up to date without adding up all 60 samples: the new time
            // goes in and the one it overwrites goes out. Until the ring has gone round once, the
            // overwritten slot holds 0.
            total_ += seconds - samples_[next_];
            samples_[next_] = seconds;
            next_ = (next_ + 1) % samples_.size();
            count_ = std::min(count_ + 1, samples_.size());
        }
        last_ = now;
    }
    // Divides by the samples taken so far, not by 60, so the average is right from the second
    // tick. Before that it is 0, which drawFrameTime() tests for before dividing.
    float averageSeconds() const { return count_ > 0 ? total_ / static_cast<float>(count_) : 0; }

private:
    std::array<float, 60> samples_{};
    size_t next_ = 0, count_ = 0;
    float total_ = 0;
    std::optional<Clock::time_point> last_;
};

KeyMap loadKeyMap(const std::filesystem::path& file) {
    if (file.empty()) return {};
    if (!std::filesystem::exists(file)) {
        Log::warning("desktop: no key map at " + file.string() + "; keys work no on-screen controls");
        return {};
    }
    std::string error;
    auto map = KeyMap::load(file, error);
    if (!map) {
        Log::error("desktop: " + error + "; keys work no on-screen controls");
        return {};
    }
    return *map;
}

std::optional<GamepadMap> loadGamepadMap(const std::filesystem::path& file) {
    if (file.empty()) return std::nullopt;
    std::string error;
    auto map = GamepadMap::load(file, error);
    if (!map) Log::error("desktop: " + error + "; gamepads do nothing");
    return map;
}

std::optional<WindowState> loadWindowState(const std::filesystem::path& file) {
    if (file.empty() || !std::filesystem::exists(file)) return std::nullopt;
    std::string error;
    auto state = WindowState::load(file, error);
    if (!state) Log::warning("desktop: " + error + "; the window opens at its first place and size");
    return state;
}

/// True when a good part of a window at (x, y) would be on one of the displays.
bool onADisplay(int x, int y) {
    // Tests a 64 by 64 square at the window's top-left corner, a quarter of which (1024) has to
    // lie on a single display. On a display spanning x from 0 to 1920, and with y well inside it,
    // a window at x = 1900 passes (20 * 64 = 1280) and one at x = 1910 does not (10 * 64 = 640).
    constexpr int kVisible = 64;
    const SDL_Rect corner{x, y, kVisible, kVisible};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds, inside;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&corner, &bounds, &inside) == SDL_TRUE &&
            inside.w * inside.h >= kVisible * kVisible / 4)
            return true;
    }
    return false;
}

// Where the window's frame is: SDL tells where its inside starts, but a window manager places a new
// window by its frame, title bar included, so keeping the inside's place would move the window by
// the title bar's height on every run.
void framePosition(SDL_Window* window, int& x, int& y) {
    SDL_GetWindowPosition(window, &x, &y);
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) == 0) {
        x -= left;
        y -= top;
    }
}

}  // namespace

struct Desktop::Parts {
    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Everything below holds GL objects or SDL devices and ends before the context does.
    Font font;
    std::unique_ptr<Painter> painter;
    std::unique_ptr<SceneRenderer> scene;
    AdOverlay overlay;
    std::unique_ptr<InputMapper> input;
    std::unique_ptr<AudioOutput> audio;
    FrameTimes times;
    bool quit = false;
    bool playerInput = true;
    bool showFrameTime = false;
    std::optional<Rect> frameTimeBox;  // where the frame-time line was last drawn
    std::function<void(float)> beforeTick;
    std::function<void()> afterTick;
    bool muted = false;
    bool minimized = false;
    int frameRateCap = 0;  // frames a second at most in run() on the wall clock; 0: none
    bool focusLostOnce = false;   // the window has lost the focus since it opened
    Uint32 focusGainedAt = 0;     // SDL ticks of the last focus regained; 0 once its click has come
    bool swallowMouseUp = false;  // the mouse press that focused the window is not the game's
    int width = 1, height = 1;
    std::filesystem::path stateFile;
    WindowState windowed;  // place and size when last not full screen

    // The order matters: sound output, painter and scene renderer go while the context and SDL
    // still exist, then the context, then its window, then SDL itself. Each step copes with a part
    // that was never made, because start() can fail halfway.
    ~Parts() {
        audio.reset();
        painter.reset();
        scene.reset();
        if (context != nullptr) SDL_GL_DeleteContext(context);
        if (window != nullptr) SDL_DestroyWindow(window);
        if (sdlStarted) SDL_Quit();
    }
};

Desktop::Desktop(Engine& engine) : engine_(engine), parts_(std::make_unique<Parts>()) {}

// The body runs while parts_ is still alive, so windowState() can ask the window for its
// full-screen flag; the window itself goes afterwards, with parts_. Nothing is saved when no
// window was created or no state file was given.
Desktop::~Desktop() {
    Platform::setDesktop(false);
    if (parts_->window == nullptr || parts_->stateFile.empty()) return;
    std::string error;
    if (!windowState().save(parts_->stateFile, error)) Log::warning("desktop: " + error + "; the window's place is not kept");
}

std::unique_ptr<Desktop> Desktop::open(Engine& engine, const DesktopOptions& options, std::string& error) {
    std::unique_ptr<Desktop> desktop(new Desktop(engine));
    if (!desktop->start(options, error)) return nullptr;
    return desktop;
}

bool Desktop::start(const DesktopOptions& options, std::string& error) {
    Parts& p = *parts_;
    // Touches arrive as finger events; SDL's mouse copies of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    p.sdlStarted = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::warning(std::string("desktop: no gamepads: ") + SDL_GetError());
    // Without a display SDL falls back to drivers that draw nowhere; a window nobody sees would
    // look like a hung game. They are used only when asked for by name. An X server now and then
    // refuses a connection that it takes a moment later, so the display's own driver gets a few
    // more tries, and its failure is the one reported.
    const std::string driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
        SDL_VideoQuit();
        const char* own = SDL_getenv("WAYLAND_DISPLAY") != nullptr ? "wayland" : "x11";
        bool opened = false;
        for (int attempt = 0; attempt < kDisplayAttempts && !opened; ++attempt) {
            if (attempt > 0) SDL_Delay(50);
            opened = SDL_VideoInit(own) == 0;
        }
        if (!opened) {
            error = std::string("cannot open a window on the display: ") + SDL_GetError();
            return false;
        }
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    placeWindow(options);
    if (p.window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    p.context = SDL_GL_CreateContext(p.window);
    if (p.context == nullptr) {
        error = std::string("no OpenGL ES 3.0 context for the window: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(p.window, p.context);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);  // no vsync to be had is fine
    SDL_DisplayMode mode{};
    const int refresh = SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(p.window), 0), &mode) == 0 ? mode.refresh_rate : 0;
    p.frameRateCap = options.maxFrameRate.value_or(refresh > 0 ? refresh : 60);

    if (!p.font.load(options.fontFile.string(), error)) return false;
    p.painter = std::make_unique<Painter>(p.font);
    p.scene = std::make_unique<SceneRenderer>();
    if (!p.painter->init(error) || !p.scene->init(error)) return false;

    p.input = std::make_unique<InputMapper>(engine_, p.overlay, loadKeyMap(options.keyMapFile),
                                            loadGamepadMap(options.gamepadFile));
    p.playerInput = options.playerInput;
    p.beforeTick = options.beforeTick;
    p.afterTick = options.afterTick;
    if (AudioSystem* mixer = engine_.module<AudioSystem>(); options.sound && mixer != nullptr) {
        p.audio = std::make_unique<AudioOutput>();
        std::string soundError;
        if (!p.audio->open(*mixer, soundError)) {
            Log::warning("desktop: " + soundError + "; playing without sound");
            p.audio.reset();
        }
    }
    Platform::setDesktop(true);
    followWindowSize();
    takeKeyboard();
    return true;
}

void Desktop::placeWindow(const DesktopOptions& options) {
    Parts& p = *parts_;
    p.stateFile = options.windowStateFile;
    const std::optional<WindowState> kept = loadWindowState(p.stateFile);
    const int width = kept ? kept->width : options.width, height = kept ? kept->height : options.height;
    const bool placed = kept && onADisplay(kept->x, kept->y);
    const int x = placed ? kept->x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = placed ? kept->y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    p.window = SDL_CreateWindow(options.title.c_str(), x, y, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (p.window == nullptr) return;
    p.windowed = {x, y, width, height, false};
    framePosition(p.window, p.windowed.x, p.windowed.y);
    if (kept && kept->fullScreen) setFullScreen(true);
}

// A window manager gives the keyboard to the window it raises; without one (a bare X server) the
// window has to take it, or keys would go to whatever the pointer happens to be over.
void Desktop::takeKeyboard() {
    SDL_RaiseWindow(parts_->window);
    SDL_SetWindowInputFocus(parts_->window);
}

// The window's size is in points and the drawable's in pixels, and on a high-density display they
// differ: a 1280 by 720 window at twice the density has a 2560 by 1440 drawable. The input mapper
// is given both.
void Desktop::followWindowSize() {
    Parts& p = *parts_;
    int windowWidth = 0, windowHeight = 0, width = 0, height = 0;
    SDL_GetWindowSize(p.window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(p.window, &width, &height);
    p.width = std::max(width, 1);
    p.height = std::max(height, 1);
    if (Screen::width() != p.width || Screen::height() != p.height) Screen::setSize(p.width, p.height);
    p.input->setWindowSize(windowWidth, windowHeight, p.width, p.height);
}

void Desktop::handleEvents() {
    Parts& p = *parts_;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            p.quit = true;
        } else if (event.type == SDL_WINDOWEVENT) {
            windowEvent(event.window);
        } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0 && event.key.keysym.sym == SDLK_F11) {
            setFullScreen(!fullScreen());
        } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0 && event.key.keysym.sym == SDLK_F3) {
            p.showFrameTime = !p.showFrameTime;
        } else if (focusClick(event)) {
            continue;  // the click that brings the window back is the window's, not a tap on the game
        }
        if (p.playerInput) p.input->handle(event);  // the front end's own keys reach the game as well
    }
}

bool Desktop::focusClick(const SDL_Event& event) {
    Parts& p = *parts_;
    // The press that focuses the window may come just before or just after the focus event.
    constexpr Uint32 kFocusClickMs = 250;
    const bool unfocused = (SDL_GetWindowFlags(p.window) & SDL_WINDOW_INPUT_FOCUS) == 0;
    const bool justFocused = p.focusGainedAt != 0 && SDL_GetTicks() - p.focusGainedAt < kFocusClickMs;
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_FINGERDOWN) {
        if (!unfocused && !justFocused) return false;
        takeKeyboard();
        p.focusGainedAt = 0;  // one press only
        if (event.type == SDL_MOUSEBUTTONDOWN) p.swallowMouseUp = true;
        return true;  // a finger swallowed here has no pointer: its moves and release go nowhere
    }
    if (event.type == SDL_MOUSEBUTTONUP && p.swallowMouseUp) {
        p.swallowMouseUp = false;
        return true;
    }
    return false;
}

void Desktop::windowEvent(const SDL_WindowEvent& event) {
    Parts& p = *parts_;
    if (event.windowID != SDL_GetWindowID(p.window)) return;
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            followWindowSize();
            [[fallthrough]];
        case SDL_WINDOWEVENT_MOVED:
            if (!fullScreen()) {
                framePosition(p.window, p.windowed.x, p.windowed.y);
                SDL_GetWindowSize(p.window, &p.windowed.width, &p.windowed.height);
            }
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (p.playerInput) Platform::setFocused(false);  // a script in the window plays on
            p.focusLostOnce = true;
            if (SceneObject* pause = p.playerInput ? p.input->focusLost() : nullptr)
                Log::info("desktop: focus lost; paused with " + pause->path());
            p.muted = true;
            if (p.audio) p.audio->setMuted(true);
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (p.playerInput) Platform::setFocused(true);
            if (p.focusLostOnce) p.focusGainedAt = SDL_GetTicks();  // coming back, not opening
            p.muted = false;
            if (p.audio) p.audio->setMuted(false);
            return;
        case SDL_WINDOWEVENT_MINIMIZED: p.minimized = true; return;
        case SDL_WINDOWEVENT_SHOWN:
            p.minimized = false;
            takeKeyboard();
            return;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: p.minimized = false; return;
        default: return;
    }
}

bool Desktop::step(float realSeconds) { return advance(realSeconds, true); }

bool Desktop::stepUnseen(float realSeconds) { return advance(realSeconds, false); }

bool Desktop::advance(float realSeconds, bool drawn) {
    Parts& p = *parts_;
    p.times.tick();
    handleEvents();
    followWindowSize();
    p.input->beforeFrame(realSeconds);
    if (p.beforeTick) p.beforeTick(realSeconds);
    engine_.tick(realSeconds);
    if (p.afterTick) p.afterTick();
    p.overlay.update();
    if (Platform::quitRequested()) p.quit = true;
    if (drawn) draw();
    return !p.quit;
}

void Desktop::draw() {
    Parts& p = *parts_;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, p.width, p.height);
    // glClear obeys the scissor box and the depth mask, so both are reset first. A scissor left on
    // would clear just part of the window, and a closed depth mask would leave the old depth
    // values.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(kBlank.r, kBlank.g, kBlank.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The UI is gathered first: under an opaque full-screen layer (a menu's background, an ad)
    // the cameras' pictures would not show, so they are not drawn.
    p.painter->begin(p.width, p.height);
    drawUi(engine_.scene(), *p.painter);
    if (const SceneObject* focused = p.input->focusedButton()) drawFocusFrame(*focused, *p.painter);
    p.overlay.draw(*p.painter);
    // Asked once the UI, the focus frame and the ads are gathered, so that all three count. The
    // frame-time line takes no part in it and comes after the cameras, because it prints the scene
    // counts of this frame.
    if (p.painter->coversScreen()) {
        p.scene->skip();
    } else {
        p.scene->render(engine_.scene(), p.width, p.height);
    }
    p.frameTimeBox.reset();
    if (p.showFrameTime) drawFrameTime();
    p.painter->end();
}

void Desktop::drawFrameTime() {
    Parts& p = *parts_;
    const float seconds = p.times.averageSeconds();
    const SceneRenderer::Counts counts = p.scene->lastCounts();
    char line[160];
    std::snprintf(line, sizeof line, "%.1f ms  %.0f fps  %d meshes  %d chunks  %d lines  %d cameras", seconds * 1000,
                  seconds > 0 ? 1 / seconds : 0.0f, counts.meshes, counts.statics, counts.lines, counts.cameras);
    // The text shrinks with the canvas but stays between 14 and 18 pixels. At a canvas scale of
    // 0.6 it is 18 * 0.9 = 16.2, so 16; from about 0.67 up it is 18.
    const int pixels = std::max(14, static_cast<int>(std::lround(18 * std::min(1.0f, canvasScale() * 1.5f))));
    const Vec2 size{p.painter->textWidth(line, pixels) + 20, static_cast<float>(pixels) * 1.8f};
    std::vector<Rect> taken = shownPanels();
    for (const Rect& banner : p.overlay.bannerRects()) taken.push_back(banner);
    const Vec2 min = clearSpot(size, {static_cast<float>(p.width), static_cast<float>(p.height)}, 8, taken);
    p.frameTimeBox = Rect{min, size};
    p.painter->rect(min, size, {0, 0, 0, 0.65f}, Shape::Rounded, 6);
    p.painter->text(line, min, size, pixels, {0.6f, 1, 0.6f, 1});
}

Pixels Desktop::capture() const {
    const Parts& p = *parts_;
    Pixels out;
    out.width = p.width;
    out.height = p.height;
    out.rgba.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
    std::vector<uint8_t> rows(out.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL reads from the bottom row up; a picture file starts at the top. The window is opaque.
    const size_t stride = static_cast<size_t>(p.width) * 4;
    for (int y = 0; y < p.height; ++y)
        std::copy_n(rows.data() + static_cast<size_t>(p.height - 1 - y) * stride, stride,
                    out.rgba.data() + static_cast<size_t>(y) * stride);
    // Starts at byte 3 and steps by 4, so it touches the alpha values alone.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return out;
}

void Desktop::present() { SDL_GL_SwapWindow(parts_->window); }

bool Desktop::frame(float realSeconds) {
    const bool going = step(realSeconds);
    present();
    return going;
}

int Desktop::run(const DesktopRun& run) {
    // What the frames share lives in the frame function: in the browser this call never returns.
    struct Frames {
        long long done = 0;
        Clock::time_point last = Clock::now();
        int status = 0;
    };
    auto frames = std::make_shared<Frames>();
    runFrameLoop(
        [this, run, frames] {
            Parts& p = *parts_;
            if (run.frames && frames->done >= *run.frames) return false;
            if (p.minimized) {
                // Nothing to show and nobody playing: sleep until the window system has news.
                SDL_WaitEvent(nullptr);
                handleEvents();
                frames->last = Clock::now();
                return !p.quit;
            }
            const Clock::time_point now = Clock::now();
            const float wall = frames->done == 0 ? 1.0f / 60 : std::chrono::duration<float>(now - frames->last).count();
            frames->last = now;
            const bool going = step(run.frameTime.value_or(wall));
            ++frames->done;
            if (run.frames && frames->done == *run.frames && !run.screenshot.empty()) {
                std::string error;
                if (!capture().savePng(run.screenshot, error)) {
                    std::fprintf(stderr, "skyrook: %s\n", error.c_str());
                    frames->status = 2;
                    return false;
                }
            }
            present();
            return going;
        },
        // On the wall clock frames keep to the cap; with a set frame time they go as fast as they can.
        run.frameTime ? 0 : parts_->frameRateCap);
    return frames->status;
}

void Desktop::resize(int width, int height) { SDL_SetWindowSize(parts_->window, width, height); }

void Desktop::setFullScreen(bool on) {
    // This kind of full screen covers the desktop at its present resolution, without a change of
    // display mode; 0 goes back to a window.
    SDL_SetWindowFullscreen(parts_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// The mask includes the bit of SDL_WINDOW_FULLSCREEN, so either kind of full screen counts.
bool Desktop::fullScreen() const { return (SDL_GetWindowFlags(parts_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Desktop::setFrameTimeShown(bool on) { parts_->showFrameTime = on; }
bool Desktop::frameTimeShown() const { return parts_->showFrameTime; }

std::optional<Rect> Desktop::frameTimeBox() const { return parts_->frameTimeBox; }
SceneRenderer::Counts Desktop::sceneCounts() const { return parts_->scene->lastCounts(); }
Painter::Counts Desktop::uiCounts() const { return parts_->painter->lastCounts(); }
bool Desktop::soundMuted() const { return parts_->muted; }
bool Desktop::minimized() const { return parts_->minimized; }
WindowState Desktop::windowState() const {
    WindowState state = parts_->windowed;
    state.fullScreen = fullScreen();
    return state;
}
Gamepads* Desktop::gamepads() { return parts_->input->gamepads(); }
int Desktop::width() const { return parts_->width; }
int Desktop::height() const { return parts_->height; }

}  // namespace sky::desktop
