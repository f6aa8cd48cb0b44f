/*
 * Checks how a command line becomes options or one line of error text, and where the save data
 * goes. Each parser test hands parseOptions an argument array that starts with the program name,
 * as main would get it, then reads either the options or the error string. Refused flags go
 * through errorOf and a table of whole messages. The last test works on the process environment
 * instead, which the other tests in the program share, so it puts both variables back at its end.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"

using skyrook::parseOptions;

namespace {

// Takes the list by value, since the program name is put in front of it: the rows hold flags
// alone, while parseOptions is given the arguments as main gets them. Accepted flags give no error
// text, so a row meant to be refused then fails its comparison.
std::string errorOf(std::vector<const char*> args) {
    args.insert(args.begin(), "skyrook");
    std::string error;
    auto options = parseOptions(static_cast<int>(args.size()), args.data(), error);
    return options ? "" : error;
}

}  // namespace

TEST(AppOptions, BadFlagsAreOneLineNamingTheFlagAndWhatWasExpected) {
    struct Case { std::vector<const char*> args; const char* error; };
    // The message is compared whole, so a reworded error or a changed range must be changed here
    // too. Several rows hold numbers that a lenient reading would let through:
    // 18446744073709551621 is 2^64 + 5 and could wrap round to level 5, 2147483648 is one more
    // than a 32-bit int holds, and a leading blank or plus sign is skipped by the C library's
    // number functions. A flag after --data-dir is not taken as its folder.
    const Case cases[] = {
        {{"--bogus"}, "unknown flag '--bogus' (see --help)"},
        {{"--frames", "ten"}, "--frames: expected a whole number from 0 to 2147483647, found 'ten'"},
        {{"--frames", "-3"}, "--frames: expected a whole number from 0 to 2147483647, found '-3'"},
        {{"--frames", "99999999999999999999999"},
         "--frames: expected a whole number from 0 to 2147483647, found '99999999999999999999999'"},
        {{"--frames", "2147483648"}, "--frames: expected a whole number from 0 to 2147483647, found '2147483648'"},
        {{"--frames", "+5"}, "--frames: expected a whole number from 0 to 2147483647, found '+5'"},
        {{"--frames", " 5"}, "--frames: expected a whole number from 0 to 2147483647, found ' 5'"},
        {{"--frames", "5 "}, "--frames: expected a whole number from 0 to 2147483647, found '5 '"},
        {{"--level", " 5"}, "--level: expected a level number from 1 to 10, found ' 5'"},
        {{"--level", "+5"}, "--level: expected a level number from 1 to 10, found '+5'"},
        {{"--level", "18446744073709551621"}, "--level: expected a level number from 1 to 10, found '18446744073709551621'"},
        {{"--hash-at", "+9"}, "--hash-at: expected a frame number from 1 to 2147483647, found '+9'"},
        {{"--frame-time", " 0.5"}, "--frame-time: expected seconds from 0.001 to 1, found ' 0.5'"},
        {{"--frame-time", "0"}, "--frame-time: expected seconds from 0.001 to 1, found '0'"},
        {{"--frame-time", "1e-45"}, "--frame-time: expected seconds from 0.001 to 1, found '1e-45'"},
        {{"--max-fps", "1001"}, "--max-fps: expected a whole number from 0 to 1000, found '1001'"},
        {{"--max-fps", "-1"}, "--max-fps: expected a whole number from 0 to 1000, found '-1'"},
        {{"--frame-time", "0.0009"}, "--frame-time: expected seconds from 0.001 to 1, found '0.0009'"},
        {{"--level", "11"}, "--level: expected a level number from 1 to 10, found '11'"},
        {{"--script"}, "--script: expected a script file after it"},
        {{"--data-dir", "--headless"}, "--data-dir: expected a folder after it"},
        {{"--screenshot", "a.png"}, "--screenshot: needs --frames N (at least 1), the frame to take it after"},
        {{"--autoplay", "11"}, "--autoplay: expected all or a level number from 1 to 10, found '11'"},
        {{"--autoplay", "some"}, "--autoplay: expected all or a level number from 1 to 10, found 'some'"},
        {{"--autoplay", "all", "--script", "a.scn"}, "--autoplay: plays by itself; it does not go with --script"},
        {{"--hash-at", "0"}, "--hash-at: expected a frame number from 1 to 2147483647, found '0'"},
        {{"--hash-at"}, "--hash-at: expected a frame number after it"},
        {{"--screenshot", "a.png", "--frames", "5", "--headless"},
         "--screenshot: needs the window; it does not go with --headless or --script"},
        {{"--screenshot", "a.png", "--frames", "5", "--script", "a.scn", "--window"},
         "--screenshot: needs the window; it does not go with --headless or --script"},
        {{"--window"}, "--window: plays a --script in a window; it needs --script and does not go with --headless"},
        {{"--window", "--script", "a.scn", "--headless"},
         "--window: plays a --script in a window; it needs --script and does not go with --headless"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.args), c.error) << c.args[0];
}

TEST(AppOptions, VersionIsAFlagOfItsOwn) {
    const char* args[] = {"skyrook", "--version"};
    std::string error;
    auto options = parseOptions(2, args, error);
    // Stops here if nothing was parsed, because the lines below read through the optional.
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->version);
    EXPECT_NE(skyrook::usage().find("--version"), std::string::npos);
}

TEST(AppOptions, GoodFlagsAreRead) {
    const char* args[] = {"skyrook", "--headless", "--frames", "120", "--frame-time", "0.02", "--level", "3",
                          "--scene", "GamePlay", "--data-dir", "/tmp/d", "--script", "a.scn", "--max-fps", "30"};
    std::string error;
    // 16 counts the program name, --headless and seven flags with a value each: 1 + 1 + 7 * 2. A
    // flag added to the array needs the count raised, or it is not read.
    auto options = parseOptions(16, args, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->frames, 120);
    EXPECT_FLOAT_EQ(*options->frameTime, 0.02f);
    EXPECT_EQ(options->level, 3);
    EXPECT_EQ(options->scene, "GamePlay");
    EXPECT_EQ(options->dataDir, "/tmp/d");
    EXPECT_EQ(options->script, "a.scn");
    EXPECT_EQ(options->maxFrameRate, 30);
}

TEST(AppOptions, TheAutomaticPlayerAndTheStateHashAreAskedFor) {
    std::string error;
    const char* all[] = {"skyrook", "--autoplay", "all", "--hash-at", "600"};
    auto options = parseOptions(5, all, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless) << "the automatic player plays headless";
    // The range includes both its first and its last level: all is 1 to 10, and the single 7
    // further down is 7 to 7.
    EXPECT_EQ(options->autoplay, (std::pair{1, 10}));
    EXPECT_EQ(options->hashAt, 600);
    const char* one[] = {"skyrook", "--autoplay", "7"};
    options = parseOptions(3, one, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->autoplay, (std::pair{7, 7}));
}

// A script plays headless unless it is asked for in the window; in the window it never falls back
// to headless for want of a display (the run says there is none instead).
TEST(AppOptions, AScriptPlaysInTheWindowOnlyWhenAskedFor) {
    std::string error;
    const char* headless[] = {"skyrook", "--script", "a.scn"};
    auto options = parseOptions(3, headless, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_FALSE(options->window);
    const char* windowed[] = {"skyrook", "--script", "a.scn", "--window"};
    options = parseOptions(4, windowed, error);
    ASSERT_TRUE(options) << error;
    EXPECT_FALSE(options->headless);
    EXPECT_FALSE(options->displayMissing);
    EXPECT_TRUE(options->window);
}

TEST(AppOptions, TheSaveFolderFollowsTheEnvironmentAndSaysWhereWithoutAHome) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    // A value still missing after the loop below means the variable was not set at the start, so
    // the end removes it again.
    Saved saved[] = {{"XDG_DATA_HOME", {}}, {"HOME", {}}};
    // Copies the text into a string, since the pointer from getenv may go stale once setenv or
    // unsetenv changes the environment.
    for (Saved& s : saved)
        if (const char* v = std::getenv(s.name)) s.value = v;
    struct Case {
        const char* xdg;
        const char* home;
        std::string folder;
        bool warned;
    };
    const std::string here = (std::filesystem::current_path() / "skyrook-data").string();
    const Case cases[] = {
        {"/x/data", "/home/p", "/x/data/skyrook", false},
        {nullptr, "/home/p", "/home/p/.local/share/skyrook", false},
        {"", "", here, true},
        {nullptr, nullptr, here, true},
    };
    for (const Case& c : cases) {
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        // A new capture for each row, so that a warning from one row is not found in the next; the
        // first two rows expect none.
        sky::CapturingLog log;
        EXPECT_EQ(skyrook::defaultDataDir(), c.folder);
        EXPECT_EQ(log.contains("neither $XDG_DATA_HOME nor $HOME is set: the save data is kept in " + here), c.warned)
            << c.folder;
    }
    // Reached even when a row fails, as EXPECT_EQ records the failure and goes on. An ASSERT above
    // would return early and leave the changed variables to later tests.
    for (const Saved& s : saved) s.value ? setenv(s.name, s.value->c_str(), 1) : unsetenv(s.name);
}
