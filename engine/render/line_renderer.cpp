/*
 * Gives checked access to the points of a line. Reads and writes by index go through checkIndex,
 * which logs the object's path on a bad index, so callers get a fallback instead of touching
 * memory outside the list.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/log.h"

namespace sky {

void LineRenderer::describe(Schema<LineRenderer>& s) {
    s.field("positions", &LineRenderer::positions)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth)
        .field("startColor", &LineRenderer::startColor)
        .field("endColor", &LineRenderer::endColor)
        .field("glow", &LineRenderer::glow);
}

void LineRenderer::setPositionCount(int count) {
    if (count < 0) {
        Log::error(object().path() + " LineRenderer: cannot have " + std::to_string(count) + " points");
        return;
    }
    // Existing points keep their values; shrinking drops them from the end.
    positions.resize(static_cast<size_t>(count), Vec3(0));
}

bool LineRenderer::checkIndex(int index, const char* what) const {
    if (index >= 0 && index < positionCount()) return true;
    Log::error(object().path() + " LineRenderer: cannot " + what + " point " + std::to_string(index) + " of " +
               std::to_string(positionCount()));
    return false;
}

void LineRenderer::setPosition(int index, Vec3 p) {
    if (checkIndex(index, "set")) positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::position(int index) const {
    return checkIndex(index, "read") ? positions[static_cast<size_t>(index)] : Vec3(0);
}

Vec3 LineRenderer::worldPosition(int index) const {
    const Vec3 p = position(index);
    // A bad index has already become the origin here, so in local space it still goes through the
    // object's transform.
    return useWorldSpace ? p : object().transformPoint(p);
}

}  // namespace sky
