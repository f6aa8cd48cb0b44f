#include "engine/prefs/prefs_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <system_error>

#include "engine/core/log.h"
#include "engine/prefs/internal/lasting_storage.h"

namespace sky {
namespace fs = std::filesystem;
namespace {

// The store's one table. A file counts as ours only when its schema holds exactly this text
// (SQLite keeps the statement as written), so a file made by anything else is another layout.
// STRICT and the CHECK keep every value an int32 even if something else writes to the file.
constexpr const char* kTableSql =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, "
    "value INTEGER NOT NULL CHECK (value BETWEEN -2147483648 AND 2147483647)) STRICT, WITHOUT ROWID";

// Files SQLite keeps next to a database; they belong to it and move with it.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// One prepared statement; keys and values are always bound as parameters, never spliced into SQL.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text) {
        if (rc_ == SQLITE_OK)
            rc_ = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, int value) {
        if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_int(stmt_, index, value);
        return *this;
    }
    /// Steps once; true while a row is ready.
    bool next() {
        if (rc_ != SQLITE_OK && rc_ != SQLITE_ROW) return false;
        rc_ = sqlite3_step(stmt_);
        return rc_ == SQLITE_ROW;
    }
    /// Runs a statement that returns no rows; true when it completed.
    bool run() {
        while (next()) {
        }
        return rc_ == SQLITE_DONE;
    }
    bool failed() const { return rc_ != SQLITE_OK && rc_ != SQLITE_ROW && rc_ != SQLITE_DONE; }
    int code() const { return rc_; }
    std::string error() const { return sqlite3_errmsg(db_); }

    int integer(int column) const { return sqlite3_column_int(stmt_, column); }
    std::string text(int column) const {
        const unsigned char* t = sqlite3_column_text(stmt_, column);
        return t ? reinterpret_cast<const char*>(t) : "";
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

enum class Verdict {
    Sound,        // ours (or an empty database that gets our table)
    Damaged,      // the file itself is bad: move it aside
    Unavailable,  // busy, out of memory, an I/O fault, no permission: says nothing about the file, leave it
};

struct Inspection {
    Verdict verdict = Verdict::Sound;
    std::string problem;  // what is wrong, for the log line
};

Verdict verdictFor(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return Verdict::Damaged;
        default:
            return Verdict::Unavailable;
    }
}

// SQLite's message, with the system's reason when it has one ("unable to open database file:
// Permission denied").
std::string errorOf(sqlite3* db) {
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    if (const int code = db ? sqlite3_system_errno(db) : 0; code != 0) why += std::string(": ") + std::strerror(code);
    return why;
}

Inspection failure(const Statement& s) {
    const Verdict verdict = verdictFor(s.code());
    return {verdict, (verdict == Verdict::Damaged ? "is damaged (" : "cannot be read (") + s.error() + ")"};
}

// Reads the whole file once: every page through the integrity check, then the schema.
Inspection inspect(sqlite3* db) {
    Statement check(db, "PRAGMA integrity_check(1)");
    if (!check.next()) return failure(check);
    if (std::string verdict = check.text(0); verdict != "ok")
        return {Verdict::Damaged, "failed its integrity check (" + verdict + ")"};

    Statement schema(db, "SELECT type, name, sql FROM sqlite_schema");
    while (schema.next()) {
        if (schema.text(0) != "table" || schema.text(1) != "prefs" || schema.text(2) != kTableSql)
            return {Verdict::Damaged, "has another layout (" + schema.text(0) + " \"" + schema.text(1) + "\")"};
    }
    if (schema.failed()) return failure(schema);
    return {Verdict::Sound, ""};
}

bool companionHasContent(const fs::path& file) {
    for (const char* suffix : {"-journal", "-wal"}) {
        std::error_code ec;
        const auto size = fs::file_size(file.string() + suffix, ec);
        if (!ec && size > 0) return true;
    }
    return false;
}

std::uint32_t bigEndian(const unsigned char* bytes, int count) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | bytes[i];
    return v;
}

// A file cut short reads as zeros past its end, which can pass the integrity check with wrong
// values, so its length is checked against its header first: a whole number of pages, and (with
// no journal or log waiting to be replayed into it) exactly the pages the header counts. The
// header keeps the page size at byte 16 (1 for 65536) and the page count at byte 28, which is
// current while the change counter at byte 24 equals the one at byte 92. A file too short for a
// header, or without SQLite's mark, is left for SQLite to judge.
std::optional<std::string> lengthProblem(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size < 100) return std::nullopt;
    unsigned char header[100];
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    if (std::memcmp(header, "SQLite format 3", 16) != 0) return std::nullopt;
    std::uint32_t pageSize = bigEndian(header + 16, 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return std::nullopt;
    if (size % pageSize != 0)
        return "is " + std::to_string(size) + " bytes long, not a whole number of its " + std::to_string(pageSize) +
               "-byte pages";
    const std::uint32_t pages = bigEndian(header + 28, 4);
    const bool countCurrent = pages != 0 && bigEndian(header + 24, 4) == bigEndian(header + 92, 4);
    if (countCurrent && !companionHasContent(file) && size != std::uintmax_t{pages} * pageSize)
        return "is " + std::to_string(size / pageSize) + " pages long where its header counts " + std::to_string(pages);
    return std::nullopt;
}

