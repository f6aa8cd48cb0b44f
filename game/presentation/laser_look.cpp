#include "game/presentation/laser_look.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/render/line_renderer.h"

namespace skyrook {

void LaserLook::onLateFrame() {
    clock_ += sky::Time::delta();
    const int count = beam->positionCount();
    if (count < 2) return;
    const sky::Vec3 from = beam->worldPosition(0), to = beam->worldPosition(count - 1);
    const sky::Vec3 d = to - from;
    const bool struck = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < strikeReach;
    sky::SceneObject& s = *spark;
    if (s.shownSelf() != struck) s.setShown(struck);
    if (!struck) return;
    s.setPosition(to);
    const float flicker = sparkSize * (0.75f + 0.25f * std::sin(clock_ * 47) + 0.15f * std::sin(clock_ * 83));
    s.setLocalScale({flicker, flicker, flicker});
}

void LaserLook::describe(sky::Schema<LaserLook>& s) {
    s.field("beam", &LaserLook::beam)
        .field("spark", &LaserLook::spark)
        .field("sparkSize", &LaserLook::sparkSize)
        .field("strikeReach", &LaserLook::strikeReach);
}

}  // namespace skyrook
