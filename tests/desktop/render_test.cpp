// What the window shows: the cameras' pictures, the UI on top, letterboxing.
#include "engine/render/line_renderer.h"
#include "tests/desktop/desktop_fixture.h"

using namespace sky;
using namespace sky::desktop::testing;

namespace {

// Loose bounds, because lighting changes how bright a red surface comes out; only the clear lead
// of red over the others counts.
bool isRed(Rgb c) { return c.r > 150 && c.g < 50 && c.b < 50; }
bool isYellowish(Rgb c) { return c.r > 180 && c.g > 150 && c.b < 90; }

// Walks the pixels of a box in window coordinates, with the upper ends left out, so boxes that
// share an edge do not count a pixel twice.
int countIn(const desktop::Pixels& p, Vec2 min, Vec2 max, bool (*match)(Rgb)) {
    int n = 0;
    for (int y = static_cast<int>(min.y); y < static_cast<int>(max.y); ++y)
        for (int x = static_cast<int>(min.x); x < static_cast<int>(max.x); ++x)
            if (match(rgbAt(p, {static_cast<float>(x), static_cast<float>(y)}))) ++n;
    return n;
}

// Pixels of one column that match, from y0 to y1.
int runOf(const desktop::Pixels& p, float x, float y0, float y1, bool (*match)(Rgb)) {
    // Matches are added up even when they do not touch, so the test function must not fit anything
    // else in the column.
    int n = 0;
    for (float y = y0; y < y1; ++y) n += match(rgbAt(p, {x, y})) ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(DesktopTest, CameraPictureShowsTheBoxOnTheGroundUnderTheSkyWithTheUiAbove) {
    Camera& cam = camera({0, 2, -6}, {0, 0.5f, 0});
    mesh("Ground", MeshShape::Plane, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1});
    mesh("Box", MeshShape::Box, {0, 0.5f, 0}, {1, 0, 0, 1});
    SceneObject& ui = canvas();
    int clicks = 0;
    SceneObject& play = button(ui, "Play", {100, 100}, {200, 80}, Color::white(), &clicks).object();
    SceneObject& label = box(ui, "Label", {800, 560}, {300, 80});
    Text& text = label.add<Text>();
    text.text = "Hello";
    text.color = {1, 0.85f, 0, 1};
    text.fontSize = 48;

    const desktop::Pixels p = frames(2);
    // The window is as large as the 1280 x 720 canvas, so canvas units can be used directly as
    // pixels below.
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);

    // Points of the world are projected through the camera rather than written as pixels, so they
    // follow if the camera is moved. Vec2 drops the depth.
    const Rgb boxPixel = rgbAt(p, Vec2(cam.worldToScreenPoint({0, 0.5f, 0})));
    EXPECT_TRUE(isRed(boxPixel)) << boxPixel;
    const Rgb ground = rgbAt(p, Vec2(cam.worldToScreenPoint({3, 0, -2})));
    // The grey ground keeps its three channels nearly equal however brightly it is lit, so the
    // test asks for that and not for a fixed shade.
    EXPECT_TRUE(ground.r > 60 && std::abs(ground.r - ground.g) < 12 && std::abs(ground.g - ground.b) < 12) << ground;
    // Window y counts from the bottom, so 710 is close to the upper edge, above the horizon.
    const Rgb sky = rgbAt(p, {640, 710});
    EXPECT_GT(sky.b, sky.r + 30) << sky;

    EXPECT_TRUE(near(rgbAt(p, screenCentre(play)), {255, 255, 255}, 8)) << rgbAt(p, screenCentre(play));
    // The button's lower left corner is at (100, 100), so this point misses it by five pixels both
    // ways.
    EXPECT_FALSE(near(rgbAt(p, {95, 95}), {255, 255, 255}, 8));  // just outside the button

    EXPECT_GT(countIn(p, {800, 560}, {1100, 640}, isYellowish), 300);  // the text's strokes
    EXPECT_EQ(countIn(p, {1100, 540}, {1280, 660}, isYellowish), 0);   // nothing beside its rect
    EXPECT_EQ(countIn(p, {800, 640}, {1100, 700}, isYellowish), 0);    // nor above it
}

