// The window's behaviour towards the rest of the desktop: losing focus pauses a running game and
// mutes it, the window takes the keyboard without a window manager, a minimized window sleeps,
// and its place and size are kept in a settings file across runs.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "desktop/window_state.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/temp_folder.h"

using namespace sky;
using namespace sky::desktop::testing;
using sky::desktop::WindowState;

namespace {

// Feeds window events to a running desktop and watches how the game, the sound output and the file
// with the window's place respond. Events are queued by `pushWindowEvent` and take effect only
// once `frames` or `run` lets the desktop handle them; what depends on the X server's answer is
// waited for with `framesUntil`. Place and size are tested by closing the desktop, which writes
// the file, and then loading that file or opening again. Files of all these tests lie in one
// temporary folder, so each test uses names of its own and clears them.
std::filesystem::path tempPath(const std::string& name) {
    // Static, so the folder is made at the first call and lives until the process ends.
    static const skyrook::testing::TempFolder folder("skyrook-window");
    return folder / name;
}

// SDL keeps the current GL window per thread, so this must be called on the thread that opened the
// desktop. Ask again after a reopen instead of keeping the old pointer.
SDL_Window* desktopWindow() { return SDL_GL_GetCurrentWindow(); }

void pushWindowEvent(Uint8 what, SDL_Window* window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(window);
    // SDL copies the event into its queue, so a local one will do, and it may be pushed from
    // another thread.
    SDL_PushEvent(&e);
}

class WindowTest : public DesktopTest {
protected:
    std::filesystem::path keys = tempPath("keys.json");
    // Removing a file that is not there is no error, so tests that never wrote the key file pass
    // through here as well.
    void TearDown() override { std::filesystem::remove(keys); }

    // Opens the desktop with Q holding one button and losing focus pressing another. Both are
    // found by path, so a test must build objects named HUD, UpButton and PauseButton to match.
    // The file is written and closed before the reopen that is given it.
    void openWithPause() {
        std::ofstream(keys) << R"({"keys": [{"key": "Q", "hold": "Canvas/HUD/UpButton"}], "pause": "Canvas/HUD/PauseButton"})";
        ASSERT_NO_FATAL_FAILURE(reopen(1280, 720, keys));
    }
    /// Frames until `done` holds, a few milliseconds apart (the X server answers in its own time).
    template <class Done>
    bool framesUntil(Done done) {
        // Asks before drawing, so a condition that already holds costs no frame. The 100 rounds
        // wait half a second or more in all.
        for (int i = 0; i < 100; ++i) {
            if (done()) return true;
            frames();
            SDL_Delay(5);
        }
        // The last round drew a frame after its check, so the answer is asked for once more.
        return done();
    }
};

}  // namespace

TEST_F(WindowTest, LosingFocusPausesARunningGameThroughItsPauseButtonAndLetsGoOfHeldKeys) {
    ASSERT_NO_FATAL_FAILURE(openWithPause());
    SceneObject& hud = box(canvas(), "HUD", {0, 0}, {1280, 720});
    int pauses = 0, ups = 0;
    Button& pause = button(hud, "PauseButton", {1180, 620}, {80, 80}, Color::white(), &pauses);
    Button& up = button(hud, "UpButton", {1100, 100}, {100, 100}, Color::white(), &ups);
    frames();
    pushKey(SDL_KEYDOWN, SDLK_q);
    frames(2);
    // Fatal, because the release checked after the focus loss means nothing unless the key was
    // holding the button.
    ASSERT_TRUE(up.pressed());

    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, desktopWindow());
    frames(3);
    EXPECT_EQ(pauses, 1);
    EXPECT_FALSE(up.pressed());
    EXPECT_FALSE(input.key("Q"));
    EXPECT_TRUE(desktop->soundMuted());
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, desktopWindow());
    frames();
    EXPECT_FALSE(desktop->soundMuted());
    // The click that brings the window back is the window's, not a tap on the game; later ones are.
    const int upsBefore = ups;
    pushMouse(SDL_MOUSEBUTTONDOWN, screenCentre(up.object()));
    pushMouse(SDL_MOUSEBUTTONUP, screenCentre(up.object()));
    frames(3);
    EXPECT_EQ(ups, upsBefore) << "the focusing click reached the game";
    // This wait is all that sets the second click apart from the first, which came straight after
    // the focus gain and was swallowed.
    SDL_Delay(300);
    pushMouse(SDL_MOUSEBUTTONDOWN, screenCentre(up.object()));
    pushMouse(SDL_MOUSEBUTTONUP, screenCentre(up.object()));
    frames(3);
    EXPECT_EQ(ups, upsBefore + 1);

    // No level running (the pause button hidden, as in menus and cut scenes): nothing is pressed.
    pause.object().hide();
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, desktopWindow());
    frames(3);
    EXPECT_EQ(pauses, 1);
    pause.object().show();

    // Paused already: the pause dialog in front keeps the button from a second press.
    SceneObject& dialog = box(canvas(1), "PauseDialog", {0, 0}, {1280, 720});
    // See-through on purpose: the button still shows behind the dialog and yet must not be
    // pressed.
    dialog.add<Image>().color = {0, 0, 0, 0.8f};
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, desktopWindow());
    frames(3);
    EXPECT_EQ(pauses, 1);
}

