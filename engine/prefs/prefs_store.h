#pragma once
// The saved progress on disk: integer entries by key in one SQLite file.
//
// Every write is its own transaction, committed with a full sync before it returns, so a crash or
// a power cut loses nothing that was written. Opening never fails:
//   - a file that is not a database, fails its integrity check or has another layout is moved
//     aside to "<file>.corrupt-<YYYYmmdd-HHMMSS>" (an old one is never written over), one error
//     line says so, and a fresh file takes its place;
//   - a folder that cannot be created or written, or a file that is busy or cannot be read for
//     other reasons, leaves every file as it is: one error line says so and the entries live in
//     memory for this run (starting from the file's entries when it could still be read).
// Not thread-safe; the game uses it from the main thread only.
#include <filesystem>
#include <string>

struct sqlite3;

namespace sky {

class PrefsStore {
public:
    /// Opens or creates the store at `file`, creating its folder when missing.
    /// An empty path keeps the entries in memory only.
    explicit PrefsStore(const std::filesystem::path& file);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    /// The value stored under `key`, or `defaultValue` when there is none.
    int read(const std::string& key, int defaultValue) const;
    /// Stores `value` under `key`; on disk when this returns.
    void write(const std::string& key, int value);
    bool contains(const std::string& key) const;
    void erase(const std::string& key);
    void eraseAll();
    /// Every write is already on disk when it returns, so there is nothing left to push out; this
    /// exists for the callers that ask for it and reports nothing.
    void flush() {}

    /// The file the entries are saved to; empty when they live in memory only.
    const std::filesystem::path& file() const { return file_; }

private:
    void openFile(const std::filesystem::path& file);
    /// Logs why nothing is saved this run, then runs in memory.
    void keepInMemory(sqlite3* copyFrom, const std::string& why);
    /// Entries in memory only, starting from a copy of `copyFrom` when it is given.
    void runInMemory(sqlite3* copyFrom);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
};

}  // namespace sky
