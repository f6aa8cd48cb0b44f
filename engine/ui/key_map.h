#pragma once
// Keys that work on-screen controls, the way a finger would: each entry names a key and the path
// of a control in the running scene. A "press" entry taps the control when the key goes down; a
// "hold" entry keeps a pointer down on it while the key is held (a fly-up button). Every press goes
// through the UI's pointer routing at the control's centre, so a key reaches only a control that a
// tap there would reach: a panel or an overlay in front takes it, and a hidden control or one that
// is not in the scene is passed over. One key press presses one control: the first entry of the
// key, in table order, that a tap would reach.
//
// The key that pressed a control releases that control when it goes up, wherever the control went
// meanwhile (hidden under the held key, it still hears that release: ui_system.h).
//
// The movement keys (W A S D and the arrows) walk with the on-screen stick named by "stick": its
// knob is pressed and dragged towards the keys' direction, exactly as a thumb would (so every turn
// is a drag of the stick, with all that a drag does), and let go with the last key or when the
// stick is hidden (the keys still held take it again once it is back). Where the stick cannot be
// reached (another scene, a vehicle, or none named) they set the virtual axes "Horizontal" and
// "Vertical" directly, when those exist, and set them back to 0 with the last key.
//
// Another source may walk with the same stick (a gamepad's thumbstick, setStick()): while no
// movement key is down, its knob offset drags the knob and, where the stick cannot be reached (in
// a vehicle), its axes values go onto "Horizontal" and "Vertical".
//
// The table is data, content/config/keymap.json:
//   {"keys": [{"key": "P", "press": "HUD/PauseButton", "what": "pause"},
//             {"key": "Q", "hold": "HUD/FlyUpButton", "what": "fly up"}],
//    "stick": "Canvas/HUD/Joystick/Knob",
//    "pause": "Canvas/HUD/PauseButton"}
// "key" is an input key name (engine/input/input.h), "what" an optional note for people, "stick"
// optional, and so is "pause": the control that pauses a running game, which the desktop taps
// when its window loses focus (pause()).
//
// The same table serves sources the engine's Input does not hear, such as a gamepad's buttons
// (controlDown/controlUp): their entries are matched by the name as it is, and only the controls
// are worked.
//
// Every screen works without a finger through a focus frame (menu_focus.h): while the front-most
// panel is not the stick's own (a dialog, a result screen, a menu), the arrow keys move the focus
// through its controls instead of walking, and Return presses the focused control (with no focus,
// Return works its table entries as before). Escape is the back key: it works the first of its
// entries that a tap would reach (a dialog's no, a panel's back) and only when none took it does
// Input hear it as the back key, so that one press goes back once.
//
// While the platform has the screen (Engine::screenTaken: a full-screen ad), no key reaches the
// game: Return and Escape are the ad's close button (setCloseCover), the others do nothing.
//
// Nothing here knows the window: the desktop feeds it the keyboard, a headless run its script.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/schema.h"
#include "engine/ui/menu_focus.h"

namespace sky {

class UiSystem;

struct KeyBinding {
    std::string key;     // canonical key name
    std::string object;  // scene path of the control
    bool hold = false;   // pressed while the key is held, instead of tapped on its press
    std::string what;
};

class KeyMap {
public:
    /// True when something drawn over the scene's UI (the ad overlay) would take a press at
    /// `screen` (pixels from the bottom-left).
    using Cover = std::function<bool(Vec2 screen)>;

    KeyMap() = default;
    explicit KeyMap(std::vector<KeyBinding> bindings, std::string stick = "", std::string pause = "")
        : bindings_(std::move(bindings)), stick_(std::move(stick)), pause_(std::move(pause)) {}

    /// Reads the table; on a fault returns nothing with `error` = "<file>: <where>: <what>".
    static std::optional<KeyMap> load(const std::filesystem::path& file, std::string& error);
    /// Reads the table from parsed JSON; on a fault `error` = "<where>: <what>".
    static std::optional<KeyMap> fromJson(const Json& json, std::string& error);

