/*
 * Damage events only restart two timers; the frame update runs them down and derives every colour
 * from them and from the character's health. Mesh colours are rebuilt from stored originals each
 * frame, so flash and fade can overlap and leave no trace. Death is polled from the health value,
 * so a respawn needs no event of its own.
 */
#include "game/presentation/hit_feedback.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphics.h"
#include "kits/character/health.h"

namespace skyrook {
namespace {

constexpr float kPulseSeconds = 0.5f;
constexpr float kPulseAlpha = 0.6f;
constexpr float kFadeAlpha = 0.65f;
constexpr float kFadeRate = 1.5f;  // darkness per second

sky::Color mix(sky::Color a, sky::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void HitFeedback::onStart() {
    colours_.clear();
    // The handler holds a reference that it checks on every call, not a bare pointer, as the
    // health may outlive this component.
    const sky::Ref<HitFeedback> self(this);
    health->damaged.add([self](sky::SceneObject&) {
        if (HitFeedback* f = self.tryGet()) f->hit();
    });
}

void HitFeedback::hit() {
    flash_ = flashSeconds;
    pulse_ = kPulseSeconds;
}

void HitFeedback::onFrame() {
    // The meshes' own colours, taken in the first frame: a model (PersonModel) paints its look
    // when it starts, which may come after this component's start.
    if (colours_.empty())
        for (sky::Ref<sky::MeshRenderer>& m : meshes) colours_.push_back(m->material.color());
    const float dt = sky::Time::delta();
    flash_ = std::max(0.0f, flash_ - dt);
    pulse_ = std::max(0.0f, pulse_ - dt);
    const bool dead = health->currentHealth <= 0;
    // The first dead frame gives 0 and later ones add the frame time, so the count starts afresh
    // with each death.
    deadFor_ = !dead ? -1 : deadFor_ < 0 ? 0 : deadFor_ + dt;

    float alpha = 1;
    // With fadeBodyAfter 2 and fadeBodySeconds 1, 2.5 seconds after the death gives an alpha of
    // 0.5. The floor of 0.01 keeps a zero duration from dividing by zero.
    if (dead && fadeBodyAfter >= 0)
        alpha = 1 - std::clamp((deadFor_ - fadeBodyAfter) / std::max(fadeBodySeconds, 0.01f), 0.0f, 1.0f);
    paint(flashSeconds > 0 ? flash_ / flashSeconds : 0, alpha);
    for (sky::Ref<sky::MeshRenderer>& m : meshes) m->setEnabled(alpha > 0);

    for (sky::Ref<sky::Image>& edge : edgePulse) edge->color.a = kPulseAlpha * pulse_ / kPulseSeconds;
    if (sky::SceneObject* message = downMessage.tryGet(); message && message->shownSelf() != dead)
        message->setShown(dead);
    // Moves by 1.5 a second either way, so full darkness takes two thirds of a second, and a
    // respawn midway turns back from the level reached.
    darkness_ = std::clamp(darkness_ + (dead ? dt : -dt) * kFadeRate, 0.0f, 1.0f);
    if (sky::Image* screen = fade.tryGet()) screen->color.a = kFadeAlpha * darkness_;
}

void HitFeedback::paint(float flashShare, float alpha) {
    for (size_t i = 0; i < meshes.size() && i < colours_.size(); ++i) {
        sky::Color c = mix(colours_[i], flashColor, flashShare);
        // Alpha comes from the mesh's own colour, so the flash colour's alpha has no effect.
        c.a = colours_[i].a * alpha;
        meshes[i]->material.setColor(c);
    }
}

void HitFeedback::describe(sky::Schema<HitFeedback>& s) {
    s.field("health", &HitFeedback::health)
        .field("meshes", &HitFeedback::meshes)
        .field("flashColor", &HitFeedback::flashColor)
        .field("flashSeconds", &HitFeedback::flashSeconds)
        .field("edgePulse", &HitFeedback::edgePulse)
        .field("downMessage", &HitFeedback::downMessage)
        .field("fade", &HitFeedback::fade)
        .field("fadeBodyAfter", &HitFeedback::fadeBodyAfter)
        .field("fadeBodySeconds", &HitFeedback::fadeBodySeconds);
}

}  // namespace skyrook
