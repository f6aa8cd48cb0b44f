#include "engine/render/camera_reach.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/view_blockers.h"

namespace sky {

float clearReach(Vec3 from, Vec3 direction, float wanted, float clearance, std::initializer_list<const SceneObject*> ignored) {
    float reach = wanted;
    if (auto* world = Engine::current().module<PhysicsWorld>()) {
        for (const RayHit& hit : world->raycastAll(from, direction, wanted)) {
            const bool own = std::any_of(ignored.begin(), ignored.end(),
                                         [&](const SceneObject* o) { return o != nullptr && hit.object->isWithin(*o); });
            if (own) continue;
            reach = std::max(0.0f, hit.distance - clearance);
            break;
        }
    }
    if (auto leaves = ViewBlockers::firstAlong(from, direction, reach, clearance)) reach = std::max(0.0f, *leaves);
    return reach;
}

}  // namespace sky
