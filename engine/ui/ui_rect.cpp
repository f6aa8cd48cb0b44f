/*
 * Works out where a UI object lies on the canvas by laying out its chain of parent rects first,
 * and tests rectangles for hits and overlaps. No layout is cached, so a changed anchor, position
 * or scale shows in the next call, at the price of a climb through the parents each time. The
 * active rects are listed per engine, joined on enable and left on disable.
 */
#include "engine/ui/ui_rect.h"

#include <algorithm>

#include "engine/core/engine_state.h"
#include "engine/ui/canvas.h"

namespace sky {
namespace {
struct ActiveRects {
    std::vector<UiRect*> rects;
};
}  // namespace

bool Rect::contains(Vec2 p) const {
    return size.x > 0 && size.y > 0 && p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
}

bool Rect::overlaps(const Rect& o) const {
    const bool areas = size.x > 0 && size.y > 0 && o.size.x > 0 && o.size.y > 0;
    return areas && min.x < o.max().x && o.min.x < max().x && min.y < o.max().y && o.min.y < max().y;
}

bool Rect::clearOf(const std::vector<Rect>& taken) const {
    return std::none_of(taken.begin(), taken.end(), [&](const Rect& t) { return overlaps(t); });
}

Rect::Exits Rect::exitsFrom(const Rect& o, float gap) const {
    // For a rect from 0 to 10 across and another from 4 to 20 with gap 2, left is 4 - 2 - 10 = -8
    // and right is 20 + 2 - 0 = 22.
    return {{0, o.max().y + gap - min.y}, {0, o.min.y - gap - max().y}, {o.min.x - gap - max().x, 0}, {o.max().x + gap - min.x, 0}};
}

UiRect::Layout UiRect::layout() const {
    Layout parent{{{0, 0}, canvasSize}, {1, 1}};
    if (const SceneObject* p = object().parent())
        if (const UiRect* parentRect = p->get<UiRect>()) parent = parentRect->layout();

    const Vec2 anchorLow = parent.rect.min + anchorMin * parent.rect.size;
    const Vec2 anchorHigh = parent.rect.min + anchorMax * parent.rect.size;
    const Vec2 ownScale(object().localScale());
    // In an 800 wide parent at scale 1, centre anchors, a middle pivot, position 10, size 100 and
    // own scale 2 give a pivot at 410, a span of 200 and a corner at 310.
    const Vec2 pivotPoint = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition() * parent.scale;
    const Vec2 span = (anchorHigh - anchorLow + size * parent.scale) * ownScale;
    const Vec2 corner = pivotPoint - pivot * span;
    // A negative size or scale mirrors the rect; keep min at the lower-left corner.
    const Vec2 low = glm::min(corner, corner + span);
    return {{low, glm::abs(span)}, parent.scale * ownScale};
}

Rect UiRect::canvasRect() const { return layout().rect; }

Vec2 UiRect::anchoredPosition() const {
    const Vec3 p = object().localPosition();
    return {p.x, p.y};
}

void UiRect::setAnchoredPosition(Vec2 offset) {
    const Vec3 p = object().localPosition();
    object().setLocalPosition({offset.x, offset.y, p.z});
}

const std::vector<UiRect*>& UiRect::active() { return engineState<ActiveRects>().rects; }

void UiRect::onEnable() { engineState<ActiveRects>().rects.push_back(this); }

void UiRect::onDisable() { std::erase(engineState<ActiveRects>().rects, this); }

void UiRect::describe(Schema<UiRect>& s) {
    s.field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("pivot", &UiRect::pivot)
        .field("size", &UiRect::size);
}

}  // namespace sky
