#pragma once
// What the second and third powers look like (they change nothing else): when the hero's
// controller turns "magic2" on, a shock ring spreads over the ground from his feet as his fists
// come down; when it turns "magic3" on, a burst of light swells in front of his chest. Each grows
// and fades over its own time, then hides. With the scene's ImpactEffects, the fists' landing
// also throws up debris round his feet and shakes the view hard, and the blast throws pieces of
// light out ahead and jolts the view.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class Animator;
class MeshRenderer;
}  // namespace sky

namespace skyrook {

class PowerEffects : public sky::Component {
public:
    sky::Ref<sky::Animator> animator;
    sky::Ref<sky::MeshRenderer> shockRing;  // a flat disc, hidden until a strike
    sky::Ref<sky::MeshRenderer> burst;      // a ball of light, hidden until a blast
    float ringDelay = 0.45f;    // seconds from the strike to the fists' landing
    float ringSeconds = 0.8f;
    float ringRadius = 9;       // metres at its widest
    float burstSeconds = 0.6f;
    float burstRadius = 2.5f;
    sky::Color strikeColor{0.6f, 0.85f, 1, 1};
    sky::Color blastColor{1, 0.95f, 0.6f, 1};

    void onStart() override;
    void onLateFrame() override;

    static void describe(sky::Schema<PowerEffects>& s);

private:
    /// Grows and fades `effect` by the share `t` (0..1) of its time; hidden outside it.
    static void play(sky::MeshRenderer& effect, float t, float radius, float flatness, float baseAlpha);

    bool strike_ = false, blast_ = false;
    float strikeFor_ = -1, blastFor_ = -1;  // seconds since the power began; below 0 when idle
    float ringAlpha_ = 1, burstAlpha_ = 1;
};

}  // namespace skyrook
