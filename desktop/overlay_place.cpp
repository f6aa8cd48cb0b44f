/*
 * Finds a free spot for an overlay box in two steps: shownPanels turns the visible UI into window
 * rectangles, and clearSpot tries fixed spots in order against such a list. The two share no
 * state, so a caller can add rectangles of its own in between.
 */
#include "desktop/overlay_place.h"

#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"

namespace sky::desktop {
namespace {

template <class T>
const T* activeOn(const SceneObject& object) {
    const T* c = object.get<T>();
    return c != nullptr && c->active() ? c : nullptr;
}

// An alpha of 0.02 or less counts as invisible, and so does text that is empty or all spaces.
bool seen(const SceneObject& object) {
    if (const Image* image = activeOn<Image>(object); image != nullptr && image->color.a > 0.02f) return true;
    const Text* text = activeOn<Text>(object);
    return text != nullptr && text->color.a > 0.02f && text->text.find_first_not_of(' ') != std::string::npos;
}

}  // namespace

std::vector<Rect> shownPanels() {
    std::vector<Rect> out;
    const float scale = canvasScale();
    // Half the canvas area: on a 1000 by 600 canvas, a 1000 by 300 panel reaches the limit and is
    // left out.
    const float layer = canvasSize.x * canvasSize.y * 0.5f;
    for (const UiRect* rect : UiRect::active()) {
        const SceneObject& object = rect->object();
        if (!object.shownInTree() || !seen(object)) continue;
        const Rect r = rect->canvasRect();
        if (r.size.x * r.size.y >= layer) continue;
        out.push_back({canvasToScreen(r.min), r.size * scale});
    }
    return out;
}

Vec2 clearSpot(Vec2 size, Vec2 window, float margin, const std::vector<Rect>& taken) {
    const float left = margin, centre = (window.x - size.x) * 0.5f, right = window.x - size.x - margin;
    const float bottom = margin, top = window.y - size.y - margin;
    const Vec2 spots[] = {{centre, bottom}, {left, bottom}, {right, bottom}, {left, top}, {right, top}};
    for (const Vec2 spot : spots) {
        if (Rect{spot, size}.clearOf(taken)) return spot;
    }
    return spots[0];
}

}  // namespace sky::desktop
