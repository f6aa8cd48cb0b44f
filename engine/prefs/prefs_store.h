#pragma once
// The saved progress on disk: integer entries by key in one SQLite file.
//
// The entries of the run live in memory and every change goes to the file at once: each write is
// one transaction in the write-ahead log, committed with one sync before it returns, so a crash or
// a power cut keeps every value that was written (the old one or the new one, never a mix).
//
// A write the disk refuses (full disk, the file locked by another program) is kept in memory for
// the rest of the run, logged once, and tried again with the next change or flush(); the changes
// still waiting go to the file together in one transaction. A lock is waited for a few
// milliseconds at most, so a frame never stalls on it. progressSaved() tells the player's notice.
// In the browser each save is then handed on to the browser's storage (internal/lasting_storage.h).
//
// Opening never fails:
//   - a file that is not a database, fails its integrity check, is not as long as its pages or has
//     another layout is moved aside to "<file>.corrupt-<YYYYmmdd-HHMMSS>" (an old one is never
//     written over), one error line says so, and a fresh file takes its place;
//   - a folder that cannot be created or written (its permissions, a read-only mount), a file that is
//     busy (another program holds its lock), a full disk, a file that cannot be opened (its
//     permissions) or read for other reasons, leaves every file as it is: one error line says why
//     and the entries live in memory for this run, starting from the file's entries whenever it
//     can be read (read as it is on disk, without locks; a file that can only be read this way is
//     never called damaged nor moved aside).
// Not thread-safe; the game uses it from the main thread only.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

struct sqlite3;

namespace sky {

class PrefsStore {
public:
    /// Opens or creates the store at `file`, creating its folder when missing.
    /// An empty path keeps the entries in memory only.
    explicit PrefsStore(const std::filesystem::path& file);
    /// Tries once more to save what is still waiting.
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    /// The value stored under `key`, or `defaultValue` when there is none.
    int read(const std::string& key, int defaultValue) const;
    /// Stores `value` under `key`: in memory at once, on disk when this returns unless the disk
    /// refuses (then it waits for the next try).
    void write(const std::string& key, int value);
    bool contains(const std::string& key) const;
    void erase(const std::string& key);
    void eraseAll();
    /// Tries again to save changes the disk refused before; nothing to do otherwise.
    void flush();

    /// The file the entries are saved to; empty when they live in memory only.
    const std::filesystem::path& file() const { return file_; }
    /// False while the run's progress is not on disk: changes waiting after a refused write, a
    /// store file that could not be used at all, or (in the browser) storage that refuses the save
    /// folder. A store asked to live in memory counts as saved.
    bool progressSaved() const;

private:
    void openFile(const std::filesystem::path& file);
    /// Reads the entries of `file` without writing to it (nor to its folder), then runs in memory;
    /// `why` says why it cannot be written.
    void readWithoutSaving(const std::filesystem::path& file, const std::string& why);
    /// Logs why nothing is saved this run, then runs in memory.
    void keepInMemory(const std::string& why);
    /// Reads every entry of `db` into memory.
    void loadEntries(sqlite3* db);
    /// Puts every waiting change in the file in one transaction; false (changes kept) on refusal.
    bool save();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::map<std::string, int> entries_;
    std::map<std::string, std::optional<int>> unsaved_;  // key -> value, or nothing when erased
    bool unsavedEraseAll_ = false;                       // erase every row before the changes
    bool fellBack_ = false;                              // a store file was asked for and cannot be used
    bool refusalLogged_ = false;
};

}  // namespace sky
