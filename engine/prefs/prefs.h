#pragma once
// The key-value store as the game sees it: int32 entries by key, reached through static calls.
//
// The app installs one `Prefs` module in the engine (`engine.addModule<Prefs>(dataDir / "prefs.db")`);
// the static calls use the current engine's module. With none installed they write an error line,
// save nothing and read the default. How the entries are kept on disk is PrefsStore's contract.
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"

namespace sky {

class Prefs : public Module {
public:
    /// Opens the store file `file`, creating its folder when missing; an empty path keeps the
    /// entries in memory for this run.
    explicit Prefs(const std::filesystem::path& file = {});

    PrefsStore& store() { return store_; }

    /// The value under `key`, or 0 when there is none.
    static int getInt(const std::string& key);
    static int getInt(const std::string& key, int defaultValue);
    /// Stores `value`; on disk when this returns.
    static void setInt(const std::string& key, int value);
    /// Adds `delta` to the value under `key` (absent counts as 0), saturating at the int32 limits;
    /// returns the value stored.
    static int addInt(const std::string& key, int delta);
    static bool hasKey(const std::string& key);
    static void deleteKey(const std::string& key);
    static void deleteAll();
    /// Tries again to save changes the disk refused before; every other write is on disk already.
    static void flush();
    /// False while the run's progress is not on disk (see PrefsStore::progressSaved); true with no
    /// store installed, which has logged its own lines.
    static bool progressSaved();

private:
    /// The installed store, or nullptr after logging that `call` (on `key`, if any) found none.
    static PrefsStore* installed(const char* call, const std::string* key);

    PrefsStore store_;
};

}  // namespace sky
