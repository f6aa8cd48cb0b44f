/*
 * Waits until a finish point is known and the level is complete, then drives the main camera every
 * late frame. The first such frame stores the starting view and direction; later ones advance
 * age_, from which the camera's whole path is computed.
 */
#include "game/presentation/arrival_moment.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/state/game_constants.h"

namespace skyrook {

void ArrivalMoment::Watch(sky::SceneObject& finishPoint) { finish_ = &finishPoint; }

void ArrivalMoment::onLateFrame() {
    const sky::SceneObject* finish = finish_.tryGet();
    sky::Camera* camera = sky::Camera::main();
    if (finish == nullptr || camera == nullptr || !GameConstants::levelComplete) return;
    sky::SceneObject& view = camera->object();
    if (age_ < 0) {
        age_ = 0;
        for (sky::Ref<sky::SceneObject>& o : hiddenWhilePlaying)
            if (sky::SceneObject* hidden = o.tryGet()) hidden->hide();
        fromPosition_ = view.position();
        fromRotation_ = view.rotation();
        sky::Vec3 side = fromPosition_ - finish->position();
        side.y = 0;
        // A camera almost straight above the finish point leaves no usable direction to normalize,
        // so a fixed one stands in.
        side_ = glm::length(side) > 0.1f ? glm::normalize(side) : -sky::axis::forward;
    } else {
        age_ += sky::Time::delta();
    }
    const sky::Vec3 side = sky::angleAxis(turnSpeed * age_, sky::axis::up) * side_;
    const sky::Vec3 focus = finish->position() + sky::axis::up * 1.0f;
    const sky::Vec3 at = finish->position() + side * distance + sky::axis::up * height;
    // The floor of 0.01 s prevents a division by zero when blendSeconds is 0. With 0.6 s, an age
    // of 0.15 s gives t = 0.25 and eased = 0.0625 * 2.5 = 0.156, a gentle start.
    const float t = std::clamp(age_ / std::max(blendSeconds, 0.01f), 0.0f, 1.0f);
    const float eased = t * t * (3 - 2 * t);
    view.setPosition(glm::mix(fromPosition_, at, eased));
    view.setRotation(glm::slerp(fromRotation_, sky::lookRotation(glm::normalize(focus - at)), eased));
}

void ArrivalMoment::describe(sky::Schema<ArrivalMoment>& s) {
    s.field("distance", &ArrivalMoment::distance)
        .field("height", &ArrivalMoment::height)
        .field("blendSeconds", &ArrivalMoment::blendSeconds)
        .field("turnSpeed", &ArrivalMoment::turnSpeed)
        .field("hiddenWhilePlaying", &ArrivalMoment::hiddenWhilePlaying)
        .op("Watch", &ArrivalMoment::Watch);
}

}  // namespace skyrook