TEST_F(DesktopTest, EmissionBrightensAMaterialOnlyWithItsKeyword) {
    struct Case {
        bool keyword;
        bool bright;
    };
    Camera& cam = camera({0, 0, -4}, {0, 0, 0});
    // A dark blue base with little red in it: without emission red stays low, while white emission
    // lifts all three channels to the top.
    MeshRenderer& sphere = mesh("Hero", MeshShape::Sphere, {0, 0, 0}, {0.05f, 0.05f, 0.3f, 1}, Vec3(2));
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.keyword ? "with _EMISSION" : "without _EMISSION");
        // The colour is set in both cases, so the keyword is the only difference. The second case
        // also shows that switching it off again takes effect on the same material.
        sphere.material.setEmissionColor(Color::white());
        c.keyword ? sphere.material.enableKeyword("_EMISSION") : sphere.material.disableKeyword("_EMISSION");
        const Rgb centre = rgbAt(frames(), Vec2(cam.worldToScreenPoint({0, 0, 0})));
        if (c.bright) {
            EXPECT_TRUE(near(centre, {255, 255, 255}, 12)) << centre;
        } else {
            EXPECT_LT(centre.r, 60) << centre;
        }
    }
}

TEST_F(DesktopTest, LineBlendsItsWidthAndColourFromStartToEndFacingTheCamera) {
    Camera& cam = camera({0, 0, -5}, {0, 0, 0});
    LineRenderer& laser = engine.scene().create("Laser").add<LineRenderer>();
    laser.positions = {{-2, 0, 0}, {2, 0, 0}};
    laser.startWidth = 0.6f;
    laser.endWidth = 0.1f;
    laser.startColor = {1, 0, 0, 1};
    laser.endColor = {0, 0, 1, 1};
    const desktop::Pixels p = frames();

    // One metre is this many pixels at five metres with the default 60 degrees on 720 rows.
    const float pixelsPerMetre = 720 / (2 * 5 * std::tan(glm::radians(30.0f)));
    const Vec2 nearStart = Vec2(cam.worldToScreenPoint({-1.5f, 0, 0})), nearEnd = Vec2(cam.worldToScreenPoint({1.5f, 0, 0}));
    // Red fades as blue grows, so their sum stays high along the whole line; little green sets it
    // apart from the background. It captures nothing, because runOf() takes a plain function
    // pointer.
    auto lit = [](Rgb c) { return c.r + c.b > 150 && c.g < 40; };
    const int thick = runOf(p, nearStart.x, 0, 720, lit), thin = runOf(p, nearEnd.x, 0, 720, lit);
    // The width falls by 0.5 from start to end: 0.6 - 0.0625 = 0.5375 metres here, about 67
    // pixels, and 0.1625 metres at the other point, about 20. The line runs level, so a column's
    // run is its width.
    EXPECT_NEAR(thick, (0.6f - 0.5f * 0.125f) * pixelsPerMetre, 4);
    EXPECT_NEAR(thin, (0.6f - 0.5f * 0.875f) * pixelsPerMetre, 4);
    const Rgb start = rgbAt(p, nearStart), end = rgbAt(p, nearEnd);
    EXPECT_GT(start.r, start.b + 120) << start;
    EXPECT_GT(end.b, end.r + 120) << end;
}