    const std::vector<KeyBinding>& bindings() const { return bindings_; }
    const std::string& stick() const { return stick_; }
    const std::string& pauseControl() const { return pause_; }
    void setCover(Cover cover) { cover_ = std::move(cover); }
    /// Closes what has taken the screen (a full-screen ad), as its close button would; false when
    /// it cannot be closed yet.
    using CloseCover = std::function<bool()>;
    void setCloseCover(CloseCover close) { closeCover_ = std::move(close); }

    /// `key` went down: the engine's Input hears it, and the first control of the key that a tap
    /// would reach is tapped or pressed. A key already down changes nothing. Returns the control
    /// pressed, or nullptr.
    SceneObject* keyDown(const std::string& key, Engine& engine);
    /// `key` went up: Input hears it, and the control it pressed is released.
    void keyUp(const std::string& key, Engine& engine);
    /// As keyDown and keyUp for a name Input does not hear (a gamepad button): only the controls
    /// of the entries with that name are worked.
    SceneObject* controlDown(const std::string& name, Engine& engine);
    void controlUp(const std::string& name, Engine& engine);
    /// Every key still down goes up (the window lost the keyboard).
    void releaseAll(Engine& engine);
    /// Before each frame: the movement keys (else the other source's stick) onto the stick or the
    /// axes.
    void beforeFrame(Engine& engine);

    /// The other source's walking, kept until changed: `knobOffset` in canvas units from the
    /// knob's rest (nothing lets the knob go) and `axes` for "Horizontal" and "Vertical" where
    /// the stick cannot be reached (nothing leaves them to others).
    void setStick(std::optional<Vec2> knobOffset, std::optional<Vec2> axes);
    /// Taps the "pause" control when a tap would reach it (a running game); returns it, or nullptr.
    SceneObject* pause(Engine& engine);
    /// The control at `path` if a tap at its centre would reach it, else nullptr.
    SceneObject* reachable(const std::string& path, Engine& engine) const;
    /// `control` if a tap at its centre would reach it, else nullptr.
    SceneObject* reachable(SceneObject* control, UiSystem& ui) const;

    /// Keys down now, by name.
    const std::set<std::string>& keysDown() const { return down_; }

    /// The focus frame's control, while it is one of the front-most panel's; nullptr for none.
    SceneObject* focused(Engine& engine) { return focus_.focused(engine, *this); }
    /// Moves the focus frame (screen axes, up positive); returns the focused control.
    SceneObject* moveFocus(Vec2 direction, Engine& engine) { return focus_.move(direction, engine, *this); }
    /// Taps the focused control; false when there is none.
    bool pressFocus(Engine& engine) { return focus_.press(engine, *this); }
    void clearFocus() { focus_.clear(); }
    /// While the platform has the screen, asks it to close (setCloseCover); true when it closed.
    bool closeCover(Engine& engine);
    /// The arrow keys move the focus frame now: the front-most panel is not the stick's.
    bool focusing(Engine& engine) const;

private:
    struct Hold {
        std::string key;
        int pointer;
    };
    SceneObject* pressControls(const std::string& name, Engine& engine);
    void releaseControls(const std::string& name, Engine& engine);
    /// The direction of the movement keys down, each axis in -1..1; nothing when none is down.
    std::optional<Vec2> movement() const;
    void walkWithStick(Engine& engine, UiSystem* ui, std::optional<Vec2> knobOffset);

    std::vector<KeyBinding> bindings_;
    std::string stick_;
    std::string pause_;
    Cover cover_;
    CloseCover closeCover_;
    MenuFocus focus_;
    std::set<std::string> down_;
    std::set<std::string> heardByInput_;  // keys down that Input heard go down
    std::set<std::string> focusKeys_;     // arrow keys down that moved the focus, not walking
    std::set<std::string> controlsDown_;  // names of controlDown() still down
    std::vector<Hold> holds_;  // controls pressed by held keys, by the pointer that holds each
    int stickPointer_ = -1;    // the pointer on the stick's knob, while the movement keys walk
    Vec2 stickOffset_{0, 0};
    bool axesSet_ = false;  // the axes hold a value of ours that must go back to 0
    std::optional<Vec2> otherKnob_, otherAxes_;
};

}  // namespace sky