TEST_F(WindowTest, MutedOutputQueuesSilenceUntilFocusReturns) {
    // SDL's "disk" driver writes what it plays to a file, in real time.
    const auto played = tempPath("played.raw");
    // The driver is chosen when the sound output opens, so both variables have to be set before
    // the reopen below.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    AudioSystem& audio = engine.addModule<AudioSystem>();
    (void)audio;
    desktop::DesktopOptions options = testOptions();
    options.sound = true;
    ASSERT_NO_FATAL_FAILURE(reopen(options));
    AudioSource& tone = engine.scene().create("Tone").add<AudioSource>();
    tone.clip = AudioClip::tone("hum", 440, 30);
    tone.loop = true;
    tone.play();

    // The loudest sample from byte `from` to the end of the file, as a distance from zero. It
    // reads the file as 4-byte floats, so `from` must fall on a sample's start. An incomplete
    // sample at the end stops the loop, and an empty range gives 0.
    auto loudestSince = [&](std::uintmax_t from) {
        std::ifstream in(played, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from));
        float sample = 0, loudest = 0;
        while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) loudest = std::max(loudest, std::abs(sample));
        return loudest;
    };
    // The pause between frames matters because the driver plays in real time: 30 frames give it at
    // least 480 milliseconds to write.
    auto playFor = [&](int frameCount) {
        for (int i = 0; i < frameCount; ++i) {
            desktop->frame(kFrame);
            SDL_Delay(16);
        }
    };
    playFor(30);
    EXPECT_GT(loudestSince(0), 0.05f);

    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, desktopWindow());
    playFor(10);  // what was queued before plays out
    // Marks the end of what has been written so far, so that sound queued before the mute is not
    // taken for a leak.
    const auto mutedFrom = std::filesystem::file_size(played);
    playFor(30);
    // The file must keep growing: otherwise the silence below would hold just because nothing had
    // been written.
    EXPECT_GT(std::filesystem::file_size(played), mutedFrom);
    // Exactly zero, not merely quiet.
    EXPECT_EQ(loudestSince(mutedFrom), 0.0f);

    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, desktopWindow());
    playFor(10);
    // Measured again a little later, so the silence still queued when the focus returned is left
    // out.
    const auto backFrom = std::filesystem::file_size(played);
    playFor(30);
    EXPECT_GT(loudestSince(backFrom), 0.05f);

    // Closed first, so the sound output is finished before its settings and its file are taken
    // away.
    desktop.reset();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::filesystem::remove(played);
}

TEST_F(WindowTest, WindowTakesTheKeyboardWhenShownAndWhenClickedWithoutAWindowManager) {
    SDL_Window* window = desktopWindow();
    // Nothing is clicked before this, so the focus has to come from showing the window alone.
    ASSERT_TRUE(framesUntil([&] { return SDL_GetKeyboardFocus() == window; }));

    // Another window takes the keyboard; a click on ours takes it back.
    SDL_Window* other = SDL_CreateWindow("other", 0, 0, 200, 200, 0);
    ASSERT_NE(other, nullptr) << SDL_GetError();
    SDL_SetWindowInputFocus(other);
    ASSERT_TRUE(framesUntil([&] { return SDL_GetKeyboardFocus() == other; }));
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    // The window's number is what makes this a click on ours; no real pointer moves.
    click.button.windowID = SDL_GetWindowID(window);
    click.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&click);
    // The same event serves for the release, since the queue already holds its own copy of the
    // press.
    click.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&click);
    EXPECT_TRUE(framesUntil([&] { return SDL_GetKeyboardFocus() == window; }));
    SDL_DestroyWindow(other);
}

