#pragma once
// What a gamepad does in the game, read from content/config/gamepad.json:
//   {"buttons": [{"button": "a", "press": "Canvas/HUD/Player_UI/FlyingButton", "what": "flight"},
//                {"button": "leftshoulder", "hold": "Canvas/HUD/Player_UI/FlyingControls/UpButton"},
//                {"button": "b", "key": "Escape", "what": "back"}],
//    "lookArea": "Canvas/HUD/LookArea", "lookSpeed": 900, "walkTravel": 100, "deadZone": 0.2}
// Buttons are named as the game-controller database names them: a b x y back guide start
// leftstick rightstick leftshoulder rightshoulder dpup dpdown dpleft dpright misc1 paddle1..4
// touchpad, and the triggers lefttrigger and righttrigger, which count as held past half-way. A
// "press" or "hold" entry works that on-screen control as the key map's entries do (the first
// entry of the button that a tap would reach); a "key" entry is that key of the keyboard, through
// the key map (Escape: the back key).
//
// The sticks are not in the table: the left one walks with the key map's stick, `walkTravel`
// screen pixels of knob travel at full tilt (the on-screen stick's range), and where that stick
// cannot be reached (in a vehicle) it steers while the triggers throttle and brake; the right one
// drags on `lookArea` at up to `lookSpeed` canvas units a second. Stick movement within
// `deadZone` (a share of full tilt) counts as none.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/core/schema.h"
#include "engine/ui/key_map.h"

namespace sky::desktop {

struct GamepadMap {
    /// The press and hold entries, by button name.
    KeyMap controls;
    /// The key entries: button name -> key name.
    std::map<std::string, std::string> keys;
    std::string lookArea;
    float lookSpeed = 900;
    float walkTravel = 100;
    float deadZone = 0.2f;

    /// True for the name of a button or trigger.
    static bool isButtonName(const std::string& name);
    /// Reads the table; on a fault returns nothing with `error` = "<file>: <where>: <what>".
    static std::optional<GamepadMap> load(const std::filesystem::path& file, std::string& error);
    /// Reads the table from parsed JSON; on a fault `error` = "<where>: <what>".
    static std::optional<GamepadMap> fromJson(const Json& json, std::string& error);
};

}  // namespace sky::desktop
