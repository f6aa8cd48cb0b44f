/*
 * Glides its own object towards a target object, one fraction of the remaining way per physics
 * step. The target is read afresh in each step, so it may move or be swapped in mid-glide.
 */
#include "game/powers/camera_view_gamep_lay.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace skyrook {

void CameraViewGamepLay::MoveToTarget(sky::SceneObject& views) { currentView = &views; }

void CameraViewGamepLay::onPhysicsStep() {
    const sky::SceneObject* target = currentView.tryGet();
    if (target == nullptr) {
        if (!reportedNoTarget_) sky::Log::error("CameraViewGamepLay on " + object().path() + " glides without a currentView; the camera holds still");
        reportedNoTarget_ = true;
        return;
    }
    // Arms the log again, so losing the target later gives one new line.
    reportedNoTarget_ = false;

    // For example, a 0.02 s step at speed 1 covers 2% of what remains, which leaves about 36%
    // after 50 steps.
    const float share = sky::Time::fixedStep * transitionSpeed;
    sky::SceneObject& camera = object();
    camera.setPosition(sky::lerp(camera.position(), target->position(), share));
    const sky::Vec3 from = camera.eulerAngles();
    const sky::Vec3 to = target->eulerAngles();
    camera.setEulerAngles({sky::lerpAngle(from.x, to.x, share), sky::lerpAngle(from.y, to.y, share),
                           sky::lerpAngle(from.z, to.z, share)});
}

void CameraViewGamepLay::describe(sky::Schema<CameraViewGamepLay>& s) {
    s.field("transitionSpeed", &CameraViewGamepLay::transitionSpeed).field("currentView", &CameraViewGamepLay::currentView);
    s.op("MoveToTarget", &CameraViewGamepLay::MoveToTarget);
}

}  // namespace skyrook
