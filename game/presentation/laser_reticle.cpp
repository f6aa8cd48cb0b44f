/*
 * One raycast along the beam each late frame drives both ring and dot. Its hit decides the lock,
 * the lock picks the ring's colour and growth, and that growth then corrects the dot's offset.
 */
#include "game/presentation/laser_reticle.h"

#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "game/powers/laser.h"

namespace skyrook {
namespace {

constexpr float kNearestDepth = 0.5f;  // metres in front of the camera

}  // namespace

// Resizing starts from this stored scale every frame, so the growth never compounds.
void LaserReticle::onStart() { ringScale_ = ring->object().localScale(); }

void LaserReticle::onLateFrame() {
    const sky::SceneObject& from = *beam;
    const auto hit = sky::PhysicsWorld::get().raycast(from.position(), from.forward(), sky::PhysicsWorld::maxRayDistance);
    sky::SceneObject* struck = hit ? hit->object : nullptr;
    locked_ = struck != nullptr && Laser::moves(*struck, Laser::mountedOnCamera(from)) ? struck : nullptr;

    const bool locked = locked_.tryGet() != nullptr;
    ring->color = locked ? lockedColor : idleColor;
    const float grow = locked ? lockedScale : 1;
    ring->object().setLocalScale({ringScale_.x * grow, ringScale_.y * grow, ringScale_.z});

    sky::UiRect* dotRect = dot->get<sky::UiRect>();
    if (dotRect == nullptr) return;
    sky::Vec2 offset{0, 0};
    const sky::Camera* camera = sky::Camera::main();
    if (hit && camera != nullptr) {
        const sky::Vec3 at = camera->worldToScreenPoint(hit->point);
        const sky::UiRect* ringRect = ring->object().get<sky::UiRect>();
        // A point behind the camera or almost on its plane has no usable screen position, so the
        // dot stays centred. Dividing by `grow` cancels the scale the dot inherits from the ring:
        // with a base scale of 1, 28 canvas units at 1.4 are stored as 20 and appear as 28.
        if (at.z > kNearestDepth && ringRect != nullptr)
            offset = (sky::screenToCanvas({at.x, at.y}) - ringRect->canvasRect().center()) / grow;
    }
    dotRect->setAnchoredPosition(offset);
}

void LaserReticle::describe(sky::Schema<LaserReticle>& s) {
    s.field("beam", &LaserReticle::beam)
        .field("ring", &LaserReticle::ring)
        .field("dot", &LaserReticle::dot)
        .field("idleColor", &LaserReticle::idleColor)
        .field("lockedColor", &LaserReticle::lockedColor)
        .field("lockedScale", &LaserReticle::lockedScale);
}

}  // namespace skyrook
