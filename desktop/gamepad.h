#pragma once
// Gamepads through SDL's game-controller support, plugged in and out at any time, played as the
// table of gamepad_map.h says: buttons work on-screen controls or stand for keys, the left stick
// walks with the key map's stick (or steers, with the triggers as throttle and brake, where that
// stick cannot be reached), the right stick drags on the look area, and the D-pad and A go through
// the controls on screen with the key map's focus frame (engine/ui/menu_focus.h). Every control a
// pad works it works as a finger would, so a dialog or an ad in front takes it; under a
// full-screen ad A and B are its close button.
//
// Several pads play together; a pad unplugged lets go of everything it held.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "desktop/gamepad_map.h"
#include "engine/core/engine.h"

union SDL_Event;
struct _SDL_GameController;

namespace sky::desktop {

class Gamepads {
public:
    /// `keys` is the key map the pads' key entries and the left stick go through; it outlives this.
    Gamepads(Engine& engine, KeyMap& keys, GamepadMap map);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    /// Feeds one event; events that are not a game controller's are passed over.
    void handle(const SDL_Event& event);
    /// Before each engine frame, which runs for `realSeconds`: the sticks onto the walking stick,
    /// the drive axes and the look area.
    void beforeFrame(float realSeconds);
    /// Everything held goes up (the window lost focus).
    void releaseAll();
    /// The control of the focus frame the D-pad moves, while it is reachable; nullptr for none.
    SceneObject* focused() { return keys_.focused(engine_); }
    /// Pads plugged in now.
    int connected() const { return static_cast<int>(pads_.size()); }

private:
    struct Pad {
        _SDL_GameController* controller;
        std::set<std::string> down;  // buttons and triggers held, by name
    };
    void added(int deviceIndex);
    void removed(int instanceId);
    void buttonDown(Pad& pad, const std::string& name);
    void buttonUp(Pad& pad, const std::string& name);
    /// A stick of all pads, the one tilted most, dead zone taken out; up positive.
    Vec2 stick(int xAxis, int yAxis) const;
    /// A trigger of all pads, 0..1, the one pulled most.
    float trigger(int axis) const;
    void look(Vec2 tilt, float realSeconds);

    Engine& engine_;
    KeyMap& keys_;
    GamepadMap map_;
    std::map<int, Pad> pads_;  // by SDL joystick instance id
    std::set<std::string> focusPresses_;  // buttons whose press went to the focused button
    int lookPointer_ = -1;
    Vec2 lookOffset_{0, 0};
};

}  // namespace sky::desktop