TEST_F(DesktopTest, SmallViewportCameraDrawsOverTheMainPicture) {
    camera({0, 2, -6}, {0, 0.5f, 0});
    mesh("Box", MeshShape::Box, {0, 0.5f, 0}, {1, 0, 0, 1});
    // A mini-map: straight down onto a blue box far from the main camera's.
    SceneObject& mapObject = engine.scene().create("Map Camera");
    // A hundred metres to the side, so each camera has only its own box in view.
    mapObject.setPosition({100, 50, 0});
    mapObject.setEulerAngles({90, 0, 0});
    Camera& map = mapObject.add<Camera>();
    map.orthographic = true;
    map.orthographicSize = 3;
    // Fractions of the window: x from 896 to 1280 and y from 504 to 720, the upper right corner.
    map.viewport = {0.7f, 0.7f, 0.3f, 0.3f};
    map.depth = 1;
    mesh("Target", MeshShape::Box, {100, 0, 0}, {0, 0, 1, 1}, Vec3(2));

    const desktop::Pixels p = frames();
    // The middle of that viewport, 0.7 + 0.3 / 2 = 0.85 both ways, where the box under the camera
    // appears.
    const Rgb inMap = rgbAt(p, {1280 * 0.85f, 720 * 0.85f});
    EXPECT_GT(inMap.b, 150) << inMap;
    EXPECT_LT(inMap.r, 60) << inMap;
    const Rgb mapEdge = rgbAt(p, {1280 * 0.71f, 720 * 0.71f});  // the ground around the target
    EXPECT_FALSE(near(mapEdge, inMap, 40)) << mapEdge;
    // Just left of the viewport's edge at 0.7: the small camera must not clear or paint outside
    // its own part.
    const Rgb beside = rgbAt(p, {1280 * 0.69f, 720 * 0.85f});  // the main camera's sky
    EXPECT_GT(beside.b, beside.r + 30) << beside;
}

TEST_F(DesktopTest, CanvasIsLetterboxedInTheMiddleOfASquareWindow) {
    ASSERT_NO_FATAL_FAILURE(reopen(1000, 1000));
    camera({0, 2, -6}, {0, 2, 0});
    SceneObject& ui = canvas();
    SceneObject& panel = engine.scene().create("Panel", &ui);
    UiRect& whole = panel.add<UiRect>();
    // Anchored to both corners of the canvas with no size of its own, the panel fills the canvas
    // exactly, so its green shows where the canvas ends.
    whole.anchorMin = {0, 0};
    whole.anchorMax = {1, 1};
    whole.size = {0, 0};
    panel.add<Image>().color = {0, 1, 0, 1};
    int clicks = 0;
    button(panel, "Corner", {0, 0}, {100, 100}, {1, 0, 0, 1}, &clicks);

    const desktop::Pixels p = frames();
    ASSERT_EQ(p.width, 1000);
    ASSERT_EQ(Screen::height(), 1000);
    // 1280 x 720 fitted into 1000 x 1000: scale 0.78125, bars of 218.75 pixels above and below.
    auto green = [](Rgb c) { return near(c, {0, 255, 0}, 8); };
    EXPECT_TRUE(green(rgbAt(p, {500, 500})));
    // The picture covers y 218.75 to 781.25. The points at 230 and 770 lie just inside it, those
    // at 205 and 795 just outside.
    EXPECT_TRUE(green(rgbAt(p, {500, 230})));
    EXPECT_TRUE(green(rgbAt(p, {500, 770})));
    EXPECT_FALSE(green(rgbAt(p, {500, 205})));
    EXPECT_FALSE(green(rgbAt(p, {500, 795})));
    // The button's middle, (50, 50) on the canvas, lands at 50 * 0.78125 = 39 across and 218.75 +
    // 39 = 257.8 up.
    EXPECT_TRUE(isRed(rgbAt(p, {39, 257})));  // the canvas's corner sits on the bar's edge
    EXPECT_FALSE(isRed(rgbAt(p, {39, 210})));
}

TEST_F(DesktopTest, EngineScreenFollowsTheWindowWhenItIsResized) {
    desktop->resize(800, 600);
    // The new size may take a while to arrive from the window system, so frames run until the
    // engine sees it. After 120 tries, with at least 5 ms of waiting each, the loop gives up and
    // the checks below fail instead of hanging.
    for (int i = 0; i < 120 && Screen::width() != 800; ++i) {
        desktop->frame(kFrame);
        SDL_Delay(5);
    }
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
    // The picture itself must have the new size too, not only the engine's record of it.
    EXPECT_EQ(frames().width, 800);
}
