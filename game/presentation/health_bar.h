#pragma once
// A health bar over a character's head, shown while it is hurt: whenever its health is below the
// maximum and its body is still to be seen. So a character the laser kills outright shows the bar
// draining to empty as it falls and fades with the body; one that lost part of its health (a car
// ran into it) shows the part it has left.
//
// The bar is two boxes under `bar`: a dark back and the `fill`, which spans `width` metres at full
// health and shrinks towards its left end. The fill falls towards the health at `drainPerSecond`
// (a share of the whole bar per second) and rises at once. The bar turns about the vertical to
// face the main camera; farther from it than `fullSizeWithin` metres it grows with the distance
// (about its object's origin, its bottom), so that it keeps its size on the screen. It takes the
// colour alpha of `body` (the character's fade) and its enabled state.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class Health;
class MeshRenderer;
}  // namespace sky

namespace skyrook {

class HealthBar : public sky::Component {
public:
    sky::Ref<sky::Health> health;
    sky::Ref<sky::SceneObject> bar;
    sky::Ref<sky::MeshRenderer> back;
    sky::Ref<sky::MeshRenderer> fill;
    sky::Ref<sky::MeshRenderer> body;  // one of the character's meshes: the bar fades with it
    float width = 0.9f;                // metres of the fill at full health
    float drainPerSecond = 1.2f;
    float fullSizeWithin = 10;  // metres from the camera
    sky::Color fullColor{0.25f, 0.9f, 0.3f, 1};
    sky::Color emptyColor{0.95f, 0.2f, 0.1f, 1};

    void onStart() override;
    void onLateFrame() override;

    /// 0..1: the share of the bar the fill shows now.
    float shownShare() const { return shown_; }

    static void describe(sky::Schema<HealthBar>& s);

private:
    /// Turns the bar to the main camera and sizes it for its distance.
    void faceCamera();
    void paint(float alpha);

    float shown_ = 1;
    sky::Color backColour_ = sky::Color::black();
};

}  // namespace skyrook