TEST_F(WindowTest, MinimizedWindowSleepsUntilTheWindowSystemHasNews) {
    const long long before = Time::frame();
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED, desktopWindow());
    frames();  // the event arrives
    ASSERT_TRUE(desktop->minimized());
    const long long minimizedAt = Time::frame();
    // The frame that takes the event in is still counted, and sleeping starts after it.
    EXPECT_EQ(minimizedAt, before + 1);

    const Uint32 restoreAfterMs = 300;
    // Fetched here and not in the thread, where no GL context is current and the lookup would find
    // no window.
    SDL_Window* window = desktopWindow();
    // `run` holds this thread while the window sleeps, so the event that wakes it has to come from
    // another.
    std::thread restorer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(restoreAfterMs));
        pushWindowEvent(SDL_WINDOWEVENT_RESTORED, window);
    });
    const Uint32 start = SDL_GetTicks();
    desktop::DesktopRun run;
    run.frames = 2;
    run.frameTime = kFrame;
    desktop->run(run);
    const Uint32 took = SDL_GetTicks() - start;
    restorer.join();
    // The thread may begin its wait slightly before `start` is read, so 20 milliseconds of the 300
    // are forgiven.
    EXPECT_GE(took, restoreAfterMs - 20);  // no frame ran before the window came back
    EXPECT_FALSE(desktop->minimized());
    // Only the two frames asked for were added, so the time asleep counted none.
    EXPECT_EQ(Time::frame(), minimizedAt + 2);
}

// Without vsync (as under a virtual display) a run on the wall clock draws no more than its cap,
// 60 frames a second unless the display says otherwise; a run of fixed frame times is not held back.
TEST_F(WindowTest, OnTheWallClockTheWindowDrawsNoFasterThanItsFrameRateCap) {
    struct Case {
        std::optional<int> cap;
        int frames;
        double leastSeconds;  // what the cap makes the frames take at the least
    };
    SDL_DisplayMode mode{};
    // Without a cap the display's refresh rate applies, and 60 where SDL cannot tell it or reports
    // 0.
    const int refresh = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    // Frames are held apart, so n of them have n - 1 gaps: 60 frames at 60 a second take at least
    // 59/60 of a second, and 21 at a cap of 20 take 20/20, one second.
    for (const Case& c : {Case{std::nullopt, 60, 59.0 / refresh}, Case{20, 21, 1.0}}) {
        desktop::DesktopOptions options = testOptions(320, 240);
        options.maxFrameRate = c.cap;
        ASSERT_NO_FATAL_FAILURE(reopen(options));
        // No frame time is set, which is what puts this run on the wall clock.
        desktop::DesktopRun run;
        run.frames = c.frames;
        // Started after the reopen, so the time to open the window does not help reach the
        // minimum.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(desktop->run(run), 0);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Only too fast a run fails, with 5% allowed for timer error; a slow machine cannot break
        // this.
        EXPECT_GE(took, c.leastSeconds * 0.95) << c.frames << " frames at a cap of " << c.cap.value_or(refresh);
    }
}

namespace {

// A display of the test's own with a window manager on it, for as long as it lives: an X server
// on a free display number and openbox, which frames every window with a title bar.
class ManagedDisplay {
public:
    // Starts the server, waits for it, points DISPLAY at it and then starts the window manager.
    // Where either program is absent it sets `skip` and leaves everything else untouched, so the
    // destructor has nothing to undo.
    ManagedDisplay() {
        if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/openbox", X_OK) != 0) {
            skip = "needs Xvfb and openbox (scripts/setup.sh installs them)";
            return;
        }
        int n = 150;
        // A number counts as taken if either its socket or its lock file exists. With 150 and 151
        // in use, for example, 152 is picked.
        while (n < 250 && (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0 ||
                           access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0))
            ++n;
        display_ = ":" + std::to_string(n);
        server_ = spawn({"/usr/bin/Xvfb", display_.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp"});
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        // The socket's file shows that the server is up. It is looked for up to 100 times, 50
        // milliseconds apart, so about five seconds at the most.
        for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (const char* d = std::getenv("DISPLAY")) before_ = d;
        // Set before openbox is started, as the child inherits the variable and finds its display
        // through it. Windows the test opens afterwards go there too.
        setenv("DISPLAY", display_.c_str(), 1);
        manager_ = spawn({"/usr/bin/openbox", "--sm-disable"});
        // There is no file to watch for the window manager, so it simply gets a second and a half
        // to take over.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    ~ManagedDisplay() {
        // The manager goes before the server it is connected to. Each is waited for, so no ended
        // child is left behind, and a pid of -1 is passed over.
        for (pid_t pid : {manager_, server_})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        // An empty `display_` means DISPLAY was never changed. An empty `before_` means there was
        // no value to go back to, so the variable is removed.
        if (!display_.empty()) before_.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", before_.c_str(), 1);
    }
    // Empty when the display is ready, otherwise the reason it is not; a test has to look here
    // before opening a window.
    std::string skip;

private:
    // Starts a program with its output thrown away and returns its pid at once, or -1 if fork
    // failed. The first argument is the full path, since execv does not search for it.
    static pid_t spawn(std::vector<const char*> args) {
        // execv finds the end of the arguments by this null.
        args.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execv(args[0], const_cast<char* const*>(args.data()));
            // Reached only if execv failed. `_exit` leaves without running the test process's exit
            // handlers or flushing its copied buffers a second time.
            _exit(127);
        }
        return pid;
    }
    std::string display_, before_;
    pid_t server_ = -1, manager_ = -1;
};

}  // namespace

