/*
 * Callers start bursts and shakes at any time; the late frame update then ages them and writes the
 * results to the pieces and the main camera. Each pool object has a slot of the same index in
 * playing_, whose negative age marks it free. A piece's place is computed afresh from its burst's
 * age, so nothing is stored per piece.
 */
#include "game/presentation/impact_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine_state.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

namespace skyrook {
namespace {

// The scene's effects object, kept by the engine.
struct EffectsInCharge {
    sky::Ref<ImpactEffects> effects;
};
sky::Ref<ImpactEffects>& instance() { return sky::engineState<EffectsInCharge>().effects; }

constexpr float kGoldenAngle = 2.39996f;  // radians: spreads the pieces evenly round the burst
constexpr float kFall = 6;                // metres per second² the pieces sink by, per metre of size

}  // namespace

ImpactEffects* ImpactEffects::current() { return instance().tryGet(); }

// The component enabled last becomes the one that current() returns.
void ImpactEffects::onEnable() { instance() = this; }

void ImpactEffects::onStart() {
    playing_.assign(bursts.size(), Playing{});
    for (sky::Ref<sky::SceneObject>& b : bursts) b->hide();
}

void ImpactEffects::impact(sky::Vec3 at, float strength) {
    // A strength of 0.5 gives a burst of size 1.4 and a shake of 0.675. Even strength 0 still
    // shows, with size 0.8 and shake 0.35.
    const float s = std::clamp(strength, 0.0f, 1.0f);
    burst(at, 0.8f + 1.2f * s, sparkColor);
    shake(0.35f + 0.65f * s);
}

void ImpactEffects::Felled(sky::SceneObject& who) {
    burst(who.position() + sky::axis::up * 1.1f, 1.2f, felledColor);
    shake(0.3f);
}

void ImpactEffects::CelebrateAt(sky::SceneObject& finishPoint) {
    burst(finishPoint.position() + sky::axis::up * 1.0f, 4.0f, celebrateColor);
    shake(0.25f);
}

void ImpactEffects::burst(sky::Vec3 at, float size, sky::Color color) {
    // The slots must match the pool before one is picked, for instance when a burst is asked for
    // before onStart() has run. Resizing frees them all.
    if (playing_.size() != bursts.size()) playing_.assign(bursts.size(), Playing{});
    if (playing_.empty()) return;
    // A free one, else the oldest.
    size_t pick = 0;
    // The first free slot ends the search; until then pick follows the greatest age, which is the
    // burst nearest its end.
    for (size_t i = 0; i < playing_.size(); ++i) {
        if (playing_[i].age < 0) {
            pick = i;
            break;
        }
        if (playing_[i].age > playing_[pick].age) pick = i;
    }
    playing_[pick] = {at, size, 0, color};
    bursts[pick]->show();
    // Posed at once, so the pieces do not appear where the slot's previous burst left them.
    pose(pick);
}

// Shakes do not add up: 0.3 on top of a running 0.8 leaves 0.8.
void ImpactEffects::shake(float strength) { shake_ = std::max(shake_, std::clamp(strength, 0.0f, 1.0f)); }

int ImpactEffects::burstsPlaying() const {
    return static_cast<int>(std::count_if(playing_.begin(), playing_.end(), [](const Playing& p) { return p.age >= 0; }));
}

void ImpactEffects::onLateFrame() {
    const float dt = sky::Time::delta();
    clock_ += dt;
    for (size_t i = 0; i < playing_.size() && i < bursts.size(); ++i) {
        Playing& p = playing_[i];
        if (p.age < 0) continue;
        p.age += dt;
        if (p.age > burstSeconds) {
            p.age = -1;
            bursts[i]->hide();
            continue;
        }
        pose(i);
    }
    // A full shake lasts shakeSeconds and a weaker one proportionally less: at 0.4 seconds, a
    // shake of 0.5 is over in 0.2.
    shake_ = std::max(0.0f, shake_ - dt / std::max(shakeSeconds, 0.01f));
    sky::Camera* camera = sky::Camera::main();
    // When the main camera changes, the previous one gets its offset cleared, or its view would
    // stay displaced.
    if (camera != shaken_.tryGet()) {
        if (sky::Camera* before = shaken_.tryGet()) before->viewOffset = sky::Vec3(0);
        shaken_ = camera;
    }
    if (camera == nullptr) return;
    // Quick, uneven wobbles across the view, fading with the shake; only the picture moves.
    const float amount = maxShake * shake_ * shake_;
    // The squared shake makes the end soft: 0.5 with a maxShake of 0.35 moves the view by at most
    // 0.0875 metres on each axis.
    camera->viewOffset = {amount * std::sin(clock_ * 71), amount * std::sin(clock_ * 53 + 1.7f), 0};
}

void ImpactEffects::pose(size_t index) {
    const Playing& p = playing_[index];
    const sky::SceneObject& b = *bursts[index];
    const float t = std::clamp(p.age / std::max(burstSeconds, 0.01f), 0.0f, 1.0f);
    const std::vector<sky::SceneObject*>& pieces = b.children();
    const float n = static_cast<float>(std::max<size_t>(pieces.size(), 1));
    for (size_t k = 0; k < pieces.size(); ++k) {
        sky::SceneObject& piece = *pieces[k];
        const float i = static_cast<float>(k);
        // Heights are spread over the upper part of a unit sphere: four pieces get about 0.34,
        // 0.53, 0.72 and 0.91. The matching radius keeps each direction at length 1, and all
        // pieces start upward.
        const float rise = 0.25f + 0.75f * (i + 0.5f) / n;
        const float round = std::sqrt(std::max(0.0f, 1 - rise * rise));
        const sky::Vec3 dir{round * std::cos(i * kGoldenAngle), rise, round * std::sin(i * kGoldenAngle)};
        // Neighbouring pieces get 2.5, 3.5 or 4.5 times the size as speed, so the burst has depth
        // instead of being a shell.
        const float speed = p.size * (2.5f + static_cast<float>(k % 3));
        const float age = p.age;
        // Flight and fall both scale with the size, so a large burst keeps the shape of a small
        // one.
        piece.setPosition(p.at + dir * (speed * age) - sky::axis::up * (0.5f * kFall * p.size * age * age));
        const float scale = p.size * 0.16f * (1 - t * 0.8f);
        piece.setLocalScale({scale, scale, scale});
        if (sky::MeshRenderer* mesh = piece.get<sky::MeshRenderer>()) {
            sky::Color c = p.color;
            // Stays nearly opaque at first and fades late: halfway through, alpha is still 0.75.
            c.a = 1 - t * t;
            mesh->material.setColor(c);
            mesh->material.setEmissionColor({p.color.r, p.color.g, p.color.b, 1});
        }
    }
}

void ImpactEffects::describe(sky::Schema<ImpactEffects>& s) {
    s.field("bursts", &ImpactEffects::bursts)
        .field("burstSeconds", &ImpactEffects::burstSeconds)
        .field("shakeSeconds", &ImpactEffects::shakeSeconds)
        .field("maxShake", &ImpactEffects::maxShake)
        .field("sparkColor", &ImpactEffects::sparkColor)
        .field("felledColor", &ImpactEffects::felledColor)
        .field("celebrateColor", &ImpactEffects::celebrateColor)
        .op("Felled", &ImpactEffects::Felled)
        .op("CelebrateAt", &ImpactEffects::CelebrateAt);
}

}  // namespace skyrook
