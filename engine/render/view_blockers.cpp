/*
 * Finds how far a sphere can move before it meets a box of an enabled component. Components join
 * the engine's list when enabled and leave it when disabled. A query asks each listed one in turn,
 * which brings the ray into its own space, tries the bounds of all its boxes and then the boxes
 * themselves. The nearest hit so far becomes the limit of the next test.
 */
#include "engine/render/view_blockers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine_state.h"

namespace sky {
namespace {

// The active blockers of the current engine.
struct LiveBlockers {
    std::vector<Ref<ViewBlockers>> live;
};

// Where the ray from `o` along `d` enters the box grown by `r`: 0 from inside, nothing if never
// within `limit`.
std::optional<float> enter(Vec3 o, Vec3 d, float limit, Vec3 lo, Vec3 hi, float r) {
    // Growing the box by the radius lets the sphere be tested as a ray. Corners stay square, so a
    // hit there can come slightly early.
    lo -= Vec3(r);
    hi += Vec3(r);
    float near = 0, far = limit;
    for (int a = 0; a < 3; ++a) {
        // The ray runs parallel to these two faces: dividing by d[a] could give infinity or NaN,
        // so only the start position decides.
        if (std::abs(d[a]) < 1e-9f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return std::nullopt;
            continue;
        }
        // Grown faces at 2.5 and 5.5, o = 0, d = 1: near becomes 2.5, far at most 5.5. From o = 3,
        // t0 is -0.5 and near stays 0.
        float t0 = (lo[a] - o[a]) / d[a], t1 = (hi[a] - o[a]) / d[a];
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return std::nullopt;
    }
    return near;
}

}  // namespace

void ViewBlockers::add(Vec3 min, Vec3 max) {
    boxes_.push_back({glm::min(min, max), glm::max(min, max)});
    if (boxes_.size() == 1) {
        bounds_ = boxes_.front();
    } else {
        bounds_.min = glm::min(bounds_.min, boxes_.back().min);
        bounds_.max = glm::max(bounds_.max, boxes_.back().max);
    }
}

void ViewBlockers::onEnable() { engineState<LiveBlockers>().live.emplace_back(*this); }

void ViewBlockers::onDisable() {
    auto& live = engineState<LiveBlockers>().live;
    // Also drops references whose component is gone.
    std::erase_if(live, [this](const Ref<ViewBlockers>& r) { return r.tryGet() == nullptr || r.tryGet() == this; });
}

std::optional<float> ViewBlockers::along(Vec3 origin, Vec3 direction, float maxDistance, float radius) const {
    if (boxes_.empty()) return std::nullopt;
    // Into the object's space (its scale left out: the city's chunks are not scaled).
    const Quat toLocal = glm::inverse(object().rotation());
    // Rotation keeps lengths, so distances found here hold in world space too.
    const Vec3 o = toLocal * (origin - object().position()), d = toLocal * direction;
    if (!enter(o, d, maxDistance, bounds_.min, bounds_.max, radius)) return std::nullopt;
    std::optional<float> best;
    for (const Box& b : boxes_)
        if (auto t = enter(o, d, best ? *best : maxDistance, b.min, b.max, radius)) best = t;
    return best;
}

std::optional<float> ViewBlockers::firstAlong(Vec3 origin, Vec3 direction, float maxDistance, float radius) {
    std::optional<float> best;
    for (const auto& r : engineState<LiveBlockers>().live)
        if (const ViewBlockers* b = r.tryGet())
            if (auto t = b->along(origin, direction, best ? *best : maxDistance, radius)) best = t;
    return best;
}

bool ViewBlockers::touches(Vec3 point, float radius) {
    // With a limit of 0, near and far both start at 0, so only a grown box holding the point
    // answers, whatever the direction.
    const auto t = firstAlong(point, Vec3{0, 1, 0}, 0, radius);
    return t.has_value() && *t <= 0;
}

}  // namespace sky
