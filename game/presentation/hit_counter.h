#pragma once
// The HUD's count of the cars the finish points have taken in, as "1 / 3", for the levels that
// need more than one car; in the others the counter stays hidden. Each counted car pulses it
// (the finish point calls Pulse() with its chime): the panel jumps to `pulseScale` and the count
// flashes in `flashColor`, both easing back over `pulseSeconds`.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class Text;
}

namespace skyrook {

class HitCounter : public sky::Component {
public:
    sky::Ref<sky::SceneObject> counter;  // the counter's panel, shown only where it counts
    sky::Ref<sky::Text> counterText;
    float pulseSeconds = 0.5f;
    float pulseScale = 1.3f;
    sky::Color flashColor{1, 0.9f, 0.3f, 1};

    void onStart() override;
    void onFrame() override;
    /// A car has just counted: the pulse starts on this frame's picture.
    void Pulse();

    /// 0..1: how much of the pulse is left (1 on the frame of the count).
    float pulsing() const { return pulseSeconds > 0 ? pulse_ / pulseSeconds : 0; }

    static void describe(sky::Schema<HitCounter>& s);

private:
    void showPulse(float share);

    float pulse_ = 0;  // seconds left
    sky::Vec3 scale_{1, 1, 1};
    sky::Color colour_ = sky::Color::white();
};

}  // namespace skyrook
