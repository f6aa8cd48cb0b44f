// A scenario script in the window: the window only shows the game (a person's input does not reach
// it), `skyrook --script FILE --window` writes the pictures a script asks for, and a script that
// cannot run stops before any window opens.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/temp_folder.h"

using namespace sky;
using namespace sky::desktop::testing;

namespace {

// Runs the game's executable as a child process on scenario files written for each test, and
// judges it by its exit status and by the text it printed. In `ScriptWindowTest`, `script` puts a
// scenario into the test's own folder, `flags` builds a command line around its path, and
// `runGame` hands that to the shell and returns a `Ran`. One test works differently: it drives a
// window inside the test process, with pushed SDL events. Tests that need a picture skip
// themselves first where no display is available.
struct Ran {
    // Stays -1 when there is no exit code to report: the pipe did not open, or the process waited
    // for did not end by exiting.
    int status = -1;
    std::string output;  // stdout and stderr
};

// Runs the game's executable with `flags` (and `environment` before it, as a shell reads it).
Ran runGame(const std::string& flags, const std::string& environment = "") {
    // `environment` stands unquoted so the shell can read it as assignments or as a command such
    // as `env -u DISPLAY`. The executable's path is quoted because it may hold spaces. popen reads
    // stdout only, so stderr is joined to it here.
    const std::string command = environment + " '" + std::string(SKYROOK_EXECUTABLE) + "' " + flags + " 2>&1";
    Ran run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    // The pipe is read to its end before pclose: a child facing a full pipe would wait for a
    // reader and never finish. `n` is passed on because the buffer has no terminating zero.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose gives a wait status, not the exit code itself, so the code has to be unpacked before
    // it is compared with 1 or 2.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class ScriptWindowTest : public ::testing::Test {
protected:
    ::skyrook::testing::TempFolder folder{"skyrook-script-window"};
    // Initialised from `folder`, so it has to stay declared after it: members are set up in the
    // order of their declaration.
    const std::filesystem::path work = folder.path();

    std::string script(const std::string& name, const std::string& text) const {
        const auto file = work / name;
        // The unnamed stream closes at the end of this statement, so the whole text is in the file
        // before the game is started on it.
        std::ofstream(file) << text;
        return file.string();
    }
    // The data folder lies inside the test's own folder, so two runs within one test share it
    // while separate tests do not.
    std::string flags(const std::string& scriptFile) const {
        return "--script '" + scriptFile + "' --window --content '" + std::string(SKYROOK_CONTENT_DIR) + "' --data-dir '" +
               (work / "data").string() + "'";
    }
};

}  // namespace

TEST_F(DesktopTest, AWindowWithoutPlayerInputOnlyShowsTheGame) {
    desktop::DesktopOptions options = testOptions();
    options.playerInput = false;
    ASSERT_NO_FATAL_FAILURE(reopen(options));
    SceneObject& ui = canvas();
    int clicks = 0;
    Button& play = button(ui, "Play", {540, 300}, {200, 100}, Color::white(), &clicks);
    const Vec2 at = screenCentre(play.object());
    frames();

    pushMouse(SDL_MOUSEBUTTONDOWN, at);
    pushKey(SDL_KEYDOWN, SDLK_f);
    // A frame runs between press and release, so a window that did pass input on would have had
    // the chance to see both as separate steps.
    frames();
    pushMouse(SDL_MOUSEBUTTONUP, at);
    frames();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(input.key("F"));

    // The game's own input still works, and the picture shows the button.
    EXPECT_TRUE(uiSystem.click(play.object()));
    const desktop::Pixels picture = frames();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(near(rgbAt(picture, at), {255, 255, 255}, 6)) << rgbAt(picture, at);
}

TEST_F(ScriptWindowTest, AScreenshotStepWritesThePictureOfTheWindow) {
    if (const std::string reason = noDisplayReason(); !reason.empty()) GTEST_SKIP() << reason;
    const auto shot = work / "menu.png";
    // The `expect` line comes after the screenshot, so a passing run also shows that the script
    // went on once the picture was written.
    const Ran run = runGame(flags(script("shot.scn", "until scene MainMenu within 20\nframes 5\nscreenshot " +
                                                            shot.string() + "\nexpect scene MainMenu\n")));
    // Fatal, since without a finished run there may be no picture to load below.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("scenario passed"), std::string::npos) << run.output;

    int width = 0, height = 0, channels = 0;
    // The last argument asks for three bytes a pixel whatever the file holds, which the `i * 3`
    // indexing below relies on.
    stbi_uc* pixels = stbi_load(shot.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << shot << ": " << stbi_failure_reason();
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    std::set<int> colours;
    // Looks at every 97th pixel, 9501 of the 921600 in a 1280 by 720 picture. A row is not a
    // multiple of 97 wide, so the samples move to other columns from row to row. Each colour is
    // packed into one int for the set.
    for (int i = 0; i < width * height; i += 97)
        colours.insert((pixels[i * 3] << 16) | (pixels[i * 3 + 1] << 8) | pixels[i * 3 + 2]);
    stbi_image_free(pixels);
    EXPECT_GT(colours.size(), 5u) << "the menu's picture is all one colour";
}

TEST_F(ScriptWindowTest, AScreenshotThatCannotBeWrittenFailsItsLine) {
    if (const std::string reason = noDisplayReason(); !reason.empty()) GTEST_SKIP() << reason;
    // The folder is deliberately never created.
    const std::string missing = (work / "no-such-folder" / "shot.png").string();
    const std::string file = script("bad_folder.scn", "frames 2\nscreenshot " + missing + "\n");
    const Ran run = runGame(flags(file));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(file + ":2: cannot write " + missing + ": there is no folder " + (work / "no-such-folder").string()),
              std::string::npos)
        << run.output;
    const std::string early = script("too_early.scn", "screenshot " + (work / "x.png").string() + "\n");
    const Ran first = runGame(flags(early));
    EXPECT_EQ(first.status, 1) << first.output;
    EXPECT_NE(first.output.find(early + ":1: cannot write " + (work / "x.png").string() + ": no frame has been drawn yet"),
              std::string::npos)
        << first.output;
}

