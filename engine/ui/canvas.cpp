/*
 * Maps between screen pixels and canvas units, reading the screen size anew on each call, and
 * looks up the sort order that applies to an object.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

namespace sky {

float canvasScale() {
    return std::min(static_cast<float>(Screen::width()) / canvasSize.x,
                    static_cast<float>(Screen::height()) / canvasSize.y);
}

// On a 1920 x 1200 screen the scale is min(1.5, 1.67) = 1.5; 120 pixels of height are left over,
// so the origin is (0, 60).
Vec2 canvasOrigin() {
    const Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    return (screen - canvasSize * canvasScale()) * 0.5f;
}

Vec2 screenToCanvas(Vec2 screenPos) { return (screenPos - canvasOrigin()) / canvasScale(); }

Vec2 canvasToScreen(Vec2 canvasPos) { return canvasPos * canvasScale() + canvasOrigin(); }

int Canvas::sortOrderOf(const SceneObject& object) {
    for (const SceneObject* o = &object; o != nullptr; o = o->parent())
        if (const Canvas* c = o->get<Canvas>()) return c->sortOrder;
    return 0;
}

void Canvas::describe(Schema<Canvas>& s) { s.field("sortOrder", &Canvas::sortOrder); }

}  // namespace sky
