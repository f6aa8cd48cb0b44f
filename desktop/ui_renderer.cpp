/*
 * Painting works on a flat list rather than on the tree. collect() walks the scene from each root
 * and notes the objects to paint, drawUi() sorts that list and turns each canvas rect into screen
 * units, and the draw helpers issue the Painter calls. The helpers get `min` and `size` already
 * scaled, so only lengths given in canvas units, such as the sprite corner, still need the scale.
 * drawFocusFrame() stands apart from the list and does its own conversion; it has to be called
 * after drawUi() to lie on top.
 */
#include "desktop/ui_renderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"

namespace sky::desktop {
namespace {

const Color kTrack{0.16f, 0.17f, 0.2f, 0.9f};
const Color kSliderFill{0.98f, 0.76f, 0.22f, 1};
const Color kHandle{0.96f, 0.96f, 0.96f, 1};
constexpr float kSpriteCorner = 10;  // canvas units

struct Drawn {
    const SceneObject* object;
    int sortOrder;
};

// A hidden or destroyed object ends the walk for its whole subtree, while a missing or inactive
// UiRect leaves out just that object and its children are still visited. The parent is pushed
// before its children, which the stable sort in drawUi() relies on.
void collect(const SceneObject& object, std::vector<Drawn>& out) {
    if (!object.shownSelf() || object.destroyed()) return;
    if (const UiRect* rect = object.get<UiRect>(); rect != nullptr && rect->Component::active())
        out.push_back({&object, Canvas::sortOrderOf(object)});
    for (const SceneObject* child : object.children()) collect(*child, out);
}

template <class T>
const T* activeOn(const SceneObject& object) {
    const T* c = object.get<T>();
    return c != nullptr && c->active() ? c : nullptr;
}

// Alpha stays as it is, so that a darkened image is no more transparent than before.
Color shaded(Color c, float by) { return {c.r * by, c.g * by, c.b * by, c.a}; }

// Radians clockwise from the screen's up to where the object's turned up axis points on the screen
// (a UI object turned half round about y shows mirrored, so it turns the other way).
float screenTurn(const SceneObject& object) {
    // x goes first into atan2 to measure from up instead of from the right: an unturned object has
    // up (0, 1) and gives 0, one whose up points right has (1, 0) and gives pi/2.
    const Vec3 up = object.rotation() * axis::up;
    return std::atan2(up.x, up.y);
}

void drawImage(const Image& image, const SceneObject& object, Vec2 min, Vec2 size, float scale, Painter& painter) {
    const Button* button = activeOn<Button>(object);
    const Color color = button != nullptr && button->pressed() ? shaded(image.color, kPressedShade) : image.color;
    const Shape shape = image.sprite.empty() ? Shape::Plain : spriteShape(image.sprite);
    // The painter's parameter depends on the shape: an angle in radians for an arrow, otherwise a
    // corner radius in screen units.
    const float parameter = shape == Shape::Arrow ? screenTurn(object) : kSpriteCorner * scale;
    painter.rect(min, size, color, shape, parameter, std::clamp(image.fillAmount, 0.0f, 1.0f));
}

void drawSlider(const Slider& slider, Vec2 min, Vec2 size, Painter& painter) {
    const float t = slider.normalizedValue();
    // The track takes 35% of the height, but at least 2, and is centred: a height of 40 gives a
    // track of 14 that starts 13 from the edge.
    const float trackHeight = std::max(size.y * 0.35f, 2.0f);
    const Vec2 trackMin{min.x, min.y + (size.y - trackHeight) * 0.5f};
    painter.rect(trackMin, {size.x, trackHeight}, kTrack, Shape::Rounded, trackHeight * 0.5f);
    painter.rect(trackMin, {size.x, trackHeight}, kSliderFill, Shape::Rounded, trackHeight * 0.5f, t);
    const float knob = size.y;
    // The knob is centred on the value, so at 0 and at 1 half of it reaches beyond the rect.
    painter.rect({min.x + size.x * t - knob * 0.5f, min.y}, {knob, knob}, kHandle, Shape::Round);
}

void drawScrollbar(const Scrollbar& bar, Vec2 min, Vec2 size, Painter& painter) {
    const float handle = size.x * std::clamp(bar.size, 0.0f, 1.0f);
    // The handle travels only over the width it leaves free: at width 200, size 0.25 and value 0.5
    // it is 50 wide and starts at 75. A size of 1 leaves no travel, whatever the value.
    const float x = min.x + (size.x - handle) * std::clamp(bar.value, 0.0f, 1.0f);
    const float corner = size.y * 0.5f;
    painter.rect(min, size, kTrack, Shape::Rounded, corner);
    painter.rect({x, min.y}, {handle, size.y}, kHandle, Shape::Rounded, corner);
}

}  // namespace

Shape spriteShape(const std::string& sprite) {
    std::string name = sprite;
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char beyond ASCII can have.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.find("arrow") != std::string::npos) return Shape::Arrow;
    if (name == "star" || name.ends_with("_star")) return Shape::Star;  // not "start"
    for (const char* round : {"circle", "knob", "dot", "round"})
        if (name.find(round) != std::string::npos) return Shape::Round;
    return Shape::Sprite;
}

