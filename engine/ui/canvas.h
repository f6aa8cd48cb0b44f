#pragma once
// Canvas space and UI roots.
//
// The UI is laid out on a canvas of the reference size, 1280 x 720 units, origin at the
// bottom-left. The canvas is fitted into the screen by one uniform scale and centred, leaving bars
// at the sides or at the top and bottom when the screen's shape differs (letterboxing).
#include "engine/core/schema.h"
#include "engine/core/screen.h"

namespace sky {

inline constexpr Vec2 canvasSize{Screen::referenceWidth, Screen::referenceHeight};

/// Screen pixels per canvas unit for the current screen size.
float canvasScale();
/// Screen position, in pixels from the bottom-left, of the canvas origin.
Vec2 canvasOrigin();
Vec2 screenToCanvas(Vec2 screenPos);
Vec2 canvasToScreen(Vec2 canvasPos);

/// Marks the root of a UI tree. Trees of a higher sortOrder draw above the others and receive
/// pointers first; an object under no Canvas counts as order 0.
class Canvas : public Component {
public:
    int sortOrder = 0;

    /// sortOrder of the nearest Canvas on `object` or above it, 0 when there is none.
    static int sortOrderOf(const SceneObject& object);
    static void describe(Schema<Canvas>& s);
};

}  // namespace sky
