// How the UI is painted: each shape keeps its look while its inside is drawn flat, opaque pieces
// are drawn without blending, and what an opaque layer covers is not drawn at all.
#include "tests/desktop/desktop_fixture.h"

using namespace sky;
using namespace sky::desktop::testing;

namespace {

// Draws UI pieces in a real window, then checks single pixels of the picture and the painter's
// counts of what it drew, blended or left out. Each test aims a camera, builds a canvas with
// images or text on it and calls `frames`, whose returned picture `rgbAt` reads; `near` allows for
// small rounding differences. Expected colours come from `scaledRgb`, which scales a colour by a
// light factor, turns it into 0 to 255 numbers and ignores alpha. Screen y grows upwards.
Rgb scaledRgb(Color c, float by) {
    // Rounds instead of cutting off: a red of 0.9 at a light of 0.9 is 206.55 and becomes 207.
    return {static_cast<int>(std::lround(c.r * by * 255)), static_cast<int>(std::lround(c.g * by * 255)),
            static_cast<int>(std::lround(c.b * by * 255))};
}

}  // namespace

TEST_F(DesktopTest, SpriteAndRoundedPanelsKeepTheirRimsCornersAndLightWithoutSeams) {
    camera({0, 2, -6}, {0, 2, 0});
    SceneObject& ui = canvas();
    const Color orange{0.9f, 0.5f, 0.2f, 1};
    Image& sprite = box(ui, "Sprite", {100, 100}, {400, 300}).add<Image>();
    sprite.color = orange;
    sprite.sprite = "UISprite";
    const desktop::Pixels p = frames();

    // Lit from the top: 0.9 of its colour at the middle, nearly all of it just under the top rim.
    EXPECT_TRUE(near(rgbAt(p, {300, 250}), scaledRgb(orange, 0.9f), 3)) << rgbAt(p, {300, 250});
    // The box reaches from y 100 to 400, so this point lies 15 pixels below its top edge.
    EXPECT_TRUE(near(rgbAt(p, {300, 385}), scaledRgb(orange, 0.99f), 4)) << rgbAt(p, {300, 385});
    // A darker rim on the edge, and the rounded corner leaves the sky.
    EXPECT_LT(rgbAt(p, {100.5f, 250}).r, scaledRgb(orange, 0.85f).r) << rgbAt(p, {100.5f, 250});
    // Compares the corner with a point five pixels left of the box. The tolerance is wider because
    // these are two different places in the sky.
    EXPECT_TRUE(near(rgbAt(p, {101, 101}), rgbAt(p, {95, 101}), 10)) << "corner " << rgbAt(p, {101, 101});

    // Across the middle row the colour never jumps where the flat inside meets the shaded rim.
    for (float x = 104; x < 496; ++x) {
        const Rgb a = rgbAt(p, {x, 250}), b = rgbAt(p, {x + 1, 250});
        ASSERT_TRUE(near(a, b, 6)) << "at x " << x << ": " << a << " then " << b;
    }
    // Up a column the light grows smoothly too.
    for (float y = 106; y < 394; ++y) {
        const Rgb a = rgbAt(p, {300, y}), b = rgbAt(p, {300, y + 1});
        ASSERT_TRUE(near(a, b, 3)) << "at y " << y << ": " << a << " then " << b;
    }
}

// A "star" picture is a five-pointed star with a point up: its points are drawn, the notches
// between them and the square's corners show what lies behind.
TEST_F(DesktopTest, AStarPictureDrawsFivePointsWithTheBackgroundBetweenThem) {
    camera({0, 2, -6}, {0, 2, 0});
    SceneObject& ui = canvas();
    const Color yellow{1, 0.8f, 0.1f, 1};
    SceneObject& square = box(ui, "Star", {500, 200}, {200, 200});
    // Taken while the square has no Image yet, so it holds the background that must still show
    // around the star.
    const desktop::Pixels without = frames();
    const auto behind = [&](Vec2 at) { return rgbAt(without, at); };
    Image& star = square.add<Image>();
    star.color = yellow;
    star.sprite = "star";
    const desktop::Pixels p = frames();
    const Vec2 centre{600, 300};
    const float kPi = 3.14159265f;
    // A point `share` of the way from the centre to the square's edge, 100 pixels off, turned
    // clockwise from up. For example 72 degrees at 0.5 lands about 48 to the right and 15 up, near
    // (648, 315).
    const auto along = [&](float degreesFromUp, float share) {
        const float a = degreesFromUp * kPi / 180;
        return centre + Vec2{std::sin(a), std::cos(a)} * (100 * share);
    };
    EXPECT_TRUE(near(rgbAt(p, centre), scaledRgb(yellow, 1), 3)) << rgbAt(p, centre);
    for (int point = 0; point < 5; ++point) {
        SCOPED_TRACE(point);
        const float toPoint = 72.0f * static_cast<float>(point);
        EXPECT_TRUE(near(rgbAt(p, along(toPoint, 0.5f)), scaledRgb(yellow, 1), 3)) << "a point is missing";
        // 36 degrees is halfway between two points. For the first notch that gives about (641,
        // 357), 70 pixels from the centre.
        const Vec2 notch = along(toPoint + 36, 0.7f);
        EXPECT_TRUE(near(rgbAt(p, notch), behind(notch), 6)) << "a notch is filled: " << rgbAt(p, notch);
    }
    // Five pixels in from two opposite corners, about 134 from the centre, while the points reach
    // at most 100.
    for (Vec2 corner : {Vec2{505, 205}, Vec2{695, 395}}) EXPECT_TRUE(near(rgbAt(p, corner), behind(corner), 6)) << "a corner is filled";
}

