#pragma once
// Draws a scene's UI after the 3D: every shown object with a UiRect, in the order the UI system
// routes pointers by (a higher Canvas sortOrder above, then later in the tree's pre-order above),
// hidden objects and their trees skipped. On one object the Image comes first, then a Slider's or
// Scrollbar's own track and handle, then the Text.
//
// Looks: an Image is its colour (darker while a Button on the same object is pressed), a share of
// it from the left when its fillAmount is below 1; an Image with a sprite name has a procedural look
// instead of the picture (round when the name says circle, knob, dot or round; otherwise a rounded
// panel lit from the top). A Slider draws a track, a fill up to its value and a round handle; a
// Scrollbar a track and a handle of its size at its value. Texts use the UI font at fontSize canvas
// units. Rects and sizes are canvas units fitted to the window with letterboxing (ui/canvas.h).
#include "desktop/painter.h"
#include "engine/core/scene.h"

namespace sky::desktop {

/// Multiplier of a pressed button's colour.
inline constexpr float kPressedShade = 0.7f;

/// Draws the UI of `scene` into `painter`, which has begun a picture of the screen's size.
void drawUi(const Scene& scene, Painter& painter);

/// The frame around the focused control (engine/ui/menu_focus.h), drawn over the UI.
inline const Color kFocusFrameColor{1, 0.84f, 0.2f, 1};
void drawFocusFrame(const SceneObject& control, Painter& painter);

/// The look that stands in for the picture named `sprite`.
Shape spriteShape(const std::string& sprite);

}  // namespace sky::desktop
