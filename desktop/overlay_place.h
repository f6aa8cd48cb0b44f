#pragma once
// Where the F3 frame-time line goes: the first of a few window spots (bottom centre, bottom left,
// bottom right, top left, top right) where it covers nothing a player reads or presses: no panel,
// control or text of the UI (whatever the ad banner has moved, as it lies now) and no ad banner.
// Full-screen layers (backgrounds, fades) do not count. When every spot is taken it goes to the
// bottom centre, which no screen's cash or title panel uses.
#include <vector>

#include "engine/ui/ui_rect.h"

namespace sky::desktop {

/// What the UI shows now, in window pixels from the bottom-left: every shown UiRect carrying a
/// visible image or a text, less those covering half the canvas or more.
std::vector<Rect> shownPanels();

/// The lower-left corner, in window pixels, of a box of `size` in a window of `window` pixels,
/// `margin` pixels in from the edges, clear of `taken` where one of the spots allows.
Vec2 clearSpot(Vec2 size, Vec2 window, float margin, const std::vector<Rect>& taken);

}  // namespace sky::desktop
