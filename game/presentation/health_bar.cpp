/*
 * Each late frame moves the shown share towards the health, decides whether the bar is visible,
 * and only then turns, sizes and paints it. The share is followed even while the bar is hidden, so
 * it is up to date when the bar appears.
 */
#include "game/presentation/health_bar.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "kits/character/health.h"

namespace skyrook {

void HealthBar::onStart() {
    // Starting from the real share avoids a drain from full when the character begins hurt.
    shown_ = health->fraction();
    backColour_ = back->material.color();
}

void HealthBar::onLateFrame() {
    const float share = health->fraction();
    // With a share of 0.4, 1 shown and a 0.1 s frame, the fill drops to 0.88; max stops it at 0.4.
    shown_ = share >= shown_ ? share : std::max(share, shown_ - drainPerSecond * sky::Time::delta());
    const bool hurt = health->currentHealth < health->maxHealth;
    const float alpha = body->enabled() ? body->material.color().a : 0;
    const bool visible = hurt && alpha > 0;
    if (bar->shownSelf() != visible) bar->setShown(visible);
    if (!visible) return;
    faceCamera();
    sky::SceneObject& f = fill->object();
    const sky::Vec3 at = f.localPosition(), size = f.localScale();
    // Scaling works about the centre, so the centre moves left by half the lost length. At width
    // 0.9 and half health it sits at -0.225 with length 0.45, and the left end stays at -0.45.
    f.setLocalPosition({-width * 0.5f * (1 - shown_), at.y, at.z});
    f.setLocalScale({width * shown_, size.y, size.z});
    paint(alpha);
}

void HealthBar::faceCamera() {
    const sky::Camera* camera = sky::Camera::main();
    if (camera == nullptr) return;
    // Turned so that it lies across the view, its left end on the camera's left.
    const sky::Vec3 offset = bar->position() - camera->object().position();
    // At 20 m with fullSizeWithin 10 the scale is 2; the 0.1 floor prevents a division by zero.
    const float grow = std::max(1.0f, glm::length(offset) / std::max(fullSizeWithin, 0.1f));
    bar->setLocalScale({grow, grow, grow});
    sky::Vec3 away = offset;
    away.y = 0;
    // Seen from straight above or below there is no level direction to normalise, so the last
    // rotation stays.
    if (glm::length(away) < 1e-3f) return;
    bar->setRotation(sky::lookRotation(glm::normalize(away)));
}

void HealthBar::paint(float alpha) {
    sky::Color c = sky::lerp(emptyColor, fullColor, shown_);
    fill->material.setEmissionColor({c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, 1});
    c.a = alpha;
    fill->material.setColor(c);
    // Starts from the saved colour each time; scaling the material's current alpha would compound
    // frame after frame.
    sky::Color b = backColour_;
    b.a *= alpha;
    back->material.setColor(b);
}

void HealthBar::describe(sky::Schema<HealthBar>& s) {
    s.field("health", &HealthBar::health)
        .field("bar", &HealthBar::bar)
        .field("back", &HealthBar::back)
        .field("fill", &HealthBar::fill)
        .field("body", &HealthBar::body)
        .field("width", &HealthBar::width)
        .field("drainPerSecond", &HealthBar::drainPerSecond)
        .field("fullSizeWithin", &HealthBar::fullSizeWithin)
        .field("fullColor", &HealthBar::fullColor)
        .field("emptyColor", &HealthBar::emptyColor);
}

}  // namespace skyrook
