#pragma once
// A decorative beam: its LineRenderer's far point grows once, over 1.25 s of game time, from the
// object's own depth out to about 70 units ahead, then stays. Points are in the object's own
// frame; the near point keeps its scene value. The growth is never replayed, not even when the
// object is hidden and shown again. The beam touches nothing.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class LineRenderer;
}

namespace skyrook {

class CameraFallowLeser : public sky::Component {
public:
    static constexpr float growthRate = 0.8f;  // share of the growth per second
    static constexpr float length = 70;

    sky::Ref<sky::LineRenderer> lr;  // found on this object at start
    float t = 0;                     // growth progress, 0..1 and on; never reset

    void onStart() override;
    void onFrame() override;

    static void describe(sky::Schema<CameraFallowLeser>& s);
};

}  // namespace skyrook
