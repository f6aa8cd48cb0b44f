/*
 * Checks how Platform vets web addresses, records the accepted ones, hands them to `xdg-open` in
 * desktop mode and remembers a quit request. Without desktop mode an accepted address is only
 * recorded and logged, so most checks read openedUrls() and the captured log. The desktop cases
 * put a script in place of the real opener and read back what it received, then count child
 * processes through /proc to see that none is left over.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "tests/support/temp_folder.h"
#include "tests/support/under_node.h"

using namespace sky;
namespace fs = std::filesystem;

namespace {

// Each case's own engine holds the platform's state.
class PlatformTest : public testing::Test {
protected:
    Engine engine;
};

// Puts a stand-in `xdg-open` first on PATH for the test's lifetime. It writes its argument count
// and arguments, one a line, to `out`.
class FakeOpener {
public:
    FakeOpener() {
        out = dir_ / "args.txt";
        const fs::path script = dir_ / "xdg-open";
        // printf repeats its format for each argument, so a single argument U gives "1", then U,
        // each on its own line. The text goes to a ".part" file first and is then renamed, so
        // `out` appears complete and record() cannot read half of it.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << out.string() << ".part\"\nmv \""
                              << out.string() << ".part\" \"" << out.string() << "\"\n";
        // The temporary stream above has closed the script by now. Without the execute bit a PATH
        // search could not start it.
        fs::permissions(script, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        // The old PATH stays behind the new folder because the script itself needs `mv` from
        // there.
        setenv("PATH", (dir_.path().string() + ":" + oldPath_).c_str(), 1);
    }
    ~FakeOpener() {
        // Runs before `dir_` is destroyed, so PATH stops naming the folder first.
        setenv("PATH", oldPath_.c_str(), 1);
    }
    /// The opener's record, once it has written one (waits up to 5 s).
    std::string record() const {
        // 500 waits of 10 ms make the 5 s. On a timeout the stream below fails to open and the
        // result is "", which no expected record equals.
        for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Public so that a test can also check that no record was written. It is filled in the
    // constructor body, since `dir_` is declared later and does not exist yet when this member is
    // built.
    fs::path out;

private:
    skyrook::testing::TempFolder dir_{"skyrook-opener"};
    std::string oldPath_;
};

// Child processes of this process, zombies included, read from /proc.
int childCount() {
    int count = 0;
    DIR* proc = opendir("/proc");
    // -1 differs from 0, so an unreadable /proc fails the callers' checks instead of passing as
    // "no children".
    if (proc == nullptr) return -1;
    while (dirent* entry = readdir(proc)) {
        // Only the numeric names in /proc are processes.
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // The line reads "pid (name) state ppid ...", and the name may itself hold spaces and
        // brackets. Searching for the last ')' copes with that: "42 (a) b) S 7" leaves "S 7" after
        // skipping the bracket and the blank.
        const auto close = line.rfind(')');
        // A process that ended since readdir() listed it gives an empty line and is passed over.
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int ppid = 0;
        rest >> state >> ppid;
        if (ppid == getpid()) ++count;
    }
    closedir(proc);
    return count;
}

// Polls for up to 5 s, because the opener writes its record before it has ended and been reaped.
bool waitForNoChildren() {
    for (int i = 0; i < 500; ++i) {
        if (childCount() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST_F(PlatformTest, OpensOnlyWellFormedWebAddresses) {
    struct Case {
        std::string url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.org/x?id=1", true},
        {"http://play.example.com/store/apps/details?id=com.quillfen.skyrook", true},
        {"HTTPS://Example.org", true},
        {"http://localhost:8080/categories.php", true},
        {"http://[::1]:8080/", true},
        {"https://example.org#top", true},
        {"ftp://x", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"http://a b", false},
        {"", false},
        {"https:/example.org", false},
        {"file:///etc/passwd", false},
        {"https://example.org/\nnext", false},
        {"https://:80/", false},
        {"https://example.org:http/", false},
        {"https://example.org:99999/", false},
        {"https://exa_mple.org/", false},
        {"https://-x.org/", false},
        {"https://user@example.org/", false},
        {"https://[::1/", false},
        {" https://example.org", false},
    };
    for (const Case& c : cases) {
        // A new log and a cleared record for each address keep the counts below about that address
        // alone.
        CapturingLog log;
        Platform::clearOpenedUrls();
        EXPECT_EQ(Platform::openUrl(c.url), c.accepted) << '"' << c.url << '"';
        if (c.accepted) {
            EXPECT_EQ(Platform::openedUrls(), std::vector<std::string>{c.url});
            EXPECT_EQ(log.count("opening " + c.url), 1) << c.url;
            EXPECT_EQ(log.errors(), 0) << c.url;
        } else {
            EXPECT_TRUE(Platform::openedUrls().empty()) << c.url;
            EXPECT_EQ(log.errors(), 1) << c.url;
            EXPECT_FALSE(Platform::rejectReason(c.url).empty()) << c.url;
        }
    }
}

TEST_F(PlatformTest, RejectionNamesTheAddressAndWhy) {
    CapturingLog log;
    EXPECT_FALSE(Platform::openUrl(""));
    EXPECT_TRUE(log.contains("not opening \"\": the address is empty"));
    EXPECT_FALSE(Platform::openUrl("ftp://x"));
    EXPECT_TRUE(log.contains("not opening \"ftp://x\": only http:// and https:// addresses are opened"));
    EXPECT_FALSE(Platform::openUrl("https://a\r\nb"));
    EXPECT_TRUE(log.contains("not opening \"https://a\\x0d\\x0ab\": the address contains a space or a control character"))
        << "control characters are shown, not written into the log";
}

TEST_F(PlatformTest, HeadlessRecordsInOrderAndStartsNothing) {
    FakeOpener opener;
    EXPECT_TRUE(Platform::openUrl("https://example.org/a"));
    EXPECT_TRUE(Platform::openUrl("https://example.org/b"));
    EXPECT_EQ(Platform::openedUrls(), (std::vector<std::string>{"https://example.org/a", "https://example.org/b"}));
    // Gives an opener started by mistake time to write its record; checking at once could miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(opener.out));
    EXPECT_EQ(childCount(), 0);
}

TEST_F(PlatformTest, DesktopHandsTheAddressToTheOpenerAsOneArgumentWithoutAShell) {
    SKY_SKIP_UNDER_NODE("the desktop's opener is another process, which node cannot start");
    FakeOpener opener;
    Platform::setDesktop(true);
    // Through a shell, ';' would end the command, $(...) and `...` would run, and the blank-free
    // address would still split at '&'.
    const std::string url = "https://example.org/a;touch${IFS}pwned?x=$(id)&y=`id`&z=|cat";
    ASSERT_TRUE(Platform::openUrl(url));
    // The leading 1 is the argument count, so the address arrived whole and unchanged.
    EXPECT_EQ(opener.record(), "1\n" + url + "\n");
    EXPECT_EQ(Platform::openedUrls(), std::vector<std::string>{url});
    EXPECT_TRUE(waitForNoChildren()) << "the opener is reaped once it ends: no zombie stays";
}

TEST_F(PlatformTest, DesktopWithoutAnOpenerSaysSo) {
    SKY_SKIP_UNDER_NODE("the desktop's opener is another process, which node cannot start");
    CapturingLog log;
    const char* path = std::getenv("PATH");
    // Copied before setenv(), which may invalidate the pointer getenv() returned.
    const std::string oldPath = path ? path : "";
    setenv("PATH", "/nonexistent-sky-dir", 1);
    Platform::setDesktop(true);
    // EXPECT rather than ASSERT, so that a failure still reaches the line that restores PATH.
    EXPECT_FALSE(Platform::openUrl("https://example.org/"));
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_TRUE(log.contains("could not start xdg-open for https://example.org/"));
}

TEST_F(PlatformTest, QuitIsRequestedUntilReset) {
    EXPECT_FALSE(Platform::quitRequested());
    Platform::quit();
    EXPECT_TRUE(Platform::quitRequested());
    // Switched on first, so the last check shows reset() turning desktop mode off and not just its
    // starting value.
    Platform::setDesktop(true);
    Platform::reset();
    EXPECT_FALSE(Platform::quitRequested());
    EXPECT_FALSE(Platform::desktop());
}
