#pragma once
// The reticle tells the truth about the laser: every frame it casts the beam's own line (from the
// beam object along its forward, shown or not) and
//   - turns `ring` to `lockedColor` and grows it by `lockedScale` while the first thing on that
//     line is something the beam moves (a character it fells, a car it shoves, a dish it takes
//     over), and back to `idleColor` otherwise;
//   - puts `dot` where the line strikes on the screen (the beam rides beside the camera, so near
//     things are struck off the view's centre), or at the ring's middle when it strikes nothing.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class Image;
}

namespace skyrook {

class LaserReticle : public sky::Component {
public:
    sky::Ref<sky::SceneObject> beam;  // the laser beam object
    sky::Ref<sky::Image> ring;
    sky::Ref<sky::SceneObject> dot;   // a child of the ring's object
    sky::Color idleColor{1, 1, 1, 0.55f};
    sky::Color lockedColor{0.3f, 1, 0.35f, 0.95f};
    float lockedScale = 1.4f;

    void onStart() override;
    void onLateFrame() override;

    /// What the beam would move now; nullptr when its line meets nothing it moves.
    const sky::SceneObject* lockedOn() const { return locked_.tryGet(); }

    static void describe(sky::Schema<LaserReticle>& s);

private:
    sky::Ref<sky::SceneObject> locked_;
    sky::Vec3 ringScale_{1, 1, 1};
};

}  // namespace skyrook
