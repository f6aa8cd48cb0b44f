#pragma once
// How the laser looks beyond its own line, on the beam object, after the beam has been drawn for
// the frame:
//   - `layers`, lines along the beam (a wide glow around it, a hot core inside it): each takes the
//     beam's two ends every frame and keeps its own colours; its widths, set in the scene, flicker
//     a little;
//   - `muzzleFlare`, a glow at the beam's start, and `strikeFlare`, one just before where it
//     strikes (none when the beam runs out into the distance): each a round soft blob, a short
//     line held across the main camera's view;
//   - `spark`, a small ball of light that flickers where the beam strikes;
//   - while `laser` rests on a car it shoves, sparks fly off the contact (the scene's
//     ImpactEffects), a spray every `sparkEvery` seconds.
// Any of them may be left out.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class LineRenderer;
}

namespace skyrook {

class Laser;

class LaserLook : public sky::Component {
public:
    sky::Ref<sky::LineRenderer> beam;
    std::vector<sky::Ref<sky::LineRenderer>> layers;
    sky::Ref<sky::LineRenderer> muzzleFlare;
    sky::Ref<sky::LineRenderer> strikeFlare;
    sky::Ref<sky::SceneObject> spark;  // put at the struck end
    float sparkSize = 1.2f;            // metres
    sky::Ref<Laser> laser;
    float sparkEvery = 0.12f;          // seconds
    sky::Color contactColor{1, 0.8f, 0.35f, 1};
    /// Beyond this length the beam struck nothing (it runs out into the distance).
    float strikeReach = 4000;

    void onStart() override;
    void onLateFrame() override;

    static void describe(sky::Schema<LaserLook>& s);

private:
    struct Widths {
        float start, end;
    };
    /// 0.75..1.15, changing quickly: the beam's light is never quite still.
    float flicker(float phase) const;
    /// A round flare of `width` at `at`.
    void placeFlare(sky::LineRenderer& flare, sky::Vec3 at, float width);

    float clock_ = 0;
    float sinceSpray_ = 0;
    std::vector<Widths> layerWidths_;  // each layer's widths from the scene
    float muzzleWidth_ = 0, strikeWidth_ = 0;  // the flares' widths from the scene
};

}  // namespace skyrook
