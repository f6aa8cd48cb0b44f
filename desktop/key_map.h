#pragma once
// Keys that work on-screen controls: each entry names a key and the path of a control in the
// running scene. A "press" entry clicks the control when the key goes down; a "hold" entry presses
// it while the key is held (a fly-up button). Entries whose control is not in the current scene,
// or is hidden, do nothing, so one table serves every scene.
//
// The table is data, content/config/keymap.json:
//   {"keys": [{"key": "P", "press": "HUD/PauseButton", "what": "pause"},
//             {"key": "Q", "hold": "HUD/FlyUpButton", "what": "fly up"}]}
// "key" is an input key name (engine/input/input.h), "what" an optional note for people.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/schema.h"
#include "engine/ui/ui_system.h"

namespace sky::desktop {

struct KeyBinding {
    std::string key;     // canonical key name
    std::string object;  // scene path of the control
    bool hold = false;   // pressed while the key is held, instead of clicked on its press
    std::string what;
};

class KeyMap {
public:
    KeyMap() = default;
    explicit KeyMap(std::vector<KeyBinding> bindings) : bindings_(std::move(bindings)) {}

    /// Reads the table; on a fault returns nothing with `error` = "<file>: <where>: <what>".
    static std::optional<KeyMap> load(const std::filesystem::path& file, std::string& error);
    /// Reads the table from parsed JSON; on a fault `error` = "<where>: <what>".
    static std::optional<KeyMap> fromJson(const Json& json, std::string& error);

    const std::vector<KeyBinding>& bindings() const { return bindings_; }

    /// `key` went down: clicks or presses its controls that `scene` has shown. Returns how many.
    int keyDown(const std::string& key, Scene& scene, UiSystem& ui);
    /// `key` went up: releases the controls that its hold entries pressed. Returns how many.
    int keyUp(const std::string& key, Scene& scene, UiSystem& ui);

private:
    std::vector<KeyBinding> bindings_;
    std::set<size_t> held_;  // entries whose control this map pressed and has not released
};

}  // namespace sky::desktop