void drawUi(const Scene& scene, Painter& painter) {
    std::vector<Drawn> drawn;
    for (const SceneObject* root : scene.roots()) collect(*root, drawn);
    // The sort must be stable: objects with equal sortOrder keep their pre-order, so children
    // still paint over their parents.
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.sortOrder < b.sortOrder; });

    const float scale = canvasScale();
    for (const Drawn& d : drawn) {
        const SceneObject& object = *d.object;
        // No null check is needed, since collect() lists only objects that have a UiRect.
        const Rect rect = object.get<UiRect>()->canvasRect();
        const Vec2 min = canvasToScreen(rect.min), size = rect.size * scale;
        if (const Image* image = activeOn<Image>(object)) drawImage(*image, object, min, size, scale, painter);
        if (const Slider* slider = activeOn<Slider>(object)) drawSlider(*slider, min, size, painter);
        if (const Scrollbar* bar = activeOn<Scrollbar>(object)) drawScrollbar(*bar, min, size, painter);
        if (const Text* text = activeOn<Text>(object))
            painter.text(text->text, min, size, static_cast<int>(std::lround(static_cast<float>(text->fontSize) * scale)),
                         text->color, text->alignment);
    }
}

void drawFocusFrame(const SceneObject& control, Painter& painter) {
    const UiRect* rect = control.get<UiRect>();
    if (rect == nullptr) return;
    const float scale = canvasScale();
    // At scale 1 the frame is 5 thick with a gap of 3, so it starts 8 outside the control and a
    // control of 100 by 40 gets a frame of 116 by 56. The lower limit of 3 keeps it visible in
    // small windows.
    const float thick = std::max(3.0f, 5 * scale), gap = 3 * scale;
    const Rect r = rect->canvasRect();
    const Vec2 min = canvasToScreen(r.min) - Vec2{gap + thick, gap + thick};
    const Vec2 size = r.size * scale + Vec2{2 * (gap + thick), 2 * (gap + thick)};
    painter.rect(min, {size.x, thick}, kFocusFrameColor);
    painter.rect({min.x, min.y + size.y - thick}, {size.x, thick}, kFocusFrameColor);
    // The side bars are shortened by the thickness at both ends, so the corners are painted once,
    // by the top and bottom bars.
    painter.rect({min.x, min.y + thick}, {thick, size.y - 2 * thick}, kFocusFrameColor);
    painter.rect({min.x + size.x - thick, min.y + thick}, {thick, size.y - 2 * thick}, kFocusFrameColor);
}

}  // namespace sky::desktop
