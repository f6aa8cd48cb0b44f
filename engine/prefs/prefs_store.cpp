#include "engine/prefs/prefs_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <ctime>
#include <system_error>

#include "engine/core/log.h"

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
    Unavailable,  // busy, out of memory, an I/O fault: says nothing about the file, leave it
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
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return Verdict::Damaged;
        default:
            return Verdict::Unavailable;
    }
}

Inspection failure(const Statement& s) { return {verdictFor(s.code()), "is damaged (" + s.error() + ")"}; }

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

bool hasTable(sqlite3* db) {
    Statement s(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'");
    return s.next();
}

bool createTable(sqlite3* db) { return hasTable(db) || Statement(db, kTableSql).run(); }

void close(sqlite3*& db) {
    sqlite3_close(db);
    db = nullptr;
}

// Durable commits: the rollback journal and a full sync at every commit. A short wait covers a
// second copy of the game touching the same file at the same moment.
void configureForDisk(sqlite3* db) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
}

// Every write creates a journal next to the store, so the folder must accept new files.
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
    if (file.empty())
        runInMemory(nullptr);
    else
        openFile(file);
}

PrefsStore::~PrefsStore() { close(db_); }

void PrefsStore::openFile(const fs::path& file) {
    const std::string name = file.string();
    const fs::path folder = file.parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) return keepInMemory(nullptr, "cannot create the folder " + folder.string() + " (" + ec.message() + ")");
    const bool writable = folderWritable(folder);

    sqlite3* db = nullptr;
    if (fs::exists(fs::symlink_status(file, ec))) {
        Inspection found;
        int rc = sqlite3_open_v2(name.c_str(), &db, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, 2000);
            found = inspect(db);
        } else {
            found = {verdictFor(rc), "cannot be opened (" + std::string(sqlite3_errmsg(db)) + ")"};
        }
        if (found.verdict != Verdict::Sound) {
            close(db);
            if (found.verdict == Verdict::Unavailable || !writable)
                return keepInMemory(nullptr, name + " " + found.problem + (writable ? "" : " and its folder is not writable") +
                                                 "; the file is left as it is");
            const fs::path aside = moveAside(file, ec);
            if (ec)
                return keepInMemory(nullptr, name + " " + found.problem + " and cannot be moved to " + aside.string() +
                                                 " (" + ec.message() + ")");
            Log::error("Prefs: " + name + " " + found.problem + "; moved it to " + aside.string() +
                       " and starting as a fresh installation");
        }
    }

    if (db == nullptr) {
        if (!writable) return keepInMemory(nullptr, "the folder " + folder.string() + " is not writable");
        if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            std::string why = "cannot create " + name + " (" + sqlite3_errmsg(db) + ")";
            close(db);
            return keepInMemory(nullptr, why);
        }
    }
    if (!writable || sqlite3_db_readonly(db, "main") == 1) {
        keepInMemory(db, name + " cannot be written (" +
                             (writable ? "the file is write-protected" : "its folder is not writable") +
                             "); its entries are read from it");
        close(db);
        return;
    }
    configureForDisk(db);
    if (!createTable(db)) {
        std::string why = "cannot set up " + name + " (" + sqlite3_errmsg(db) + ")";
        close(db);
        return keepInMemory(nullptr, why);
    }
    db_ = db;
    file_ = file;
}

void PrefsStore::keepInMemory(sqlite3* copyFrom, const std::string& why) {
    Log::error("Prefs: " + why + "; progress is kept in memory for this run and nothing is saved");
    runInMemory(copyFrom);
}

void PrefsStore::runInMemory(sqlite3* copyFrom) {
    file_.clear();
    sqlite3_open(":memory:", &db_);
    if (copyFrom != nullptr) {
        if (sqlite3_backup* copy = sqlite3_backup_init(db_, "main", copyFrom, "main")) {
            sqlite3_backup_step(copy, -1);
            sqlite3_backup_finish(copy);
        }
    }
    createTable(db_);
}

int PrefsStore::read(const std::string& key, int defaultValue) const {
    Statement s(db_, "SELECT value FROM prefs WHERE key = ?1");
    if (s.bind(1, key).next()) return s.integer(0);
    if (s.failed()) Log::error("Prefs: cannot read \"" + key + "\" (" + s.error() + "); using " + std::to_string(defaultValue));
    return defaultValue;
}

bool PrefsStore::contains(const std::string& key) const {
    Statement s(db_, "SELECT 1 FROM prefs WHERE key = ?1");
    return s.bind(1, key).next();
}

void PrefsStore::write(const std::string& key, int value) {
    Statement s(db_, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    if (!s.bind(1, key).bind(2, value).run())
        Log::error("Prefs: cannot save \"" + key + "\" = " + std::to_string(value) + " (" + s.error() + ")");
}

void PrefsStore::erase(const std::string& key) {
    Statement s(db_, "DELETE FROM prefs WHERE key = ?1");
    if (!s.bind(1, key).run()) Log::error("Prefs: cannot delete \"" + key + "\" (" + s.error() + ")");
}

void PrefsStore::eraseAll() {
    Statement s(db_, "DELETE FROM prefs");
    if (!s.run()) Log::error("Prefs: cannot delete the saved entries (" + s.error() + ")");
}

}  // namespace sky
