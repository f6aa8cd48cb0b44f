/*
 * Turns two animator flags into timed effects. A flag going from off to on sets that power's clock
 * to 0; each late frame advances the clock and passes its share of the effect's time to `play`,
 * which sizes, fades or hides the mesh. Past the end the clock returns to -1. The scene's alphas
 * must be read in `onStart`, before `play` overwrites them.
 */
#include "game/presentation/power_effects.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"
#include "game/presentation/impact_effects.h"

namespace skyrook {

void PowerEffects::onStart() {
    ringAlpha_ = shockRing->material.color().a;
    burstAlpha_ = burst->material.color().a;
    shockRing->object().hide();
    burst->object().hide();
}

void PowerEffects::onLateFrame() {
    const float dt = sky::Time::delta();
    const bool strike = animator->getBool("magic2"), blast = animator->getBool("magic3");
    // A flag that stays on does not restart its effect, but turning off and on again midway does.
    if (strike && !strike_) strikeFor_ = 0;
    if (blast && !blast_) blastFor_ = 0;
    strike_ = strike;
    blast_ = blast;
    // The clock is 0 only until the step below adds the frame's time, so this check must come
    // first.
    if (blastFor_ == 0) {
        // The blast throws light out ahead of the palms and jolts the view a little.
        if (ImpactEffects* effects = ImpactEffects::current()) {
            effects->burst(burst->object().position(), burstRadius * 0.7f, blastColor);
            effects->shake(0.4f);
        }
    }
    if (strikeFor_ >= 0) {
        // True only in the step that crosses the delay: with 0.45, going from 0.44 to 0.46 lands.
        const bool landing = strikeFor_ < ringDelay && strikeFor_ + dt >= ringDelay;
        strikeFor_ += dt;
        if (landing) {
            // The fists hit the ground: debris flies up round the feet and the ground shakes.
            if (ImpactEffects* effects = ImpactEffects::current()) {
                effects->burst(object().position(), ringRadius * 0.3f, strikeColor);
                effects->shake(0.8f);
            }
        }
        // Negative until the landing, which keeps the ring hidden through the delay.
        const float t = (strikeFor_ - ringDelay) / ringSeconds;
        play(*shockRing, t, ringRadius, 0.02f, ringAlpha_);
        // `play` has just hidden the ring for this `t`, so the clock can go idle.
        if (t > 1) strikeFor_ = -1;
    }
    if (blastFor_ >= 0) {
        blastFor_ += dt;
        const float t = blastFor_ / burstSeconds;
        play(*burst, t, burstRadius, 1, burstAlpha_);
        if (t > 1) blastFor_ = -1;
    }
}

void PowerEffects::play(sky::MeshRenderer& effect, float t, float radius, float flatness, float baseAlpha) {
    sky::SceneObject& o = effect.object();
    const bool on = t >= 0 && t <= 1;
    if (o.shownSelf() != on) o.setShown(on);
    if (!on) return;
    // At `t` 0.5 this is 0.75, so a radius of 9 gives a scale of 13.5.
    const float eased = 1 - (1 - t) * (1 - t);  // fast out, slowing down
    const float size = std::max(0.05f, 2 * radius * eased);
    o.setLocalScale({size, std::max(0.02f, size * flatness), size});
    sky::Color c = effect.material.color();
    // Fading from the stored alpha, not the current one, keeps the fade linear.
    c.a = baseAlpha * (1 - t);
    effect.material.setColor(c);
}

void PowerEffects::describe(sky::Schema<PowerEffects>& s) {
    s.field("animator", &PowerEffects::animator)
        .field("shockRing", &PowerEffects::shockRing)
        .field("burst", &PowerEffects::burst)
        .field("ringDelay", &PowerEffects::ringDelay)
        .field("ringSeconds", &PowerEffects::ringSeconds)
        .field("ringRadius", &PowerEffects::ringRadius)
        .field("burstSeconds", &PowerEffects::burstSeconds)
        .field("burstRadius", &PowerEffects::burstRadius)
        .field("strikeColor", &PowerEffects::strikeColor)
        .field("blastColor", &PowerEffects::blastColor);
}

}  // namespace skyrook
