/*
 * Checks that saved entries survive restarts, damage, locks, full disks and missing permissions,
 * first on PrefsStore directly and then through the Prefs module and the SaveNotice component. The
 * usual path is to write through one store, close it, open another on the same file and compare,
 * while a CapturingLog counts the error lines. A store that cannot save keeps its entries in
 * memory, and progressSaved() and file() tell the two states apart. Conditions that would affect
 * the whole test process, such as another user or a file size limit, are set up in a forked child
 * that reports its failures as text.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/save_notice.h"
#include "engine/ui/graphics.h"
#include "tests/support/temp_folder.h"
#include "tests/support/under_node.h"

using namespace sky;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as "", since the iterator of a failed stream is at its end at
// once.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The temporary stream closes at the end of the statement, so the
// bytes are written out before the caller opens the file again.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on a file with a connection of its own, as another program would.
void runSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // SQLite allocates the message and leaves freeing it to the caller; freeing null does nothing.
    sqlite3_free(error);
    sqlite3_close(db);
}

enum class User { Same, Unprivileged };

// Runs `checks` in a child process and returns what the child found wrong ("" when all held).
// User::Unprivileged runs it as "nobody" when started as root: the permission bits do not bind root.
std::string inChildProcess(User user, const std::function<std::string()>& checks) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        // The child only writes. It keeps its copy of the other end, and the parent does the
        // reverse.
        close(out[0]);
        std::string failures;
        // The group has to change first: once the process is no longer root it may not change its
        // group any more.
        if (user == User::Unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) failures = "cannot become nobody";
        if (failures.empty()) failures = checks();
        // _Exit leaves without running destructors or exit handlers, which the child has only as
        // copies of the parent's and which could act on the test's files a second time.
        if (write(out[1], failures.data(), failures.size()) < 0) std::_Exit(3);
        std::_Exit(0);
    }
    // While the parent holds a write end itself, read() would never report the end of the pipe.
    close(out[1]);
    std::string failures;
    char buffer[512];
    // Reads to the end before waiting. With the two swapped, a child whose report fills the pipe
    // would block in write() while the parent waits for it.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) failures.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that crashed may have sent nothing, which would look like success, so its exit
    // status adds to the text.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failures += " (the child did not finish)";
    return failures;
}

// Collects the checks of a child process: check(ok, "what") keeps "what" when ok is false.
struct ChildChecks {
    // An EXPECT in the child would mark only the child's copy of the test state, so failures are
    // gathered here and travel back through the pipe.
    std::string failures;
    void check(bool ok, const std::string& what) {
        if (!ok) failures += what + "; ";
    }
};

struct PrefsFiles : testing::Test {
    skyrook::testing::TempFolder scratch{"skyrook-prefs"};
    // Declared after `scratch`, from which it is initialised.
    const fs::path folder = scratch.path();
    fs::path file;
    CapturingLog log;

    // Also called directly by a test that runs several cases within one body.
    void SetUp() override {
        file = folder / "prefs.db";
    }

    /// A real store with enough entries to fill several pages, so a page can be spoiled or cut off.
    void storeOfPages() {
        { PrefsStore store(file); }
        // The store above has to create the `prefs` table first. The recursion counts from 0 to
        // 2999, which gives 3000 entries, "entry-0" to "entry-2999", each holding its own number.
        runSql(file,
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
               "INSERT INTO prefs SELECT 'entry-' || i, i FROM n");
    }

    /// The files a damaged store was moved to (without their journals).
    std::vector<fs::path> asideFiles() const {
        // Collects the names that start with "prefs.db.corrupt-". The order is whatever the folder
        // listing gives, so callers must not rely on it.
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("prefs.db.corrupt-", 0) == 0 && name.find("-journal") == std::string::npos)
                found.push_back(entry.path());
        }
        return found;
    }
};

}  // namespace

TEST_F(PrefsFiles, EntriesSurviveReopening) {
    {
        // The inner scope closes this store before the next one opens, so the values read later
        // come from the file and not from this object's memory.
        PrefsStore store(file);
        ASSERT_EQ(store.file(), file);
        store.write("cash", 10);
        store.write("cash", 60);
        store.write("unlocklevel", 11);
        store.write("high", INT_MAX);
        store.write("low", INT_MIN);
        store.write("gone", 5);
        store.erase("gone");
    }
    PrefsStore reopened(file);
    EXPECT_EQ(reopened.read("cash", 0), 60);
    EXPECT_EQ(reopened.read("unlocklevel", 0), 11);
    EXPECT_EQ(reopened.read("high", 0), INT_MAX);
    EXPECT_EQ(reopened.read("low", 0), INT_MIN);
    EXPECT_FALSE(reopened.contains("gone"));
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(PrefsFiles, AWriteIsOnDiskWhenItReturns) {
    // The writer quits at once, without closing anything, right after its writes return.
    SKY_EXPECT_EXIT(
        {
            PrefsStore store(file);
            store.write("cash", 60);
            store.write("rateus", 2);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    // "-journal" is SQLite's name for a rollback journal. One left behind would mean a change that
    // was not finished and could be undone on the next open.
    EXPECT_FALSE(fs::exists(file.string() + "-journal"));
    PrefsStore reopened(file);
    EXPECT_EQ(reopened.read("cash", 0), 60);
    EXPECT_EQ(reopened.read("rateus", 0), 2);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(PrefsFiles, AbsentKeysReadTheDefault) {
    PrefsStore store(file);
    EXPECT_EQ(store.read("cash", 0), 0);
    EXPECT_EQ(store.read("rateus", 1), 1);
    EXPECT_FALSE(store.contains("cash"));
    // A stored 0 is not the same as an absent key: the read below returns 0 and not its default of
    // 7.
    store.write("cash", 0);
    EXPECT_TRUE(store.contains("cash"));
    EXPECT_EQ(store.read("cash", 7), 0);
    store.write("rateus", 3);
    store.eraseAll();
    EXPECT_FALSE(store.contains("cash"));
    EXPECT_EQ(store.read("rateus", 1), 1);
}

TEST_F(PrefsFiles, KeysAreTakenLetterForLetter) {
    // Quotes and SQL fragments would break or alter a statement built by joining strings, "%" and
    // "_" are wildcards in LIKE, and "cash" and "Cash" differ only in case.
    const std::vector<std::string> keys = {
        "cash",
        "Cash",
        "it's",
        "\"quoted\"",
        "x'); DROP TABLE prefs; --",
        "a' OR '1'='1",
        "'; DELETE FROM prefs WHERE '1'='1",
        "%",
        "_",
        "",
        "line\nbreak",
        "Schl\xc3\xbc" "ssel",
    };
    {
        PrefsStore store(file);
        // Each key gets a value of its own, 100 for the first, 101 for the second and so on, so
        // two keys that fell together would show as a wrong number. The -1 used when reading back
        // marks a missing key.
        for (size_t i = 0; i < keys.size(); ++i) store.write(keys[i], static_cast<int>(i) + 100);
        // Were stored keys matched as patterns, "_" would match this single letter.
        EXPECT_FALSE(store.contains("a"));
        EXPECT_FALSE(store.contains("x"));
    }
    PrefsStore reopened(file);
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(reopened.read(keys[i], -1), static_cast<int>(i) + 100) << keys[i];
    // Taken as a pattern, this would erase every entry, "_" included.
    reopened.erase("%");
    EXPECT_FALSE(reopened.contains("%"));
    EXPECT_TRUE(reopened.contains("_"));
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(PrefsFiles, ADamagedFileIsMovedAsideAndPlayStartsFresh) {
    auto storeWithDamagedPage = [this] {
        storeOfPages();
        std::string bytes = readBytes(file);
        // Overwrites bytes 12288 to 16383, the fourth 4096-byte page. The header on the first page
        // stays intact, so the file still looks like a database and the damage has to be found by
        // checking its content.
        for (size_t i = 4096 * 3; i < 4096 * 4 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
        writeBytes(file, bytes);
    };
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* problem;
    };
    // Each case spoils the file in one way and names the part of the error line that must explain
    // it. Cutting 5 bytes leaves a size that is no multiple of 4096, while cutting 4096 leaves
    // whole pages, but one fewer than the header counts.
    const std::vector<Case> cases = {
        {"garbage bytes", [this] { writeBytes(file, std::string(5000, '\x5a') + "not a store"); }, "not a database"},
        {"a page overwritten", storeWithDamagedPage, "integrity check"},
        {"another program's tables", [this] { runSql(file, "CREATE TABLE scores (name TEXT, points INTEGER)"); },
         "another layout (table \"scores\")"},
        {"a prefs table of another shape", [this] { runSql(file, "CREATE TABLE prefs (key TEXT, value TEXT)"); },
         "another layout (table \"prefs\")"},
        {"a few bytes cut off its end", [this] { storeOfPages(); fs::resize_file(file, fs::file_size(file) - 5); },
         "not a whole number of its 4096-byte pages"},
        {"a whole page cut off its end", [this] { storeOfPages(); fs::resize_file(file, fs::file_size(file) - 4096); },
         "pages long where its header counts"},
        {"garbage with a leftover journal",
         [this] {
             // The journal must not stay beside the new store, where SQLite could try to apply it
             // to a file it does not belong to.
             writeBytes(file, std::string(3000, '\x01'));
             writeBytes(file.string() + "-journal", std::string(3000, '\x02'));
         },
         "not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the single moved file found below is this case's own.
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.spoil();
        // Taken after the spoiling: the moved file must hold the damaged bytes, not a repaired
        // version.
        const std::string original = readBytes(file);
        log.clear();
        {
            PrefsStore store(file);
            EXPECT_EQ(store.file(), file);
            // In the cases built by storeOfPages() this entry held 1, so -1 shows that the new
            // store starts empty and takes over nothing.
            EXPECT_EQ(store.read("entry-1", -1), -1);
            store.write("cash", 10);
        }
        // ASSERT, because the lines below read the first log entry and would have nothing to read
        // without it.
        ASSERT_EQ(log.errors(), 1) << (log.lines().empty() ? "" : log.lines()[0].text);
        const std::string& line = log.lines().at(0).text;
        EXPECT_NE(line.find(file.string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.problem), std::string::npos) << line;

        const std::vector<fs::path> aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(line.find(aside[0].string()), std::string::npos) << line;
        EXPECT_EQ(readBytes(aside[0]), original);
        EXPECT_FALSE(fs::exists(file.string() + "-journal"));

        // The second open must find a sound store and log nothing, so the replacement is a lasting
        // file and not a copy in memory.
        log.clear();
        PrefsStore reopened(file);
        EXPECT_EQ(reopened.read("cash", 0), 10);
        EXPECT_EQ(log.errors(), 0);
    }
}

TEST_F(PrefsFiles, AMovedAsideFileIsNeverWrittenOver) {
    writeBytes(file, "first damaged store");
    { PrefsStore store(file); }
    writeBytes(file, "second damaged store");
    { PrefsStore store(file); }
    std::vector<std::string> contents;
    for (const fs::path& f : asideFiles()) contents.push_back(readBytes(f));
    // The folder listing has no fixed order, so the contents are sorted before the comparison.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damaged store", "second damaged store"}));
    EXPECT_EQ(log.errors(), 2);
}

TEST_F(PrefsFiles, AFolderThatCannotBeMadeKeepsProgressInMemory) {
    writeBytes(folder / "blocker", "a file where the folder should be");
    // The path runs through a regular file, so no folder can be made there, not even by root.
    const fs::path blocked = folder / "blocker" / "skyrook" / "prefs.db";
    PrefsStore store(blocked);
    // An empty file() is how a store says that it works in memory only.
    EXPECT_TRUE(store.file().empty());
    ASSERT_EQ(log.errors(), 1);
    EXPECT_NE(log.lines()[0].text.find((folder / "blocker" / "skyrook").string()), std::string::npos)
        << log.lines()[0].text;
    store.write("cash", 60);
    EXPECT_EQ(store.read("cash", 0), 60);
    EXPECT_EQ(readBytes(folder / "blocker"), "a file where the folder should be");
    // Still the one line from opening: later writes to memory do not log the failure again.
    EXPECT_EQ(log.errors(), 1);
}

TEST_F(PrefsFiles, AReadOnlyFolderKeepsProgressInMemoryAndTheFileAsItIs) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
    {
        PrefsStore store(file);
        store.write("cash", 60);
    }
    const std::string saved = readBytes(file);
    // The second store has no file yet in its read-only folder, so both reading an existing file
    // and creating a new one are covered.
    const fs::path empty = folder / "empty";
    fs::create_directories(empty);
    // Read and execute still let the files inside be listed and opened, but no new name can be
    // created in the folder. The subfolder had to be made before this.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(empty, fs::perms::owner_read | fs::perms::owner_exec);

    PrefsStore existing(file);
    EXPECT_TRUE(existing.file().empty());
    EXPECT_EQ(existing.read("cash", 0), 60);
    existing.write("cash", 110);
    EXPECT_EQ(existing.read("cash", 0), 110);

    PrefsStore fresh(empty / "prefs.db");
    EXPECT_TRUE(fresh.file().empty());
    fresh.write("cash", 10);
    EXPECT_EQ(fresh.read("cash", 0), 10);

    // One line for each of the two stores.
    EXPECT_EQ(log.errors(), 2);
    EXPECT_TRUE(log.contains("not writable"));
    // Write permission comes back so that the folder's content can be deleted again.
    fs::permissions(empty, fs::perms::owner_all);
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(readBytes(file), saved);
    EXPECT_FALSE(fs::exists(empty / "prefs.db"));
}

TEST(Prefs, TheGameReachesTheInstalledStore) {
    CapturingLog log;
    Engine engine;
    engine.addModule<Prefs>();
    // Without a file argument the module starts empty, and a missing key reads as 0 unless the
    // call names another default.
    EXPECT_EQ(Prefs::getInt("cash"), 0);
    EXPECT_EQ(Prefs::getInt("rateus", 1), 1);
    EXPECT_FALSE(Prefs::hasKey("cash"));
    Prefs::setInt("cash", 10);
    EXPECT_TRUE(Prefs::hasKey("cash"));
    EXPECT_EQ(Prefs::getInt("cash", 5), 10);
    Prefs::setInt("rateus", 2);
    Prefs::deleteKey("cash");
    EXPECT_EQ(Prefs::getInt("cash"), 0);
    EXPECT_EQ(Prefs::getInt("rateus"), 2);
    Prefs::deleteAll();
    Prefs::flush();
    EXPECT_FALSE(Prefs::hasKey("rateus"));
    EXPECT_EQ(log.errors(), 0);
}

TEST(Prefs, AddingSaturatesAtTheInt32Limits) {
    struct Case {
        std::optional<int> stored;
        int delta;
        int expected;
    };
    // An absent value counts as 0, so adding 50 gives 50. INT_MAX - 1 plus 5 stops at INT_MAX,
    // while INT_MAX plus INT_MIN is -1, which fits and must not be clamped.
    const Case cases[] = {
        {std::nullopt, 50, 50},  {10, 50, 60},           {INT_MAX - 1, 5, INT_MAX},
        {INT_MAX, 1, INT_MAX},   {INT_MIN, -1, INT_MIN}, {INT_MIN + 2, INT_MIN, INT_MIN},
        {INT_MAX, INT_MIN, -1},
    };
    Engine engine;
    engine.addModule<Prefs>();
    for (const Case& c : cases) {
        // Without this, the case with no stored value could find the result of an earlier one.
        Prefs::deleteAll();
        if (c.stored) Prefs::setInt("cash", *c.stored);
        EXPECT_EQ(Prefs::addInt("cash", c.delta), c.expected) << c.stored.value_or(0) << " + " << c.delta;
        // The clamped sum is stored as well as returned.
        EXPECT_EQ(Prefs::getInt("cash"), c.expected);
    }
}

TEST_F(PrefsFiles, TheModuleSavesToItsFile) {
    {
        // The scope ends the engine and its module before the file is opened again below.
        Engine engine;
        engine.addModule<Prefs>(file);
        Prefs::setInt("unlocklevel", 3);
    }
    PrefsStore reopened(file);
    EXPECT_EQ(reopened.read("unlocklevel", 0), 3);
}

TEST(Prefs, WithoutAStoreCallsSayWhatIsMissingAndReadDefaults) {
    CapturingLog log;
    // Makes eight calls, each of which must log one line. addInt returns 0 and not 5, because
    // nothing was stored.
    auto exercise = [] {
        Prefs::setInt("cash", 10);
        EXPECT_EQ(Prefs::getInt("cash"), 0);
        EXPECT_EQ(Prefs::getInt("rateus", 1), 1);
        EXPECT_EQ(Prefs::addInt("cash", 5), 0);
        EXPECT_FALSE(Prefs::hasKey("cash"));
        Prefs::deleteKey("cash");
        Prefs::deleteAll();
        Prefs::flush();
    };
    exercise();  // no engine at all
    {
        Engine engine;  // an engine without the module
        exercise();
    }
    // Eight calls without an engine and eight with an engine that lacks the module.
    EXPECT_EQ(log.errors(), 16);
    EXPECT_EQ(log.count("no key-value store is installed"), 16);
    EXPECT_TRUE(log.contains("Prefs.getInt(\"rateus\")"));
    EXPECT_TRUE(log.contains("Prefs.flush()"));
}

TEST_F(PrefsFiles, AWriteRefusedByALockIsKeptAndSavedWithTheNextChange) {
    { PrefsStore store(file); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // A second connection holds the lock until its COMMIT, so changes made through the store
    // meanwhile are refused.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    PrefsStore store(file);
    // The lock alone does not change the state; it turns false once a change has been refused.
    EXPECT_TRUE(store.progressSaved());
    store.write("cash", 60);
    store.write("unlocklevel", 2);
    // Erasing a key that was never written is a change like the two writes, and it adds no further
    // error line either.
    store.erase("rateus");
    EXPECT_EQ(store.read("cash", 0), 60);
    EXPECT_EQ(store.read("unlocklevel", 0), 2);
    EXPECT_FALSE(store.progressSaved());
    EXPECT_EQ(store.file(), file);
    EXPECT_EQ(log.errors(), 1) << "one line for the refusal, not one per write";
    EXPECT_TRUE(log.contains("cannot save to " + file.string()));
    store.flush();
    EXPECT_FALSE(store.progressSaved()) << "still locked";

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Only "cash" is written here, yet "unlocklevel" is in the file afterwards: the next change
    // that succeeds brings the refused ones along.
    store.write("cash", 70);
    EXPECT_TRUE(store.progressSaved());
    EXPECT_TRUE(log.contains("saved to " + file.string() + " again"));
    {
        PrefsStore reopened(file);
        EXPECT_EQ(reopened.read("cash", 0), 70);
        EXPECT_EQ(reopened.read("unlocklevel", 0), 2);
    }

    // A flush alone retries too.
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Both changes are made under the lock. After the flush "cash" is gone and "rateus" is 1, so
    // the erase and the later write both reached the file with their order kept.
    store.eraseAll();
    store.write("rateus", 1);
    EXPECT_FALSE(store.progressSaved());
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    store.flush();
    EXPECT_TRUE(store.progressSaved());
    PrefsStore reopened(file);
    EXPECT_FALSE(reopened.contains("cash"));
    EXPECT_EQ(reopened.read("rateus", 0), 1);
}

TEST_F(PrefsFiles, AWriteRefusedByAFullDiskIsKeptAndSavedOnceThereIsRoom) {
    SKY_SKIP_UNDER_NODE("a full disk is a file size limit in a child process, which node can neither set nor fork");
    { PrefsStore store(file); store.write("cash", 10); }
    // The signal setting and the size limit hold for a whole process, so they are changed in a
    // child and the test process keeps its own.
    const std::string failures = inChildProcess(User::Same, [this] {
        ChildChecks c;
        CapturingLog childLog;
        PrefsStore store(file);
        // No file may grow any more, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit drops to 0. The hard limit stays, because a process without
        // privileges may raise its soft limit again only up to that. With SIGXFSZ ignored, a write
        // past the limit returns an error instead of killing the child.
        const rlimit full{0, limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &full);
        store.write("cash", 60);
        c.check(store.read("cash", 0) == 60, "the refused value is kept in memory");
        c.check(!store.progressSaved(), "the store says progress is not saved");
        c.check(childLog.contains("cannot save"), "the refusal is logged");
        setrlimit(RLIMIT_FSIZE, &limit);
        // Writes another key on purpose: the parent then finds the refused "cash" of 60 in the
        // file too.
        store.write("unlocklevel", 3);
        c.check(store.progressSaved(), "saved again once there is room");
        return c.failures;
    });
    EXPECT_EQ(failures, "");
    PrefsStore reopened(file);
    EXPECT_EQ(reopened.read("cash", 0), 60);
    EXPECT_EQ(reopened.read("unlocklevel", 0), 3);
}

TEST_F(PrefsFiles, AStoreThatCannotBeOpenedIsLeftInPlaceAndProgressKeptInMemory) {
    { PrefsStore store(file); store.write("cash", 60); }
    const std::string saved = readBytes(file);
    // Everyone may create and rename files in the folder, so only the file's own bits stand in the
    // way. That the file stays in place is then the store's decision and not a lack of permission
    // to move it.
    fs::permissions(folder, fs::perms::all);
    fs::permissions(file, fs::perms::none);
    const std::string failures = inChildProcess(User::Unprivileged, [this] {
        ChildChecks c;
        CapturingLog childLog;
        PrefsStore store(file);
        c.check(childLog.errors() == 1, "one error line");
        c.check(childLog.contains("Permission denied"), "the line says why");
        c.check(childLog.contains("left as it is"), "the line says the file stays");
        c.check(store.file().empty() && !store.progressSaved(), "progress is not saved");
        store.write("cash", 110);
        c.check(store.read("cash", 0) == 110, "progress is kept in memory");
        return c.failures;
    });
    EXPECT_EQ(failures, "");
    // The bits have to come back before the comparison, since an unprivileged test process could
    // not read the file otherwise.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readBytes(file), saved);
    // Being unable to open a file is not damage, so nothing may be moved aside.
    EXPECT_TRUE(asideFiles().empty());
}

TEST_F(PrefsFiles, AWriteProtectedStoreIsReadAndTheRunsProgressWritableInMemory) {
    { PrefsStore store(file); store.write("cash", 60); }
    const std::string saved = readBytes(file);
    fs::permissions(folder, fs::perms::all);
    // Everyone may read and nobody may write, so the child can load the entries but has to keep
    // its changes to itself.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string failures = inChildProcess(User::Unprivileged, [this] {
        ChildChecks c;
        CapturingLog childLog;
        PrefsStore store(file);
        c.check(childLog.contains("write-protected"), "the line says why");
        c.check(store.read("cash", 0) == 60, "the saved entries are read");
        store.write("cash", 110);
        store.write("unlocklevel", 2);
        c.check(store.read("cash", 0) == 110 && store.read("unlocklevel", 0) == 2, "the memory copy takes writes");
        c.check(childLog.errors() == 1, "writes to memory log nothing more");
        return c.failures;
    });
    EXPECT_EQ(failures, "");
    // The 110 written in the child stayed in its memory, and the file still holds the bytes from
    // before.
    EXPECT_EQ(readBytes(file), saved);
}

TEST_F(PrefsFiles, TheSaveNoticeShowsWhileProgressIsNotSaved) {
    struct Case {
        const char* name;
        std::function<fs::path()> storeFile;
        const char* shown;
    };
    // An empty path asks for a store in memory, which is no failure and shows no notice. Only a
    // store that was given a file and cannot use it does.
    const std::vector<Case> cases = {
        {"a working store", [this] { return file; }, ""},
        {"kept in memory by choice", [] { return fs::path(); }, ""},
        {"a folder that cannot be made",
         [this] {
             writeBytes(folder / "blocker", "a file");
             return folder / "blocker" / "prefs.db";
         },
         SaveNotice::kText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        engine.addModule<Prefs>(c.storeFile());
        SceneObject& notice = engine.scene().create("Notice");
        Text& text = notice.add<Text>();
        // Starting from other text shows that the component clears the label itself when there is
        // nothing to report.
        text.text = "stale";
        notice.add<SaveNotice>();
        // The label is brought up to date during a tick, so it is read only after one.
        engine.tick(1.0f / 60);
        EXPECT_EQ(text.text, c.shown);
    }

    // A refused write shows the notice until a later save reaches the disk.
    Engine engine;
    engine.addModule<Prefs>(file);
    SceneObject& notice = engine.scene().create("Notice");
    Text& text = notice.add<Text>();
    notice.add<SaveNotice>();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Prefs::setInt("cash", 60);
    engine.tick(1.0f / 60);
    EXPECT_EQ(text.text, SaveNotice::kText);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Saves the refused value now that the lock is gone; the tick after it lets the notice notice.
    Prefs::flush();
    engine.tick(1.0f / 60);
    EXPECT_EQ(text.text, "");
}

namespace {

// A small tmpfs mounted on `at` for as long as it lives (root only; `mounted` says whether it is).
struct SmallMount {
    fs::path at;
    bool mounted = false;
    SmallMount(fs::path where, const std::string& size) : at(std::move(where)) {
        // The mount command runs only for root; for other users the condition stops at the first
        // test and `mounted` stays false.
        mounted = geteuid() == 0 && std::system(("mount -t tmpfs -o size=" + size + " tmpfs '" + at.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~SmallMount() {
        // The lazy form detaches the mount at once even if a file on it is still open.
        if (mounted) std::system(("umount -l '" + at.string() + "'").c_str());
    }
    bool remountReadOnly() const { return std::system(("mount -o remount,ro '" + at.string() + "'").c_str()) == 0; }
};

// Writes files until the disk refuses, leaving at most a few kilobytes free.
void fillDisk(const fs::path& folder) {
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(1024, 'x');
    // Flushing after each block brings a refusal to light at once. Without it the stream's buffer
    // could take blocks that the disk has no room for.
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
}

}  // namespace

// A save folder that cannot be written at start never loses the saved progress from view: the
// entries are read, kept in memory for the run, the line says why, and nothing calls the file damaged.
TEST_F(PrefsFiles, AStoreThatCannotBeWrittenAtStartIsReadAndNeverCalledDamaged) {
    struct Case {
        const char* name;
        User user;
        std::function<std::string()> prepare;  // makes the store unwritable; "" or the reason to skip
        const char* why;                        // a part of the error line
    };
    // Declared outside the cases, so that a mount or a lock made by prepare() lasts while the
    // child runs and is undone afterwards by the loop.
    std::optional<SmallMount> mount;
    sqlite3* holder = nullptr;
    const std::vector<Case> cases = {
        {"a folder without write permission", User::Unprivileged,
         [this] {
             fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
             return std::string(geteuid() == 0 ? "" : "needs root to become an unprivileged user");
         },
         "not writable"},
        {"a read-only mount", User::Same,
         [&] {
             // The mount hides the store already written to the folder, so another is saved inside
             // it before it becomes read-only.
             mount.emplace(folder, "1m");
             if (!mount->mounted) return std::string("needs root to mount a tmpfs");
             { PrefsStore store(file); store.write("cash", 777); store.write("unlocklevel", 4); }
             return std::string(mount->remountReadOnly() ? "" : "cannot remount read-only");
         },
         "not writable"},
        {"a full disk", User::Same,
         [&] {
             mount.emplace(folder, "256k");
             if (!mount->mounted) return std::string("needs root to mount a tmpfs");
             { PrefsStore store(file); store.write("cash", 777); store.write("unlocklevel", 4); }
             // The disk is filled after the store is saved, so its entries are there to read but
             // no room is left for changes.
             fillDisk(folder);
             return std::string();
         },
         "cannot be written"},
        {"another program holding the file's lock", User::Same,
         [&] {
             sqlite3_open(file.c_str(), &holder);
             // The update leaves each value as it is but makes the transaction a writing one. It
             // is not committed, so the lock lasts until `holder` is closed.
             const int rc = sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = value;",
                                         nullptr, nullptr, nullptr);
             return std::string(rc == SQLITE_OK ? "" : "cannot take the lock");
         },
         "locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        { PrefsStore store(file); store.write("cash", 777); store.write("unlocklevel", 4); }
        // A reason to skip passes over this case only, whereas GTEST_SKIP would end the whole
        // test. The mount is dropped here as well, because a failed remount leaves it in place.
        if (const std::string skip = c.prepare(); !skip.empty()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": " << skip << "\n";
            mount.reset();
            continue;
        }
        const std::string failures = inChildProcess(c.user, [&] {
            ChildChecks check;
            CapturingLog childLog;
            PrefsStore store(file);
            check.check(store.read("cash", 0) == 777 && store.read("unlocklevel", 0) == 4, "the saved progress is read");
            check.check(!store.progressSaved(), "progress is not saved");
            check.check(childLog.errors() == 1, "one error line");
            check.check(!childLog.contains("damaged"), "the readable file is not called damaged");
            check.check(childLog.contains(c.why), std::string("the line says why (") + c.why + ")");
            store.write("cash", 827);
            check.check(store.read("cash", 0) == 827, "the run's progress is kept in memory");
            // The parent cannot see the child's captured log, so its lines are added to the report
            // when a check failed.
            if (!check.failures.empty())
                for (const auto& line : childLog.lines()) check.failures += "\n  log: " + line.text;
            return check.failures;
        });
        EXPECT_EQ(failures, "");
        // Closing rolls the open transaction back and frees the lock before the file is opened
        // again below.
        if (holder) sqlite3_close(holder), holder = nullptr;
        // Unmounting uncovers the folder's own store, which is the one read below.
        mount.reset();
        fs::remove_all(folder / "filler");
        // 777 and not 827: the value the child wrote must not have reached the file.
        PrefsStore after(file);
        EXPECT_EQ(after.read("cash", 0), 777) << "the file is left as it was";
    }
}

// A file whose header asks for a newer SQLite to write it is read, kept as it is, and the line
// says so (not that the file is write-protected).
TEST_F(PrefsFiles, AFileForANewerWriterIsReadAndTheLineSaysWhy) {
    { PrefsStore store(file); store.write("cash", 777); }
    std::string bytes = readBytes(file);
    // Guards the access to byte 18 below, which would be out of range if the file could not be
    // read.
    ASSERT_GT(bytes.size(), 19u);
    // This header byte is SQLite's write version. A value above those it knows lets it read the
    // file but not write it.
    bytes[18] = 3;
    writeBytes(file, bytes);
    PrefsStore store(file);
    EXPECT_EQ(store.read("cash", 0), 777);
    EXPECT_FALSE(store.progressSaved());
    EXPECT_EQ(log.errors(), 1);
    EXPECT_TRUE(log.contains("its header asks for a newer SQLite to write it (write version 3)")) << log.lines()[0].text;
    EXPECT_FALSE(log.contains("write-protected"));
    // Compared while the store is still open, so reading alone must not have touched a byte.
    EXPECT_EQ(readBytes(file), bytes);
}