// A window manager places a new window by its frame, title bar included: the window opens where
// it was left, run after run, instead of creeping down by the title bar's height each time.
TEST(WindowPlace, UnderAWindowManagerTheWindowOpensWhereItWasLeftRunAfterRun) {
    // Declared first so that it outlives every window opened below.
    ManagedDisplay display;
    if (!display.skip.empty()) GTEST_SKIP() << display.skip;
    const auto file = tempPath("managed/window.json");
    // Cleared so that the first run starts without a kept place and the later ones build on it.
    std::filesystem::remove_all(tempPath("managed"));
    std::vector<WindowState> kept;
    for (int run = 0; run < 3; ++run) {
        Engine engine;
        Input& input = engine.addModule<Input>();
        engine.addModule<UiSystem>(input);
        desktop::DesktopOptions options;
        options.width = 640;
        options.height = 360;
        options.vsync = false;
        options.sound = false;
        options.windowStateFile = file;
        std::string error;
        auto desktop = desktop::Desktop::open(engine, options, error);
        ASSERT_NE(desktop, nullptr) << error;
        // At least a second of frames, which gives the window manager time to frame the window and
        // move it, and the desktop time to hear of it.
        for (int i = 0; i < 40; ++i) {
            desktop->frame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // Closing is what writes the file that is loaded next.
        desktop.reset();
        const auto state = WindowState::load(file, error);
        ASSERT_TRUE(state) << error;
        kept.push_back(*state);
    }
    // Every run is held against the first, not its neighbour, so a small drift cannot add up
    // unseen.
    for (int run = 1; run < 3; ++run)
        EXPECT_EQ(kept[run], kept[0]) << "run " << run + 1 << " kept " << kept[run].x << "," << kept[run].y << " after "
                                      << kept[0].x << "," << kept[0].y;
    std::filesystem::remove_all(tempPath("managed"));
}

TEST(WindowStateFile, RoundTripsAndNamesWhatIsWrongWithADamagedFile) {
    // The folders do not exist after the removal below, so saving has to create them.
    const auto file = tempPath("state/skyrook/window.json");
    std::filesystem::remove_all(tempPath("state"));
    // Holds a negative coordinate and a true flag, so a lost sign or a dropped field would show in
    // the comparison.
    const WindowState state{40, -30, 1024, 600, true};
    std::string error;
    ASSERT_TRUE(state.save(file, error)) << error;
    const auto read = WindowState::load(file, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, state);
    // No file with the added ending may remain beside the saved one.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));

    struct Case {
        const char* text;
        const char* fault;
    };
    // Text that breaks off need only name the file. Otherwise the message must name the field: a
    // height left out, a width of 800.5 or of only 8, an x of 1e12, which no int can hold, or a
    // flag given as text. A key written twice is refused, not settled by the last value.
    for (const Case c : {
             Case{"", "window.json"},
             Case{"{\"x\": 1, \"y\": 2, \"width\": 800,", "window.json"},
             Case{"[1, 2]", "expected {"},
             Case{R"({"x": 1, "y": 2, "width": 800, "fullScreen": false})", "height: expected a whole number"},
             Case{R"({"x": 1, "y": 2, "width": 800.5, "height": 600, "fullScreen": false})", "width: expected"},
             Case{R"({"x": 1, "y": 2, "width": 8, "height": 600, "fullScreen": false})", "width: expected"},
             Case{R"({"x": 1e12, "y": 2, "width": 800, "height": 600, "fullScreen": false})", "x: expected"},
             Case{R"({"x": 1, "y": 2, "width": 800, "height": 600, "fullScreen": "yes"})", "fullScreen: expected"},
             Case{R"({"x": 1, "y": 2, "width": 800, "width": 900, "height": 600, "fullScreen": false})",
                  "window.json: /width: the key \"width\" is written twice"},
         }) {
        SCOPED_TRACE(c.text);
        std::ofstream(file, std::ios::trunc) << c.text;
        // Emptied so that a message from the case before cannot satisfy the checks.
        error.clear();
        EXPECT_FALSE(WindowState::load(file, error));
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
    std::filesystem::remove_all(tempPath("state"));
}

TEST(WindowStateFile, LivesInTheXdgConfigFolderElseInHome) {
    // Copied into strings, because the pointer getenv returns may no longer be good after the
    // setenv calls below.
    const std::string oldConfig = std::getenv("XDG_CONFIG_HOME") != nullptr ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string oldHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(WindowState::defaultFile(), std::filesystem::path("/somewhere/config/skyrook/window.json"));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(WindowState::defaultFile(), std::filesystem::path("/home/player/.config/skyrook/window.json"));
    setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: to be ignored
    EXPECT_EQ(WindowState::defaultFile(), std::filesystem::path("/home/player/.config/skyrook/window.json"));
    // An empty copy stands for a variable that was not set, so it is removed again instead of
    // being set to nothing.
    oldConfig.empty() ? unsetenv("XDG_CONFIG_HOME") : setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    oldHome.empty() ? unsetenv("HOME") : setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(WindowTest, WindowOpensWhereAndAsLargeAsItWasLeftAndIgnoresADamagedFile) {
    const auto file = tempPath("kept/window.json");
    std::filesystem::remove_all(tempPath("kept"));
    desktop::DesktopOptions options = testOptions(800, 600);
    options.windowStateFile = file;
    ASSERT_NO_FATAL_FAILURE(reopen(options));
    EXPECT_FALSE(std::filesystem::exists(file));  // nothing kept yet: the size asked for
    EXPECT_EQ(desktop->windowState().width, 800);

    // Changed through SDL and not through the desktop, so the desktop has to learn of it from the
    // window itself.
    SDL_SetWindowSize(desktopWindow(), 960, 540);
    SDL_SetWindowPosition(desktopWindow(), 50, 70);
    // Closing before the new place has been reported would keep the old one, hence the wait.
    ASSERT_TRUE(framesUntil([&] {
        const WindowState s = desktop->windowState();
        return s.width == 960 && s.x == 50 && s.y == 70;
    })) << desktop->windowState().width << " " << desktop->windowState().x << "," << desktop->windowState().y;
    desktop.reset();
    std::string error;
    const auto kept = WindowState::load(file, error);
    ASSERT_TRUE(kept) << error;
    EXPECT_EQ(*kept, (WindowState{50, 70, 960, 540, false}));

    ASSERT_NO_FATAL_FAILURE(reopen(options));
    int x = 0, y = 0, w = 0, h = 0;
    // The options still ask for 800 by 600, so reaching 960 by 540 shows that the kept size wins
    // over them.
    ASSERT_TRUE(framesUntil([&] {
        SDL_GetWindowPosition(desktopWindow(), &x, &y);
        SDL_GetWindowSize(desktopWindow(), &w, &h);
        return w == 960 && h == 540 && x == 50 && y == 70;
    })) << w << "x" << h << " at " << x << "," << y;

    // Full screen is kept too, with the size to come back to.
    desktop->setFullScreen(true);
    frames(3);
    desktop.reset();
    ASSERT_TRUE(WindowState::load(file, error)) << error;
    EXPECT_TRUE(WindowState::load(file, error)->fullScreen);
    // The width is still the window's 960, not the screen's, so leaving full screen has a size to
    // return to.
    EXPECT_EQ(WindowState::load(file, error)->width, 960);
    ASSERT_NO_FATAL_FAILURE(reopen(options));
    EXPECT_TRUE(framesUntil([&] { return desktop->fullScreen(); }));
    desktop.reset();

    // Written while no desktop is open, since one closing later would write over the damage.
    std::ofstream(file, std::ios::trunc) << "{\"x\": 5, \"width\": ";
    // In place before the reopen, which is when the damaged file is read and reported.
    CapturingLog log;
    ASSERT_NO_FATAL_FAILURE(reopen(options));
    EXPECT_TRUE(log.contains(file.string())) << "no log line names the damaged file";
    EXPECT_TRUE(log.contains("first place and size"));
    SDL_GetWindowSize(desktopWindow(), &w, &h);
    // Back to the size in the options, and out of the full screen kept earlier: nothing is taken
    // from a file that cannot be read whole.
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_FALSE(desktop->fullScreen());
    desktop.reset();
    std::filesystem::remove_all(tempPath("kept"));
}
