#pragma once
// How the laser looks beyond its own line, on the beam object, after the beam has been drawn for
// the frame:
//   - `layers`, lines along the beam (a wide glow around it, a hot core inside it): each takes the
//     beam's two ends every frame and keeps its own colours; its widths, set in the scene, flicker
//     a little;
//   - `muzzleFlare`, a glow at the beam's start, and `strikeFlare`, one just before where it
//     strikes (none when the beam runs out into the distance): each a round soft blob, a short
//     line held across the main camera's view;
//   - `spark`, a small ball of light that flickers where the beam strikes.
// Any of them may be left out.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class LineRenderer;
}

namespace skyrook {

class LaserLook : public sky::Component {
public:
    sky::Ref<sky::LineRenderer> beam;
    std::vector<sky::Ref<sky::LineRenderer>> layers;
    sky::Ref<sky::LineRenderer> muzzleFlare;
    sky::Ref<sky::LineRenderer> strikeFlare;
    sky::Ref<sky::SceneObject> spark;  // put at the struck end
    float sparkSize = 1.2f;            // metres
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
    std::vector<Widths> layerWidths_;  // each layer's widths from the scene
    float muzzleWidth_ = 0, strikeWidth_ = 0;  // the flares' widths from the scene
};

}  // namespace skyrook
