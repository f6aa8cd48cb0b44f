/*
 * Works through the labels in list order, against a growing list of occupied rects that begins
 * with the shown panels. For each label, escape() builds candidate moves and picks the shortest
 * that fits, so earlier labels have priority over later ones.
 */
#include "game/presentation/label_clearance.h"

#include <array>
#include <glm/geometric.hpp>

#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace skyrook {
namespace {

bool onCanvas(const sky::Rect& r) {
    return r.min.x >= 0 && r.min.y >= 0 && r.max().x <= sky::canvasSize.x && r.max().y <= sky::canvasSize.y;
}

}  // namespace

void LabelClearance::onStart() {
    placed_.clear();
    for (sky::Ref<sky::UiRect>& label : labels) placed_.push_back(label->anchoredPosition());
}

void LabelClearance::onLateFrame() {
    std::vector<sky::Rect> taken;
    for (sky::Ref<sky::UiRect>& panel : panels)
        if (panel->Component::active() && panel->object().shownInTree()) taken.push_back(panel->canvasRect());
    for (size_t i = 0; i < labels.size() && i < placed_.size(); ++i) {
        sky::UiRect& label = *labels[i];
        // Put back first, so that the rect is measured from the stored position and last frame's
        // move is not added to this one's.
        label.setAnchoredPosition(placed_[i]);
        if (!label.Component::active() || !label.object().shownInTree()) continue;
        const sky::Rect at = label.canvasRect();
        const sky::Vec2 by = escape(at, taken);
        label.setAnchoredPosition(placed_[i] + by);
        // Recorded even when the label did not move, so later labels keep off it too.
        taken.push_back(at.moved(by));
    }
}

sky::Vec2 LabelClearance::escape(const sky::Rect& label, const std::vector<sky::Rect>& taken) const {
    if (label.clearOf(taken)) return {0, 0};
    // Out of one rect, then, where another is in the way, out of that one too.
    auto outOf = [&](const sky::Rect& r, const sky::Rect& t) {
        const sky::Rect::Exits e = r.exitsFrom(t, gap);
        return std::array<sky::Vec2, 4>{e.up, e.down, e.left, e.right};
    };
    // Candidates go at most two steps deep: four exits from each overlapped rect, and four more
    // from every rect that such an exit lands on.
    std::vector<sky::Vec2> tries;
    for (const sky::Rect& t : taken) {
        if (!label.overlaps(t)) continue;
        for (const sky::Vec2 first : outOf(label, t)) {
            tries.push_back(first);
            const sky::Rect there = label.moved(first);
            for (const sky::Rect& next : taken)
                if (there.overlaps(next))
                    for (const sky::Vec2 second : outOf(there, next)) tries.push_back(first + second);
        }
    }
    sky::Vec2 best{0, 0};
    float bestLength = -1;
    for (const sky::Vec2 by : tries) {
        const sky::Rect there = label.moved(by);
        // Each candidate is tested against all the rects, since a second step may land on a third
        // one.
        if (!onCanvas(there) || !there.clearOf(taken)) continue;
        const float length = glm::length(by);
        // On equal lengths the earlier candidate stays, so from a single rect up wins over down,
        // left and right.
        if (bestLength < 0 || length < bestLength) {
            best = by;
            bestLength = length;
        }
    }
    return best;
}

void LabelClearance::describe(sky::Schema<LabelClearance>& s) {
    s.field("labels", &LabelClearance::labels).field("panels", &LabelClearance::panels).field("gap", &LabelClearance::gap);
}

}  // namespace skyrook