// On a full disk a picture cannot be written whole: the script's step fails (exit 1), a
// --screenshot run fails (exit 2), and no picture cut short is left behind.
TEST_F(ScriptWindowTest, AScreenshotOnAFullDiskFailsAndLeavesNoPictureCutShort) {
    if (const std::string reason = noDisplayReason(); !reason.empty()) GTEST_SKIP() << reason;
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
    const std::filesystem::path disk = work / "disk";
    std::filesystem::create_directories(disk);
    // Fatal for a reason: without the small tmpfs the loop below would go on to fill the machine's
    // real disk.
    ASSERT_EQ(std::system(("mount -t tmpfs -o size=64k tmpfs '" + disk.string() + "'").c_str()), 0);
    {
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(1024, 'x');
        // Flushing each block makes a full disk show at once instead of hiding in the stream's
        // buffer. At 64k no more than 64 blocks of 1024 bytes fit before the stream fails and ends
        // the loop.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    const std::string shot = (disk / "shot.png").string();
    const std::string file = script("full.scn", "frames 2\nscreenshot " + shot + "\n");
    const Ran step = runGame(flags(file));
    EXPECT_EQ(step.status, 1) << step.output;
    EXPECT_NE(step.output.find(file + ":2: cannot write " + shot + ": cannot be written whole (No space left on device)"),
              std::string::npos)
        << step.output;
    // The same full disk without a script: here the run as a whole fails, hence 2 where the
    // script's step gave 1.
    const Ran run = runGame("--frames 2 --screenshot '" + shot + "' --content '" + std::string(SKYROOK_CONTENT_DIR) +
                            "' --data-dir '" + (work / "data").string() + "'");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(shot + ": cannot be written whole (No space left on device)"), std::string::npos) << run.output;
    // Everything but the filler counts, so a partial picture under some temporary name would be
    // found as well.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(disk))
        if (entry.path().filename() != "filler") left.push_back(entry.path().filename().string());
    // The message is evaluated only when the check fails, so `front` is not called on an empty
    // vector.
    EXPECT_TRUE(left.empty()) << left.front();
    // The checks since the mount are all non-fatal, so a failed one still reaches this line. The
    // lazy unmount detaches the disk even while something holds it busy.
    std::system(("umount -l '" + disk.string() + "'").c_str());
}

// A malformed line stops the run with its line number and exit 2 before a window opens: also
// where no window could open. A good script without a display says so, exit 2.
TEST_F(ScriptWindowTest, AScriptThatCannotRunStopsBeforeTheWindowOpens) {
    const std::string bad = script("bad.scn", "frames 2\njump Canvas\n");
    const Ran malformed = runGame(flags(bad));
    EXPECT_EQ(malformed.status, 2) << malformed.output;
    EXPECT_NE(malformed.output.find(bad + ":2: unknown step 'jump'"), std::string::npos) << malformed.output;
    // `env -u` takes the variables away from the child alone; the test process keeps its display.
    const Ran malformedNoDisplay = runGame(flags(bad), "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(malformedNoDisplay.status, 2) << malformedNoDisplay.output;
    EXPECT_NE(malformedNoDisplay.output.find(bad + ":2: unknown step 'jump'"), std::string::npos) << malformedNoDisplay.output;
    // Silence about the display shows that the script was read before a display was looked for.
    EXPECT_EQ(malformedNoDisplay.output.find("display"), std::string::npos) << malformedNoDisplay.output;

    const Ran noDisplay = runGame(flags(script("good.scn", "frames 2\n")), "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(noDisplay.status, 2) << noDisplay.output;
    EXPECT_NE(noDisplay.output.find("skyrook: --window: no display to open the window on"), std::string::npos)
        << noDisplay.output;
    EXPECT_EQ(noDisplay.output.find("scene \""), std::string::npos) << "no scene opened: " << noDisplay.output;
}
