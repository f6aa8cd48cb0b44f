#include "game/city/out_of_sight.h"

#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace skyrook {
namespace {

// Beyond this a car is a speck even in the middle of the view.
constexpr float kSightRange = 180;
// Share of the view beyond its edges that still counts as seen.
constexpr float kEdge = 0.15f;

}  // namespace

bool playerCanSee(const sky::SceneObject* hero, float heroDistance, sky::Vec3 point) {
    if (hero != nullptr && glm::distance(hero->position(), point) < heroDistance) return true;
    const sky::Camera* camera = sky::Camera::main();
    if (camera == nullptr) return false;
    const sky::Vec3 v = camera->worldToViewportPoint(point);
    const bool inView = v.z > 0 && v.x > -kEdge && v.x < 1 + kEdge && v.y > -kEdge && v.y < 1 + kEdge;
    return inView && v.z < kSightRange;
}

}  // namespace skyrook
