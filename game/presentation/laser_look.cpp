/*
 * Dresses the beam's line with flickering layers, flares at its ends and a spark, all placed from
 * the beam's first and last points each late frame. The beam must therefore have its points for
 * the frame before this runs, or the look trails behind it. Widths are scaled from those captured
 * at start, because the update overwrites the live ones.
 */
#include "game/presentation/laser_look.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "game/powers/laser.h"
#include "game/presentation/impact_effects.h"

namespace skyrook {
namespace {

constexpr float kFlareLength = 0.05f;  // metres: short, so the flare is a round blob

}  // namespace

void LaserLook::onStart() {
    layerWidths_.clear();
    for (sky::Ref<sky::LineRenderer>& layer : layers) layerWidths_.push_back({layer->startWidth, layer->endWidth});
    if (const sky::LineRenderer* flare = muzzleFlare.tryGet()) muzzleWidth_ = flare->startWidth;
    if (const sky::LineRenderer* flare = strikeFlare.tryGet()) strikeWidth_ = flare->startWidth;
}

// Two sines of unrelated speed keep the flicker from looking regular; the result stays between
// 0.75 and 1.15. Differing phases stop the layers and flares from swelling together.
float LaserLook::flicker(float phase) const {
    return 0.95f + 0.12f * std::sin(clock_ * 47 + phase) + 0.08f * std::sin(clock_ * 83 + phase * 2);
}

void LaserLook::onLateFrame() {
    clock_ += sky::Time::delta();
    const int count = beam->positionCount();
    // Without two points there is no line to follow, so everything keeps its last state and the
    // spray timer pauses.
    if (count < 2) return;
    const sky::Vec3 from = beam->worldPosition(0), to = beam->worldPosition(count - 1);
    const float length = glm::distance(from, to);
    // A beam shorter than strikeReach is taken to have been stopped by something; the strike flare
    // and the spark show only then.
    const bool struck = length < strikeReach;
    // A beam of zero length has no direction and would divide by zero, so a fixed one stands in.
    const sky::Vec3 along = length > 0 ? (to - from) / length : sky::Vec3{0, 0, 1};

    for (size_t i = 0; i < layers.size() && i < layerWidths_.size(); ++i) {
        sky::LineRenderer& layer = *layers[i];
        layer.useWorldSpace = true;
        layer.setPositionCount(2);
        layer.setPosition(0, from);
        layer.setPosition(1, to);
        const float f = flicker(static_cast<float>(i));
        layer.startWidth = layerWidths_[i].start * f;
        layer.endWidth = layerWidths_[i].end * f;
    }
    if (sky::LineRenderer* flare = muzzleFlare.tryGet()) placeFlare(*flare, from, muzzleWidth_ * flicker(5));
    if (sky::LineRenderer* flare = strikeFlare.tryGet()) {
        if (flare->enabled() != struck) flare->setEnabled(struck);
        // Drawn back along the beam by a quarter of its width, so it is less buried in the
        // surface: a width of 0.4 puts it 0.1 metres short of the end.
        if (struck) placeFlare(*flare, to - along * (strikeWidth_ * 0.25f), strikeWidth_ * flicker(9));
    }

    sinceSpray_ += sky::Time::delta();
    const Laser* beamer = laser.tryGet();
    const sky::SceneObject* resting = beamer != nullptr ? beamer->restingOn() : nullptr;
    // The timer also runs while the beam is off a car, so after a long enough gap the first
    // contact sprays at once. While it rests there, bursts come no faster than one per sparkEvery
    // seconds.
    if (resting != nullptr && resting->compareTag("car") && sinceSpray_ >= sparkEvery) {
        sinceSpray_ = 0;
        if (ImpactEffects* effects = ImpactEffects::current()) effects->burst(to, 0.35f, contactColor);
    }

    if (sky::SceneObject* s = spark.tryGet()) {
        if (s->shownSelf() != struck) s->setShown(struck);
        // Leaves the whole update, so a step added below the spark would be skipped whenever
        // nothing is struck.
        if (!struck) return;
        s->setPosition(to);
        // Uses the same two speeds as flicker() but swings wider, from 0.35 to 1.15 times
        // sparkSize.
        const float size = sparkSize * (0.75f + 0.25f * std::sin(clock_ * 47) + 0.15f * std::sin(clock_ * 83));
        s->setLocalScale({size, size, size});
    }
}

void LaserLook::placeFlare(sky::LineRenderer& flare, sky::Vec3 at, float width) {
    // Across the view, so that its round ends show round (the beam itself mostly runs away from
    // the camera, and a flare along it would be seen end on).
    const sky::Camera* camera = sky::Camera::main();
    // Without a main camera, the world's up serves as the direction.
    const sky::Vec3 across = camera != nullptr ? camera->object().up() : sky::axis::up;
    flare.useWorldSpace = true;
    flare.setPositionCount(2);
    // Half the length goes to each side, so the flare is centred on the given point.
    flare.setPosition(0, at - across * (kFlareLength * 0.5f));
    flare.setPosition(1, at + across * (kFlareLength * 0.5f));
    flare.startWidth = flare.endWidth = width;
}

void LaserLook::describe(sky::Schema<LaserLook>& s) {
    s.field("beam", &LaserLook::beam)
        .field("layers", &LaserLook::layers)
        .field("muzzleFlare", &LaserLook::muzzleFlare)
        .field("strikeFlare", &LaserLook::strikeFlare)
        .field("spark", &LaserLook::spark)
        .field("sparkSize", &LaserLook::sparkSize)
        .field("strikeReach", &LaserLook::strikeReach)
        .field("laser", &LaserLook::laser)
        .field("sparkEvery", &LaserLook::sparkEvery)
        .field("contactColor", &LaserLook::contactColor);
}

}  // namespace skyrook
