/*
 * Gathers the canvas rects of the shown panels each late frame, then takes the labels in list
 * order: each is reset, measured, moved and added to the same list. Earlier labels therefore have
 * priority and later ones give way to them. onStart() must have stored the starting positions
 * first.
 */
#include "game/presentation/label_clearance.h"

#include <glm/geometric.hpp>

#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace skyrook {
namespace {

bool onCanvas(const sky::Rect& r) {
    return r.min.x >= 0 && r.min.y >= 0 && r.max().x <= sky::canvasSize.x && r.max().y <= sky::canvasSize.y;
}

sky::Rect moved(const sky::Rect& r, sky::Vec2 by) { return {r.min + by, r.size}; }

bool clearOf(const sky::Rect& r, const std::vector<sky::Rect>& taken) {
    for (const sky::Rect& t : taken)
        if (r.overlaps(t)) return false;
    return true;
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
        // Back to the stored position before measuring: escape() returns a move from there, and
        // measuring the shifted label would make it jump back and forth between frames.
        label.setAnchoredPosition(placed_[i]);
        if (!label.Component::active() || !label.object().shownInTree()) continue;
        const sky::Rect at = label.canvasRect();
        const sky::Vec2 by = escape(at, taken);
        label.setAnchoredPosition(placed_[i] + by);
        // Added even when no move was found, so later labels avoid this one where it stands.
        taken.push_back(moved(at, by));
    }
}

sky::Vec2 LabelClearance::escape(const sky::Rect& label, const std::vector<sky::Rect>& taken) const {
    if (clearOf(label, taken)) return {0, 0};
    // Out of one rect, then, where another is in the way, out of that one too.
    auto outOf = [&](const sky::Rect& r, const sky::Rect& t) {
        // In order +y, -y, -x, +x. With gap 6, a label at x 100..200, y 50..80 over a panel at x
        // 150..300, y 0..60 gets +16, -86, -56 and +206; the first is the shortest and puts the
        // label at y 66..96.
        return std::vector<sky::Vec2>{{0, t.max().y + gap - r.min.y},
                                      {0, t.min.y - gap - r.max().y},
                                      {t.min.x - gap - r.max().x, 0},
                                      {t.max().x + gap - r.min.x, 0}};
    };
    std::vector<sky::Vec2> tries;
    for (const sky::Rect& t : taken) {
        if (!label.overlaps(t)) continue;
        for (const sky::Vec2 first : outOf(label, t)) {
            tries.push_back(first);
            const sky::Rect there = moved(label, first);
            // The second step starts from the moved rect, so first + second is the whole move from
            // the label's own place.
            for (const sky::Rect& next : taken)
                if (there.overlaps(next))
                    for (const sky::Vec2 second : outOf(there, next)) tries.push_back(first + second);
        }
    }
    sky::Vec2 best{0, 0};
    float bestLength = -1;
    for (const sky::Vec2 by : tries) {
        const sky::Rect there = moved(label, by);
        if (!onCanvas(there) || !clearOf(there, taken)) continue;
        const float length = glm::length(by);
        // Strictly shorter, so on a tie the earlier try wins; -1 marks that none has fitted yet.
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
