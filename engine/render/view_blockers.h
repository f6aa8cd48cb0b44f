#pragma once
// Boxes that a camera keeps out of and nothing else knows about: the leaves of trees, which people
// walk under and the hero flies through, but which fill the picture when the camera enters them.
//
// Each component holds boxes in its object's space; while it is active, cameras' view checks see
// them (firstAlong). The physics never does.
#include <optional>
#include <vector>

#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {

class ViewBlockers : public Component {
public:
    /// Adds the box from `min` to `max` (object space).
    void add(Vec3 min, Vec3 max);
    std::size_t size() const { return boxes_.size(); }

    /// Metres along the unit `direction` from `origin`, within `maxDistance`, at which a sphere of
    /// `radius` moving along it first touches a box of an active ViewBlockers (0 when it starts in
    /// one); nothing when it touches none.
    static std::optional<float> firstAlong(Vec3 origin, Vec3 direction, float maxDistance, float radius);
    /// True when a sphere of `radius` at `point` overlaps a box of an active ViewBlockers.
    static bool touches(Vec3 point, float radius);

    void onEnable() override;
    void onDisable() override;

private:
    struct Box {
        Vec3 min, max;
    };
    std::optional<float> along(Vec3 origin, Vec3 direction, float maxDistance, float radius) const;

    std::vector<Box> boxes_;
    Box bounds_{Vec3(0), Vec3(0)};
};

}  // namespace sky
