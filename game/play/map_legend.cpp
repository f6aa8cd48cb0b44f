/*
 * Each late frame it walks the current level's object tree, collects the shown targets and finish
 * points, and lays one pooled icon over each. gather() fills the two lists and place() consumes
 * them, pairing icon i with point i. The lists hold raw pointers and are rebuilt from empty every
 * frame, so they describe only the latest walk.
 */
#include "game/play/map_legend.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "game/play/finish_point.h"
#include "game/play/game_play_script.h"
#include "game/state/registry.h"

namespace skyrook {

void MapLegend::onLateFrame() {
    targets_.clear();
    finishes_.clear();
    const GamePlayScript* play = registry::find(registry::gamePlay);
    if (play != nullptr) {
        const int level = play->currentLevel_No;
        // Levels count from 1 and the list from 0. With no controller, a level out of range or an
        // empty entry, both lists stay empty and place() hides every icon.
        if (level >= 1 && level <= static_cast<int>(play->LevelsObject.size()))
            if (const sky::SceneObject* content = play->LevelsObject[static_cast<size_t>(level - 1)].tryGet())
                gather(*content);
    }
    place(targetIcons, targets_);
    place(finishIcons, finishes_);
}

void MapLegend::gather(const sky::SceneObject& level) {
    for (const sky::SceneObject* child : level.children()) {
        // Skipping here drops the whole subtree, so children of a hidden object get no icon
        // either.
        if (!child->shownSelf() || child->destroyed()) continue;
        if (child->compareTag("car")) targets_.push_back(child);
        if (child->get<FinishPoint>() != nullptr) finishes_.push_back(child);
        gather(*child);
    }
}

void MapLegend::place(std::vector<sky::Ref<sky::SceneObject>>& icons, const std::vector<const sky::SceneObject*>& points) {
    const sky::Camera& camera = *mapCamera;
    const float lo = rim, hi = 1 - rim;
    for (size_t i = 0; i < icons.size(); ++i) {
        sky::SceneObject& icon = *icons[i];
        const bool marks = i < points.size();
        if (icon.shownSelf() != marks) icon.setShown(marks);
        if (!marks) continue;
        sky::Vec3 v = camera.worldToViewportPoint(points[i]->position());
        // Off the window: along the line from the window's middle towards it, onto the rim.
        const sky::Vec2 fromMiddle{v.x - 0.5f, v.y - 0.5f};
        const float reach = std::max(std::abs(fromMiddle.x), std::abs(fromMiddle.y));
        // With rim 0.06 the limit is 0.44. A point at (1.5, 0.75) lies (1, 0.25) from the middle,
        // so reach is 1 and it is pinned at (0.94, 0.61), keeping its direction.
        if (reach > 0.5f - rim) {
            const sky::Vec2 pinned = sky::Vec2{0.5f, 0.5f} + fromMiddle * ((0.5f - rim) / reach);
            v.x = std::clamp(pinned.x, lo, hi);
            v.y = std::clamp(pinned.y, lo, hi);
        }
        const sky::Vec3 screen = camera.viewportToScreenPoint({v.x, v.y, 0});
        // Moved by what its middle lacks, whatever its anchors.
        if (sky::UiRect* rect = icon.get<sky::UiRect>())
            rect->setAnchoredPosition(rect->anchoredPosition() + sky::screenToCanvas({screen.x, screen.y}) -
                                      rect->canvasRect().center());
    }
}

void MapLegend::describe(sky::Schema<MapLegend>& s) {
    s.field("mapCamera", &MapLegend::mapCamera)
        .field("targetIcons", &MapLegend::targetIcons)
        .field("finishIcons", &MapLegend::finishIcons)
        .field("rim", &MapLegend::rim);
}

}  // namespace skyrook
