/*
 * Static key-value calls that forward to the PrefsStore inside the current engine's Prefs module.
 * Each call looks the store up afresh through installed, which logs the failed call and returns
 * null when there is none; callers then fall back to a default or do nothing.
 */
#include "engine/prefs/prefs.h"

#include "engine/core/log.h"
#include "engine/math/math.h"

namespace sky {

Prefs::Prefs(const std::filesystem::path& file) : store_(file) {}

PrefsStore* Prefs::installed(const char* call, const std::string* key) {
    // Engine::exists comes first so that current() is asked for only when there is an engine.
    Prefs* prefs = Engine::exists() ? Engine::current().module<Prefs>() : nullptr;
    if (prefs != nullptr) return &prefs->store_;
    // `key` is null for calls on the whole store, which are logged with empty parentheses.
    const std::string argument = key ? "\"" + *key + "\"" : "";
    Log::error(std::string("Prefs.") + call + "(" + argument +
               "): no key-value store is installed in the engine; nothing is read or saved");
    return nullptr;
}

int Prefs::getInt(const std::string& key) { return getInt(key, 0); }

int Prefs::getInt(const std::string& key, int defaultValue) {
    PrefsStore* store = installed("getInt", &key);
    return store ? store->read(key, defaultValue) : defaultValue;
}

void Prefs::setInt(const std::string& key, int value) {
    if (PrefsStore* store = installed("setInt", &key)) store->write(key, value);
}

int Prefs::addInt(const std::string& key, int delta) {
    PrefsStore* store = installed("addInt", &key);
    // Without a store the result is 0, not `delta`, because nothing was stored.
    if (store == nullptr) return 0;
    const int sum = saturatingAdd(store->read(key, 0), delta);
    store->write(key, sum);
    return sum;
}

bool Prefs::hasKey(const std::string& key) {
    PrefsStore* store = installed("hasKey", &key);
    return store && store->contains(key);
}

void Prefs::deleteKey(const std::string& key) {
    if (PrefsStore* store = installed("deleteKey", &key)) store->erase(key);
}

void Prefs::deleteAll() {
    if (PrefsStore* store = installed("deleteAll", nullptr)) store->eraseAll();
}

void Prefs::flush() {
    if (PrefsStore* store = installed("flush", nullptr)) store->flush();
}

bool Prefs::progressSaved() {
    // Looks the module up directly instead of through installed, so asking repeatedly adds no
    // error lines.
    Prefs* prefs = Engine::exists() ? Engine::current().module<Prefs>() : nullptr;
    return prefs == nullptr || prefs->store_.progressSaved();
}

}  // namespace sky
