/*
 * Turns a JSON table into key bindings and plays key events against the controls of whichever
 * scene is passed in. Loading goes from load, which reads and parses the file, to fromJson, which
 * checks every entry and gives up at the first fault. At run time keyDown and keyUp share the set
 * of held entries: a hold entry enters it when the UI accepts the press and leaves it when its key
 * goes up.
 */
#include "desktop/key_map.h"

#include <fstream>
#include <sstream>

#include "engine/input/input.h"

namespace sky::desktop {

// A single bad entry rejects the whole table, so a caller never gets a partly filled map. Unknown
// names are faults too, which catches misspellings.
std::optional<KeyMap> KeyMap::fromJson(const Json& json, std::string& error) {
    if (!json.is_object() || !json.contains("keys") || !json["keys"].is_array() || json.size() != 1) {
        error = "expected {\"keys\": [...]} and nothing else";
        return std::nullopt;
    }
    std::vector<KeyBinding> bindings;
    const Json& keys = json["keys"];
    for (size_t i = 0; i < keys.size(); ++i) {
        const Json& entry = keys[i];
        const std::string where = "keys[" + std::to_string(i) + "]";
        auto fail = [&](const std::string& what) {
            error = where + ": " + what;
            return std::nullopt;
        };
        if (!entry.is_object()) return fail("expected {\"key\": name, \"press\" or \"hold\": path, \"what\": note}");
        // This pass proves that every value is a string, so the get<std::string>() and value()
        // calls below cannot throw a type error.
        for (const auto& [name, value] : entry.items()) {
            if (name != "key" && name != "press" && name != "hold" && name != "what")
                return fail("\"" + name + "\" is not a key map entry's key (key, press, hold, what)");
            if (!value.is_string()) return fail("\"" + name + "\" must be a text");
        }
        KeyBinding b;
        // A missing "key" becomes an empty name and fails the same check as an empty canonical
        // name.
        b.key = entry.contains("key") ? Input::canonicalKey(entry["key"].get<std::string>()) : "";
        if (b.key.empty()) return fail("\"key\" must name a key (a letter, a digit, Space, Escape, Up, F1, ...)");
        // The two flags are equal when both names are present or both are missing, and either case
        // is a fault.
        if (entry.contains("press") == entry.contains("hold")) return fail("needs exactly one of \"press\" and \"hold\"");
        b.hold = entry.contains("hold");
        b.object = entry[b.hold ? "hold" : "press"].get<std::string>();
        if (b.object.empty()) return fail("the control's path is empty");
        b.what = entry.value("what", "");
        bindings.push_back(std::move(b));
    }
    return KeyMap(std::move(bindings));
}

std::optional<KeyMap> KeyMap::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    Json json;
    try {
        // The last two arguments let the parser throw on bad syntax, which the catch turns into
        // `error`, and let the file contain comments.
        json = Json::parse(in, nullptr, true, true);
    } catch (const Json::exception& e) {  // syntax errors and numbers too large for a double
        error = file.string() + ": " + e.what();
        return std::nullopt;
    }
    auto map = fromJson(json, error);
    if (!map) error = file.string() + ": " + error;
    return map;
}

int KeyMap::keyDown(const std::string& key, Scene& scene, UiSystem& ui) {
    int pressed = 0;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const KeyBinding& b = bindings_[i];
        // Skipping held entries keeps a repeated key-down from pressing the control twice; click
        // entries are never held, so each call clicks them again.
        if (b.key != key || held_.contains(i)) continue;
        SceneObject* control = scene.find(b.object);
        if (control == nullptr || !control->shownInTree()) continue;
        if (!(b.hold ? ui.press(*control) : ui.click(*control))) continue;
        if (b.hold) held_.insert(i);
        ++pressed;
    }
    return pressed;
}

int KeyMap::keyUp(const std::string& key, Scene& scene, UiSystem& ui) {
    int released = 0;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        // The erase both tests and clears the held mark. It comes before the lookup, so the key
        // works again even when the control has gone.
        if (bindings_[i].key != key || held_.erase(i) == 0) continue;
        // A control that went away while held cannot be released over itself; its pointer is the
        // UI system's to end with the scene.
        SceneObject* control = scene.find(bindings_[i].object);
        if (control != nullptr && ui.release(*control)) ++released;
    }
    return released;
}

}  // namespace sky::desktop
