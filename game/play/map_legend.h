#pragma once
// What the mini-map marks over the city its camera draws (the hero's own arrow is drawn by the
// map's renderer): an icon on each of the level's targets still to be brought in (its "car"-tagged
// objects: one that a finish point has counted is untagged and leaves the map) and one on each of
// its finish points. Icons are HUD images placed over the map's window where the map camera sees
// the point; a point outside the window sits on the window's rim, in its direction, so the player
// always knows which way to go. Icons beyond the pools' sizes are not drawn. While the map is
// closed nothing runs.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {
class Camera;
}

namespace skyrook {

class MapLegend : public sky::Component {
public:
    sky::Ref<sky::Camera> mapCamera;
    std::vector<sky::Ref<sky::SceneObject>> targetIcons;  // HUD images, anchored at the bottom left
    std::vector<sky::Ref<sky::SceneObject>> finishIcons;
    float rim = 0.06f;  // share of the window kept between a pinned icon and the window's edge

    void onLateFrame() override;

    /// The level's targets and finish points marked in the last frame, in icon order.
    const std::vector<const sky::SceneObject*>& markedTargets() const { return targets_; }
    const std::vector<const sky::SceneObject*>& markedFinishes() const { return finishes_; }

    static void describe(sky::Schema<MapLegend>& s);

private:
    /// Finds the level's targets and finish points under `level`.
    void gather(const sky::SceneObject& level);
    /// Shows `icons` over `points` and hides the rest.
    void place(std::vector<sky::Ref<sky::SceneObject>>& icons, const std::vector<const sky::SceneObject*>& points);

    std::vector<const sky::SceneObject*> targets_, finishes_;
};

}  // namespace skyrook
