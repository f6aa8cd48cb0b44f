/*
 * Reads the gamepad table from JSON into a GamepadMap, checking it strictly. fromJson takes the
 * top-level settings first, then the button entries in order, and stops at the first fault with
 * `error` set and no map returned. Key entries land in `keys`, press and hold entries in
 * `controls`, both looked up by the button name that Gamepads passes in. load wraps this for a
 * file.
 */
#include "desktop/gamepad_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/input/input.h"
#include "engine/scene/json_file.h"

namespace sky::desktop {
namespace {

// These must match, letter for letter, the names SDL gives for buttons and the two trigger names
// Gamepads::handle uses, or a table entry would not be found on a press.
constexpr std::array kButtonNames = {
    "a",           "b",      "x",      "y",       "back",    "guide",      "start",       "leftstick",
    "rightstick",  "leftshoulder",     "rightshoulder",      "dpup",       "dpdown",      "dpleft",
    "dpright",     "misc1",  "paddle1", "paddle2", "paddle3", "paddle4",   "touchpad",    "lefttrigger",
    "righttrigger",
};

// Ties a JSON key to the GamepadMap member it sets and its allowed range, so a new numeric setting
// needs just a new row in kNumbers.
struct Number {
    const char* name;
    float GamepadMap::*field;
    float least, most;
};
// deadZone is kept below 1 because Gamepads::stick divides by 1 - deadZone.
constexpr Number kNumbers[] = {
    {"lookSpeed", &GamepadMap::lookSpeed, 0, 100000},
    {"walkTravel", &GamepadMap::walkTravel, 1, 100000},
    {"deadZone", &GamepadMap::deadZone, 0, 0.9f},
};

}  // namespace

bool GamepadMap::isButtonName(const std::string& name) {
    return std::find(kButtonNames.begin(), kButtonNames.end(), name) != kButtonNames.end();
}

std::optional<GamepadMap> GamepadMap::fromJson(const Json& json, std::string& error) {
    // The tests run left to right: the const lookup of "buttons" is valid only once the key is
    // known to exist.
    if (!json.is_object() || !json.contains("buttons") || !json["buttons"].is_array()) {
        error = "expected {\"buttons\": [...], \"lookArea\": path, \"lookSpeed\", \"walkTravel\", \"deadZone\": numbers}";
        return std::nullopt;
    }
    // Starts from the member defaults, so a setting the table leaves out keeps its default.
    GamepadMap map;
    for (const auto& [name, value] : json.items()) {
        if (name == "buttons") continue;
        if (name == "lookArea") {
            if (!value.is_string() || value.get<std::string>().empty()) {
                error = "lookArea: expected the path of the look area";
                return std::nullopt;
            }
            map.lookArea = value.get<std::string>();
            continue;
        }
        const Number* number = std::find_if(std::begin(kNumbers), std::end(kNumbers),
                                            [&key = name](const Number& n) { return key == n.name; });
        if (number == std::end(kNumbers)) {
            error = "\"" + name + "\" is not a gamepad table's key (buttons, lookArea, lookSpeed, walkTravel, deadZone)";
            return std::nullopt;
        }
        // A value that is not a number becomes NAN, which fails both comparisons below. Turning
        // the test round to v < least || v > most would let it through.
        const double v = value.is_number() ? value.get<double>() : NAN;
        if (!(v >= number->least && v <= number->most)) {
            error = name + ": expected a number from " + std::to_string(number->least) + " to " +
                    std::to_string(number->most);
            return std::nullopt;
        }
        map.*(number->field) = static_cast<float>(v);
    }
    std::vector<KeyBinding> bindings;
    const Json& buttons = json["buttons"];
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Json& entry = buttons[i];
        // Returns nullopt itself, so each check can report and leave in one statement; the third
        // entry's faults begin with "buttons[2]: ".
        auto fail = [&](const std::string& what) {
            error = "buttons[" + std::to_string(i) + "]: " + what;
            return std::nullopt;
        };
        if (!entry.is_object()) return fail("expected {\"button\": name, \"press\", \"hold\" or \"key\": ..., \"what\": note}");
        for (const auto& [name, value] : entry.items()) {
            if (name != "button" && name != "press" && name != "hold" && name != "key" && name != "what")
                return fail("\"" + name + "\" is not a gamepad entry's key (button, press, hold, key, what)");
            // With every value known to be a string, the conversions below cannot throw on a wrong
            // type.
            if (!value.is_string()) return fail("\"" + name + "\" must be a text");
        }
        // A missing "button" reads as empty, which isButtonName refuses, so absent and unknown
        // names share one message.
        const std::string button = entry.value("button", "");
        if (!isButtonName(button)) return fail("\"button\" must name a gamepad button (a, b, x, y, start, dpup, ...)");
        const int kinds = static_cast<int>(entry.contains("press")) + static_cast<int>(entry.contains("hold")) +
                          static_cast<int>(entry.contains("key"));
        if (kinds != 1) return fail("needs exactly one of \"press\", \"hold\" and \"key\"");
        if (entry.contains("key")) {
            const std::string key = Input::canonicalKey(entry["key"].get<std::string>());
            if (key.empty()) return fail("\"key\" must name a key (a letter, a digit, Space, Escape, ...)");
            // A button stands for one key at most, while press and hold entries may repeat for a
            // button and keep their table order.
            if (map.keys.contains(button)) return fail("\"" + button + "\" already stands for a key");
            map.keys[button] = key;
            continue;
        }
        KeyBinding b;
        // The binding's key field holds a button name here, not a keyboard key.
        b.key = button;
        b.hold = entry.contains("hold");
        // Exactly one of the two is present at this point, since kinds is 1 and "key" has been
        // dealt with, so the lookup cannot miss.
        b.object = entry[b.hold ? "hold" : "press"].get<std::string>();
        if (b.object.empty()) return fail("the control's path is empty");
        b.what = entry.value("what", "");
        bindings.push_back(std::move(b));
    }
    map.controls = KeyMap(std::move(bindings));
    return map;
}

std::optional<GamepadMap> GamepadMap::load(const std::filesystem::path& file, std::string& error) {
    return readJsonTable(file.string(), error, &GamepadMap::fromJson);
}

}  // namespace sky::desktop