TEST_F(DesktopTest, OpaqueFlatRectanglesDrawWithoutBlendingAndTextBlends) {
    camera({0, 2, -6}, {0, 2, 0});
    SceneObject& ui = canvas();
    box(ui, "A", {100, 100}, {200, 100}).add<Image>().color = {1, 0, 0, 1};
    box(ui, "B", {400, 100}, {200, 100}).add<Image>().color = {0, 1, 0, 1};
    frames();
    EXPECT_EQ(desktop->uiCounts().drawn, 2);
    // Checked before any text or see-through piece exists, as either would need blending.
    EXPECT_EQ(desktop->uiCounts().blendedDraws, 0);

    Text& label = box(ui, "Label", {700, 100}, {300, 100}).add<Text>();
    label.text = "Play";
    box(ui, "Shade", {100, 300}, {200, 100}).add<Image>().color = {0, 0, 0, 0.5f};
    const desktop::Pixels p = frames();
    EXPECT_EQ(desktop->uiCounts().drawn, 4);
    // A lower bound only: the test does not fix how many draws the text and the shade are split
    // into.
    EXPECT_GE(desktop->uiCounts().blendedDraws, 1);
    EXPECT_TRUE(near(rgbAt(p, {200, 150}), {255, 0, 0}, 2));
    EXPECT_TRUE(near(rgbAt(p, {500, 150}), {0, 255, 0}, 2));
}

TEST_F(DesktopTest, WhatALaterOpaqueRectangleCoversIsNotDrawn) {
    struct Case {
        const char* what;
        Vec2 min, size;
        Color color;
        bool coversTheLabel;
    };
    // The rectangle and its label span (100, 100) to (500, 300). A cover from 50 with size 600 by
    // 300 reaches (650, 350) and hides both; one 200 wide ends at x 250 and hides only a part.
    const Case cases[] = {
        {"opaque, over all of it", {50, 50}, {600, 300}, {0, 0, 1, 1}, true},
        {"opaque, over part of it", {50, 50}, {200, 300}, {0, 0, 1, 1}, false},
        {"translucent", {50, 50}, {600, 300}, {0, 0, 1, 0.9f}, false},
        {"opaque, but round", {50, 50}, {600, 300}, {0, 0, 1, 1}, false},
    };
    camera({0, 2, -6}, {0, 2, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& ui = canvas();
        box(ui, "Under", {100, 100}, {400, 200}).add<Image>().color = {1, 0, 0, 1};
        Text& label = box(ui, "Label", {100, 100}, {400, 200}).add<Text>();
        label.text = "Hidden";
        Image& cover = box(ui, "Cover", c.min, c.size).add<Image>();
        cover.color = c.color;
        // The case's own wording picks the sprite: only a text holding "round" gets the circle, so
        // rewording a case can change what it tests.
        if (std::string(c.what).find("round") != std::string::npos) cover.sprite = "circle";
        frames();
        const desktop::Painter::Counts counts = desktop->uiCounts();
        if (c.coversTheLabel) {
            // The two are the red rectangle and its label; the one piece drawn is the cover.
            EXPECT_EQ(counts.covered, 2);
            EXPECT_EQ(counts.drawn, 1);
        } else {
            EXPECT_EQ(counts.covered, 0);
            EXPECT_EQ(counts.drawn, 3);
        }
        // Each turn builds a new canvas, so the old one is hidden to keep its three pieces out of
        // the next case's counts.
        ui.hide();
    }
}

TEST_F(DesktopTest, AnOpaqueFullScreenLayerLeavesTheCamerasUndrawn) {
    camera({0, 2, -6}, {0, 0.5f, 0});
    mesh("Box", MeshShape::Box, {0, 0.5f, 0}, {1, 0, 0, 1});
    SceneObject& ui = canvas();
    SceneObject& background = engine.scene().create("Background", &ui);
    UiRect& whole = background.add<UiRect>();
    // Anchored to opposite corners of its parent with no size added, the rectangle stretches over
    // the whole canvas.
    whole.anchorMin = {0, 0};
    whole.anchorMax = {1, 1};
    whole.size = {0, 0};
    Image& image = background.add<Image>();

    image.color = {0.07f, 0.1f, 0.22f, 0.5f};
    frames();
    EXPECT_EQ(desktop->sceneCounts().meshes, 1) << "a see-through layer shows the picture under it";
    EXPECT_EQ(desktop->sceneCounts().cameras, 1);

    // Only the alpha changes from the step before, so it alone decides whether the mesh and camera
    // are drawn.
    image.color = {0.07f, 0.1f, 0.22f, 1};
    const desktop::Pixels p = frames();
    EXPECT_EQ(desktop->sceneCounts().meshes, 0);
    EXPECT_EQ(desktop->sceneCounts().cameras, 0);
    // 0.07, 0.1 and 0.22 of 255 are 17.85, 25.5 and 56.1, which round to 18, 26 and 56.
    EXPECT_TRUE(near(rgbAt(p, {640, 360}), {18, 26, 56}, 2)) << rgbAt(p, {640, 360});
    EXPECT_TRUE(near(rgbAt(p, {0, 0}), {18, 26, 56}, 2)) << rgbAt(p, {0, 0});
}
