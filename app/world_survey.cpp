/*
 * Answers questions about the world's shape by casting rays through the shared physics world,
 * keeping no state of its own. highestAlong lays a grid of surfaceAt soundings over a band, and
 * surfaceAt skips whatever moving() recognises. Both ray loops take the first hit that qualifies,
 * so they depend on hits arriving nearest first.
 */
#include "app/world_survey.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace skyrook::survey {
namespace {

// A body that moves by itself or is pushed around (someone walking, a car): not ground to stand on.
bool moving(const sky::SceneObject* o) {
    // The body may sit on an ancestor of the part that was hit, so the whole parent chain is
    // searched.
    for (; o != nullptr; o = o->parent())
        if (const auto* body = o->get<sky::RigidBody>(); body != nullptr && !body->isKinematic) return true;
    return false;
}

constexpr float kSampleEvery = 3;  // metres between the soundings along a way

}  // namespace

std::optional<float> surfaceAt(float x, float z) {
    const auto hits = sky::PhysicsWorld::get().raycastAll({x, kSky, z}, {0, -1, 0}, 2 * kSky);
    for (const sky::RayHit& hit : hits)
        if (!moving(hit.object)) return hit.point.y;
    return std::nullopt;
}

float highestAlong(sky::Vec3 from, sky::Vec3 to, float halfWidth) {
    float top = std::numeric_limits<float>::lowest();
    const sky::Vec3 way{to.x - from.x, 0, to.z - from.z};
    const float length = glm::length(way);
    // A way under a millimetre has no usable direction; +z avoids dividing by zero.
    const sky::Vec3 along = length > 1e-3f ? way / length : sky::Vec3{0, 0, 1};
    const sky::Vec3 side{along.z, 0, -along.x};
    // Rounded up, so soundings are at most 3 m apart: 10 m gives 4 intervals of 2.5 m, hence 5
    // rows of 3 rays.
    const int samples = std::max(1, static_cast<int>(std::ceil(length / kSampleEvery)));
    for (int i = 0; i <= samples; ++i) {
        const sky::Vec3 at = from + along * (length * static_cast<float>(i) / static_cast<float>(samples));
        for (const float offset : {-halfWidth, 0.0f, halfWidth}) {
            const sky::Vec3 p = at + side * offset;
            if (const auto height = surfaceAt(p.x, p.z)) top = std::max(top, *height);
        }
    }
    return top;
}

bool inSight(sky::Vec3 eye, const sky::SceneObject& target, const sky::SceneObject& viewer) {
    const sky::Vec3 line = target.position() - eye;
    const float distance = glm::length(line);
    if (distance < 1e-3f) return true;
    // Two metres extra still reach a target whose surface lies just behind its position.
    for (const sky::RayHit& hit : sky::PhysicsWorld::get().raycastAll(eye, line / distance, distance + 2)) {
        if (hit.object->isWithin(viewer)) continue;
        return hit.object->isWithin(target);
    }
    return false;
}

}  // namespace skyrook::survey
