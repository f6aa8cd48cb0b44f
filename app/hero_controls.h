#pragma once
// The hero's controls as the automatic player works them, the way a player's thumbs do: the look
// axes the gameplay camera turns with, the movement axes the hero controller walks (or flies) with,
// and the HUD's buttons, pressed and let go through the UI's real pointer routing. A held button
// stays down until it is let go; a press on a hidden button does nothing and is not counted as
// held. Axes are registered when missing, as the on-screen stick does.
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace sky {
class Engine;
class SceneObject;
}

namespace skyrook {

class HeroControls {
public:
    explicit HeroControls(sky::Engine& engine) : engine_(engine) {}

    /// Takes the axis names of the level's camera and hero controller; false outside a level.
    bool find();

    /// Turns the view so that the camera's forward comes round to the line from `from` to `to`.
    /// Returns how far off it still is, in degrees: yaw (x; positive: the target is to the right)
    /// and pitch (y).
    sky::Vec2 lookAlong(sky::Vec3 from, sky::Vec3 to);
    /// The movement stick: x to the right, y ahead of the view, each -1..1.
    void move(float x, float y);
    /// Holds `button` down or lets it go; false when the button cannot be pressed now.
    bool hold(sky::SceneObject* button, bool down);
    bool held(const sky::SceneObject* button) const;
    /// A tap (down and up in one frame).
    bool click(sky::SceneObject* button);
    /// Every axis back to 0, every held button let go.
    void letGo();

private:
    static void setAxis(const std::string& name, float value);

    sky::Engine& engine_;
    std::string lookX_, lookY_, moveX_, moveY_;
    std::vector<sky::Ref<sky::SceneObject>> held_;
};

}  // namespace skyrook