// The file as a URI that opens it immutable: read without locks, a log or a shared-memory file of
// its own, so that a folder, a disk or a lock that refuses writing still lets the entries be read.
std::string immutableUri(const fs::path& file) {
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c > 0x7e) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?immutable=1";
}

// Why SQLite opened a file it may write to read-only: its header asks for a newer writer (the
// write version at byte 18 is above 2), or else its permissions.
std::string readOnlyReason(const fs::path& file) {
    unsigned char header[19] = {};
    std::ifstream in(file, std::ios::binary);
    if (in.read(reinterpret_cast<char*>(header), sizeof header) && header[18] > 2)
        return "its header asks for a newer SQLite to write it (write version " + std::to_string(header[18]) + ")";
    return "the file is write-protected";
}

bool hasTable(sqlite3* db) {
    Statement s(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'");
    return s.next();
}

bool createTable(sqlite3* db) { return hasTable(db) || Statement(db, kTableSql).run(); }

void close(sqlite3*& db) {
    sqlite3_close(db);
    db = nullptr;
}

// How long a write waits for a lock another program holds before the change waits for the next
// try instead: a few milliseconds, well inside one frame.
constexpr int kWriteLockWaitMs = 3;
// Opening happens once, before the first frame, and may wait a little longer for a second copy of
// the game that is writing at that moment.
constexpr int kOpenLockWaitMs = 2000;

// Durable commits with one sync each: the write-ahead log, synced in full at every commit (the
// log is replayed on the next open when the program died before copying it into the file).
void configureForDisk(sqlite3* db) {
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
}

// Every write creates a log next to the store, so the folder must accept new files.
bool folderWritable(const fs::path& folder) {
    return faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

fs::path freeAsideName(const fs::path& file) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file.string() + ".corrupt-" + stamp;
    auto taken = [](const std::string& name) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(name, ec))) return true;
        for (const char* suffix : kCompanionSuffixes)
            if (fs::exists(fs::symlink_status(name + suffix, ec))) return true;
        return false;
    };
    std::string name = base;
    for (int n = 2; taken(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

// Moves the file and its companions to a name no file has yet; returns that name.
fs::path moveAside(const fs::path& file, std::error_code& ec) {
    const fs::path aside = freeAsideName(file);
    fs::rename(file, aside, ec);
    if (ec) return aside;
    for (const char* suffix : kCompanionSuffixes) {
        const fs::path companion = file.string() + suffix;
        std::error_code missing;
        if (!fs::exists(fs::symlink_status(companion, missing))) continue;
        fs::rename(companion, aside.string() + suffix, ec);
        if (ec) return aside;
    }
    return aside;
}

}  // namespace

PrefsStore::PrefsStore(const fs::path& file) {
    if (!file.empty()) openFile(file);
}

PrefsStore::~PrefsStore() {
    save();
    close(db_);
}

void PrefsStore::openFile(const fs::path& file) {
    const std::string name = file.string();
    const fs::path folder = file.parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) return keepInMemory("cannot create the folder " + folder.string() + " (" + ec.message() + ")");
    const bool writable = folderWritable(folder);

    sqlite3* db = nullptr;
    if (fs::exists(fs::symlink_status(file, ec))) {
        // A folder that cannot be written leaves SQLite no room for its log: the file is read as it is.
        if (!writable) return readWithoutSaving(file, "its folder is not writable");
        Inspection found;
        if (auto problem = lengthProblem(file)) {
            found = {Verdict::Damaged, *problem};
        } else {
            const int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_busy_timeout(db, kOpenLockWaitMs);
                found = inspect(db);
            } else {
                found = {verdictFor(rc), "cannot be opened (" + errorOf(db) + ")"};
            }
        }
        if (found.verdict == Verdict::Unavailable) {
            // Busy, a full disk, an I/O fault: nothing is wrong with the file itself.
            const std::string why = db ? errorOf(db) : found.problem;
            close(db);
            return readWithoutSaving(file, why);
        }
        if (found.verdict == Verdict::Damaged) {
            close(db);
            const fs::path aside = moveAside(file, ec);
            if (ec)
                return keepInMemory(name + " " + found.problem + " and cannot be moved to " + aside.string() + " (" +
                                    ec.message() + ")");
            Log::error("Prefs: " + name + " " + found.problem + "; moved it to " + aside.string() +
                       " and starting as a fresh installation");
        }
    }

    if (db == nullptr) {
        if (!writable) return keepInMemory("the folder " + folder.string() + " is not writable");
        if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            std::string why = "cannot create " + name + " (" + errorOf(db) + ")";
            close(db);
            return keepInMemory(why);
        }
        sqlite3_busy_timeout(db, kOpenLockWaitMs);
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        loadEntries(db);
        keepInMemory(name + " cannot be written (" + readOnlyReason(file) + "); its entries are read from it");
        close(db);
        return;
    }
    configureForDisk(db);
    if (!createTable(db)) {
        std::string why = "cannot set up " + name + " (" + errorOf(db) + ")";
        close(db);
        return keepInMemory(why);
    }
    loadEntries(db);
    sqlite3_busy_timeout(db, kWriteLockWaitMs);
    db_ = db;
    file_ = file;
}

