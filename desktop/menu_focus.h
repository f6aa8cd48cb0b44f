#pragma once
// The gamepad's way through menus: a focus on one on-screen button, moved with the D-pad to the
// nearest button in that direction and pressed with A, drawn as a frame around the button
// (ui_renderer.h). Only buttons a tap would reach take the focus (one under a dialog does not);
// a focused button that stops being reachable (hidden, covered) loses the focus.
//
// With no focus yet the first move takes the reachable button first in the UI's tree order,
// which is the first of a menu as the scene lists it.
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/ui/key_map.h"

namespace sky::desktop {

class MenuFocus {
public:
    /// Moves the focus in `direction` (screen axes, up positive); returns the new focus, or the
    /// old one when no button lies that way. `reach` says what a tap would reach.
    SceneObject* move(Vec2 direction, Engine& engine, const KeyMap& reach);
    /// The focused button while a tap would reach it; the focus goes when it would not.
    SceneObject* focused(Engine& engine, const KeyMap& reach);
    /// Taps the focused button; false when there is none.
    bool press(Engine& engine, const KeyMap& reach);
    void clear() { focus_.reset(); }

private:
    Ref<SceneObject> focus_;
};

}  // namespace sky::desktop
