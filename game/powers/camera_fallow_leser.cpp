/*
 * Fixes the line's frame and widths at start, then moves only its far point, along z, from one
 * running progress value.
 */
#include "game/powers/camera_fallow_leser.h"

#include "engine/core/time.h"
#include "engine/render/line_renderer.h"

namespace skyrook {

void CameraFallowLeser::onStart() {
    lr = object().get<sky::LineRenderer>();
    lr->useWorldSpace = false;
    lr->startWidth = 1;
    lr->endWidth = 0.8f;
}

void CameraFallowLeser::onFrame() {
    // Scaled by game time, so the growth takes equally long at any frame rate.
    t += sky::Time::delta() * growthRate;
    const float z = sky::lerp(object().localPosition().z, length + object().forward().z, t);
    lr->setPosition(1, {0, 0, z});
}

void CameraFallowLeser::describe(sky::Schema<CameraFallowLeser>&) {}

}  // namespace skyrook
