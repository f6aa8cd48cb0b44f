// Where the F3 frame-time line goes: the first window spot that covers none of what the UI shows.
#include <gtest/gtest.h>

#include "desktop/overlay_place.h"

using namespace sky;
using namespace sky::desktop;

namespace {

// Window size, size of the line and the gap kept to the window's edges, in the same units as the
// rectangles below.
const Vec2 kWindow{1280, 720};
const Vec2 kLine{600, 32};
constexpr float kMargin = 8;

TEST(OverlayPlaceTest, TheLineTakesTheFirstSpotNothingShownCovers) {
    // Lower left corners of the line: centred at (1280 - 600) / 2 = 340, on the right at 1280 -
    // 600 - 8 = 672, at the top at 720 - 32 - 8 = 680.
    const Vec2 bottomCentre{340, 8}, bottomLeft{8, 8}, bottomRight{672, 8}, topLeft{8, 680}, topRight{672, 680};
    // Rectangles are given as corner and size, so this one spans x 24 to 254 and y 636 to 700 and
    // cuts into the top left spot.
    const Rect cashTopLeft{{24, 636}, {230, 64}};
    const Rect joystick{{24, 24}, {200, 200}};
    const Rect powers{{1000, 24}, {260, 260}};
    const Rect strip{{0, 0}, {1280, 40}};  // something along the whole bottom
    const Rect pause{{1168, 612}, {88, 88}};
    struct Case {
        const char* what;
        std::vector<Rect> taken;
        Vec2 spot;
    } cases[] = {
        {"an empty screen", {}, bottomCentre},
        {"the HUD: cash top left, stick and powers at the bottom corners", {cashTopLeft, joystick, powers, pause}, bottomCentre},
        {"the bottom centre taken", {{{620, 0}, {40, 60}}}, bottomLeft},
        {"the bottom centre and left taken", {{{620, 0}, {40, 60}}, joystick}, bottomRight},
        {"the whole bottom taken", {strip}, topLeft},
        {"the bottom and the cash panel taken", {strip, cashTopLeft}, topRight},
        {"everything taken", {strip, cashTopLeft, pause}, bottomCentre},
    };
    // The cases block the spots one after another. With all of them blocked the first is used
    // again, so a place always comes back.
    for (const Case& c : cases) {
        const Vec2 at = clearSpot(kLine, kWindow, kMargin, c.taken);
        EXPECT_EQ(at, c.spot) << c.what;
    }
}

}  // namespace
