#include "engine/render/camera_reach.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/view_blockers.h"

namespace sky {

Vec3 clearViewPoint(Vec3 from, Vec3 direction, float wanted, float clearance,
                    std::initializer_list<const SceneObject*> ignored) {
    float reach = wanted;
    Vec3 offFace{0};
    if (auto* world = Engine::current().module<PhysicsWorld>()) {
        for (const RayHit& hit : world->raycastAll(from, direction, wanted)) {
            const bool own = std::any_of(ignored.begin(), ignored.end(),
                                         [&](const SceneObject* o) { return o != nullptr && hit.object->isWithin(*o); });
            if (own) continue;
            reach = std::max(0.0f, hit.distance - clearance);
            // Short of the hit along a slanted line, the place is only that much x the cosine off the
            // face: the rest is made up along the face's normal. Pulling in further instead would
            // bring a camera on a line along a wall right up to its target.
            const float cosine = std::min(1.0f, std::abs(glm::dot(direction, hit.normal)));
            offFace = hit.normal * std::max(0.0f, clearance - (hit.distance - reach) * cosine);
            break;
        }
    }
    if (auto leaves = ViewBlockers::firstAlong(from, direction, reach, clearance); leaves && *leaves < reach) {
        reach = std::max(0.0f, *leaves);
        offFace = Vec3{0};
    }
    return from + direction * reach + offFace;
}

}  // namespace sky
