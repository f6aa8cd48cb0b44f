#pragma once
// Placement of a UI object on the canvas.
//
// A UiRect is laid out inside the rect of its parent's UiRect, or inside the whole canvas when the
// parent has none. Anchors are fractions of the parent rect; `size` is added to the span between
// the anchors (with both anchors at one point it is simply the size; with anchors at the parent's
// corners, size (0, 0) fills the parent). The pivot, a fraction of the object's own rect, sits at
// the anchor point plus the object's local position (x, y), so moving, tweening or copying a UI
// object's local position moves it on the canvas. The local scale (x, y) of the object scales its
// rect about the pivot, and with it every UI descendant. Rotation is not used for layout.
#include <vector>

#include "engine/core/schema.h"

namespace sky {

/// Axis-aligned rectangle in canvas units.
struct Rect {
    Vec2 min{0, 0};
    Vec2 size{0, 0};

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    /// Edges included; a rect without area contains nothing.
    bool contains(Vec2 p) const;
    /// The two share some area (touching edges do not count; a rect without area shares none).
    bool overlaps(const Rect& other) const;

    // For placing a rect clear of others (labels and banners off the panels, the frame-time line).
    /// This rect moved by `by`.
    Rect moved(Vec2 by) const { return {min + by, size}; }
    /// It overlaps none of `taken`.
    bool clearOf(const std::vector<Rect>& taken) const;
    /// The four straight moves that take it just out of `other`, `gap` apart.
    struct Exits {
        Vec2 up, down, left, right;
    };
    Exits exitsFrom(const Rect& other, float gap) const;
};

class UiRect final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};

    /// Offset of the pivot from the anchor point: the object's local position (x, y).
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 offset);
    /// Where the object lies on the canvas, from its parents' layout; computed on each call.
    Rect canvasRect() const;
    bool contains(Vec2 canvasPoint) const { return canvasRect().contains(canvasPoint); }

    /// Every active UiRect of the current engine (those on shown objects), in no particular order.
    /// Transient: enabling or disabling any UiRect changes it.
    static const std::vector<UiRect*>& active();

    void onEnable() override;
    void onDisable() override;
    static void describe(Schema<UiRect>& s);

private:
    struct Layout {
        Rect rect;
        Vec2 scale{1, 1};  // canvas units per layout unit of this object's children
    };
    Layout layout() const;
};

}  // namespace sky
