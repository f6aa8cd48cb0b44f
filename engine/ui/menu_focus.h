#pragma once
// The way through the screens without a finger: a focus on one on-screen control of the front-most
// panel, moved by direction (arrow keys, a D-pad) to the nearest control that way and pressed as a
// tap presses it, drawn by the desktop as a frame around the control.
//
// A focused slider or scroll bar moves by a tenth of its range (a step of a stepped scroll bar) at
// each sideways move instead of passing the focus on; pressing it does nothing.
//
// A panel is a child of a root canvas (Canvas/PauseDialog, Canvas/HUD), or the canvas itself for
// the controls right on it; the front-most panel is the one drawn above the others among those
// with a control a tap would reach. Its controls are its interactable buttons, its sliders and
// scroll bars and its pointer areas with a click list, where a tap at their centre would reach
// them (one under a dialog does not). A focus that stops being one of them (hidden, covered, a
// panel in front) goes.
//
// With no focus yet the first move takes the first control in the panel's tree order, which is the
// first of a menu as the scene lists it.
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/ref.h"

namespace sky {

class KeyMap;

class MenuFocus {
public:
    /// The front-most panel with a control a tap would reach (`reach`), or nullptr.
    static SceneObject* frontPanel(Engine& engine, const KeyMap& reach);
    /// The panel of `object`: its ancestor (or itself) just below a root; the root for a control
    /// right under it.
    static SceneObject* panelOf(SceneObject& object);
    /// The focusable controls of the front-most panel, in tree order.
    static std::vector<SceneObject*> controls(Engine& engine, const KeyMap& reach);

    /// Moves the focus in `direction` (screen axes, up positive); returns the new focus, or the
    /// old one when no control lies that way.
    SceneObject* move(Vec2 direction, Engine& engine, const KeyMap& reach);
    /// The focused control while it is one of controls(); the focus goes when it is not.
    SceneObject* focused(Engine& engine, const KeyMap& reach);
    /// Taps the focused control; false when there is none.
    bool press(Engine& engine, const KeyMap& reach);
    void clear() { focus_.reset(); }

private:
    /// Moves a focused slider or scroll bar sideways (`sideways` < 0: down its range); false for
    /// another control or no sideways part.
    static bool slide(SceneObject& focus, float sideways);

    Ref<SceneObject> focus_;
};

}  // namespace sky