void PrefsStore::readWithoutSaving(const fs::path& file, const std::string& why) {
    const std::string name = file.string();
    sqlite3* db = nullptr;
    Inspection found;
    if (sqlite3_open_v2(immutableUri(file).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK)
        found = inspect(db);
    else
        found = {Verdict::Unavailable, "cannot be opened (" + errorOf(db) + ")"};
    if (found.verdict != Verdict::Sound) {
        close(db);
        // Only a file that could be opened for writing is judged damaged and moved aside.
        const std::string problem = found.verdict == Verdict::Damaged ? " and " + found.problem : "";
        return keepInMemory(name + " cannot be written (" + why + ")" + problem + "; the file is left as it is");
    }
    loadEntries(db);
    close(db);
    const std::string unread =
        companionHasContent(file) ? "; the changes still in " + name + "-wal cannot be read until it can be written" : "";
    keepInMemory(name + " cannot be written (" + why + "); its entries are read from it" + unread);
}

void PrefsStore::keepInMemory(const std::string& why) {
    Log::error("Prefs: " + why + "; progress is kept in memory for this run and nothing is saved");
    fellBack_ = true;
}

void PrefsStore::loadEntries(sqlite3* db) {
    Statement s(db, "SELECT key, value FROM prefs");
    while (s.next()) entries_[s.text(0)] = s.integer(1);
    if (s.failed()) Log::error("Prefs: cannot read the saved entries (" + s.error() + ")");
}

bool PrefsStore::save() {
    if (db_ == nullptr) return false;
    if (unsaved_.empty() && !unsavedEraseAll_) return true;
    std::string why;
    auto step = [&](auto&& s) {
        if (why.empty() && !s.run()) why = s.error();
    };
    step(Statement(db_, "BEGIN IMMEDIATE"));
    if (unsavedEraseAll_) step(Statement(db_, "DELETE FROM prefs"));
    for (const auto& [key, value] : unsaved_) {
        if (value)
            step(Statement(db_, "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                              "ON CONFLICT (key) DO UPDATE SET value = excluded.value")
                     .bind(1, key)
                     .bind(2, *value));
        else
            step(Statement(db_, "DELETE FROM prefs WHERE key = ?1").bind(1, key));
    }
    step(Statement(db_, "COMMIT"));
    if (!why.empty()) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!refusalLogged_)
            Log::error("Prefs: cannot save to " + file_.string() + " (" + why +
                       "); progress is kept in memory for this run and saved with the next change");
        refusalLogged_ = true;
        return false;
    }
    unsaved_.clear();
    unsavedEraseAll_ = false;
    internal::keepSavedFiles();
    if (refusalLogged_) Log::info("Prefs: progress is saved to " + file_.string() + " again");
    refusalLogged_ = false;
    return true;
}

bool PrefsStore::progressSaved() const {
    return !fellBack_ && unsaved_.empty() && !unsavedEraseAll_ && (file_.empty() || internal::savedFilesKept());
}

int PrefsStore::read(const std::string& key, int defaultValue) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? defaultValue : it->second;
}

bool PrefsStore::contains(const std::string& key) const { return entries_.contains(key); }

void PrefsStore::write(const std::string& key, int value) {
    entries_[key] = value;
    unsaved_[key] = value;
    save();
}

void PrefsStore::erase(const std::string& key) {
    entries_.erase(key);
    unsaved_[key] = std::nullopt;
    save();
}

void PrefsStore::eraseAll() {
    entries_.clear();
    unsaved_.clear();
    unsavedEraseAll_ = true;
    save();
}

void PrefsStore::flush() { save(); }

}  // namespace sky
