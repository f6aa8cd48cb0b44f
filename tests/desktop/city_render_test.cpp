// The city as the window draws it: static chunks uploaded once per revision, culled by view and
// fog, shaded per surface kind; the fog, blob shadows and the map's view from above. The pictures
// of three places (street level, a rooftop, high above with the map) and of a facade are written
// to $TMPDIR/skyrook-city/ for a person to look at.
#include <filesystem>
#include <set>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/light.h"
#include "engine/render/static_mesh.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/synthetic_city.h"

using namespace sky;
using namespace sky::desktop::testing;
using City = sky::testing::SyntheticCity;

namespace {

// Integer luma: the weights add up to 1000, so channels of 0 to 255 give 0 to 255. Green counts
// most and blue least; pure red comes out as 255 * 299 / 1000 = 76, dark despite its full channel.
int brightness(Rgb c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; }

// Distinct colours (quantised to 8 levels a channel) in a box of the picture.
int colourVariety(const desktop::Pixels& p, Vec2 min, Vec2 max) {
    std::set<int> seen;
    // Samples every second pixel, with max left out. If min is not below max on both axes the
    // loops don't run and the result is 0, so callers pass the corner with the smaller coordinates
    // first.
    for (float y = min.y; y < max.y; y += 2)
        for (float x = min.x; x < max.x; x += 2) {
            const Rgb c = rgbAt(p, {x, y});
            // Packs the three levels of 0 to 7 as base-8 digits, giving one key from 0 to 511:
            // (200, 100, 50) becomes 6 * 64 + 3 * 8 + 1 = 409. Close shades can still get two keys
            // when they lie either side of a multiple of 32, as 95 and 96 do.
            seen.insert((c.r / 32) * 64 + (c.g / 32) * 8 + c.b / 32);
        }
    return static_cast<int>(seen.size());
}

void save(const desktop::Pixels& p, const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / "skyrook-city";
    std::filesystem::create_directories(dir);
    std::string error;
    // A picture that can't be written fails the test but doesn't stop it, so the checks after it
    // still run.
    EXPECT_TRUE(p.savePng((dir / (name + ".png")).string(), error)) << error;
}

}  // namespace

class CityRenderTest : public DesktopTest {
protected:
    // A 10 m cube standing on a 20 m square of road, in coordinates local to `at`. The two
    // surfaces are what the draw counts below rely on: with the default Plain, a visible chunk
    // costs two draws.
    StaticMesh& chunk(const std::string& name, Vec3 at, Surface surface = Surface::Plain) {
        SceneObject& o = engine.scene().create(name);
        o.setPosition(at);
        StaticMesh& m = o.add<StaticMesh>();
        m.addBox(surface, {-5, 0, -5}, {5, 10, 5}, {0.7f, 0.6f, 0.5f, 1});
        m.addQuad(Surface::Road, {-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}, {0, 1, 0}, {0.2f, 0.2f, 0.2f, 1});
        return m;
    }
};

TEST_F(CityRenderTest, OnlyTheChunksInViewAndBeforeTheFogAreDrawnOneDrawPerSurface) {
    SceneObject& eye = engine.scene().create("Main Camera");
    eye.add<Camera>();
    chunk("Ahead", {0, 0, 60});
    chunk("Behind", {0, 0, -60});
    chunk("Far ahead, in the fog", {0, 0, 3000});
    // 400 to the side and 20 ahead is about 87 degrees off the line of sight when looking ahead,
    // and behind the eye once the camera turns round, so neither view counts it.
    chunk("Beside, out of the view", {400, 0, 20});

    struct Case {
        const char* what;
        Vec3 lookAt;
        int statics;
    };
    for (const Case c : {Case{"looking ahead", {0, 5, 100}, 1}, Case{"turned round", {0, 5, -100}, 1},
                         Case{"looking up into the sky", {0, 1000, 1}, 0}}) {
        SCOPED_TRACE(c.what);
        eye.setPosition({0, 5, 0});
        eye.lookAt(c.lookAt);
        frames();
        const desktop::SceneRenderer::Counts counts = desktop->sceneCounts();
        EXPECT_EQ(counts.statics, c.statics);
        EXPECT_EQ(counts.staticDraws, 2 * c.statics);  // the building's batch and the road's
    }
}

TEST_F(CityRenderTest, AChunkIsUploadedOnceAndAgainOnlyWhenItChanges) {
    Camera& cam = camera({0, 20, -40}, {0, 0, 0});
    StaticMesh& a = chunk("A", {-8, 0, 0});
    chunk("B", {8, 0, 0});
    frames();
    EXPECT_EQ(desktop->sceneCounts().uploads, 2);
    frames(3);
    // The count falls from 2 to 0 without being reset here, so it tells of a recent frame and is
    // not a running total. It has to be read before further frames are drawn.
    EXPECT_EQ(desktop->sceneCounts().uploads, 0);
    EXPECT_EQ(desktop->sceneCounts().statics, 2);

    // A red block on top of A: uploaded again, and there it is.
    a.addBox(Surface::Emissive, {-2, 10, -2}, {2, 14, 2}, {1, 0, 0, 1});
    const desktop::Pixels p = frames();
    EXPECT_EQ(desktop->sceneCounts().uploads, 1);
    // The new box spans x -10 to -6 and y 10 to 14 in the world, because A stands at x = -8. This
    // point is the middle of its face at z = -2, the one turned to the camera.
    const Rgb top = rgbAt(p, Vec2(cam.worldToScreenPoint({-8, 12, -2})));
    EXPECT_TRUE(near(top, {255, 0, 0}, 30)) << top;
    frames();
    EXPECT_EQ(desktop->sceneCounts().uploads, 0);
}

TEST_F(CityRenderTest, FacadesShowWindowsWherePlainWallsAreOneColour) {
    Camera& cam = camera({0, 15, -30}, {0, 15, 0});
    struct Case {
        Surface surface;
        const char* what;
        bool varied;
    };
    for (const Case c : {Case{Surface::Facade, "facade", true}, Case{Surface::Plain, "plain", false}}) {
        SCOPED_TRACE(c.what);
        SceneObject& wall = engine.scene().create("Wall");
        StaticMesh& m = wall.add<StaticMesh>();
        m.addBox(c.surface, {-20, 0, 0}, {20, 30, 10}, {0.7f, 0.62f, 0.52f, 1});
        const desktop::Pixels p = frames();
        // The wall's face is 40 wide and 30 high. Sampling stays 5 inside each edge, so neither
        // the sky nor the outline adds colours to the count.
        const Vec2 lo = Vec2(cam.worldToScreenPoint({-15, 5, 0})), hi = Vec2(cam.worldToScreenPoint({15, 25, 0}));
        const int variety = colourVariety(p, lo, hi);
        if (c.varied) {
            EXPECT_GE(variety, 4);
            save(p, "facade");
        } else {
            // Two rather than one, since a single colour with slight shading may straddle a
            // quantising step.
            EXPECT_LE(variety, 2);
        }
        // Both walls stand in the same place, so the first must be out of sight before the second
        // is drawn, or their faces would coincide.
        wall.hide();
    }
}

TEST_F(CityRenderTest, StreetLevelDownTheAvenueFogsTheFarEndIntoTheSky) {
    City city;
    city.build(engine.scene());
    Camera& cam = camera({City::kAvenue, 1.8f, -City::kHalf + 5}, {City::kAvenue, 1.8f, City::kHalf});
    const desktop::Pixels p = frames();
    save(p, "street");
    const desktop::SceneRenderer::Counts counts = desktop->sceneCounts();
    EXPECT_LT(counts.statics, static_cast<int>(city.chunks.size()));
    EXPECT_GT(counts.statics, 0);

    // Facades at the sides are varied. Far down the avenue the buildings melt into the haze, the
    // colour of the horizon beyond them, and are brighter than the near (shaded) ones.
    EXPECT_GE(colourVariety(p, {0, 200}, {400, 700}), 6);
    const Rgb farEnd = rgbAt(p, Vec2(cam.worldToScreenPoint({City::kAvenue, 20, City::kHalf})));
    // The eye is 5 inside the city's edge, so this point lies 655 down the avenue, while the near
    // wall's is only 35 ahead.
    const Rgb farSide = rgbAt(p, Vec2(cam.worldToScreenPoint({City::kAvenue - 12, 8, -City::kHalf + 660})));
    const Rgb nearWall = rgbAt(p, Vec2(cam.worldToScreenPoint({City::kAvenue + 20, 10, -City::kHalf + 40})));
    EXPECT_TRUE(near(farSide, farEnd, 30)) << farSide << " vs the horizon " << farEnd;
    EXPECT_GT(brightness(farSide), brightness(nearWall) + 20) << farSide << " vs " << nearWall;
}

TEST_F(CityRenderTest, FromARooftopDowntownTheRoofAndTheTowersAroundShow) {
    City city;
    city.build(engine.scene());
    const Vec3 roof = City::blockCentre(12, 12) + Vec3{0, City::heightOf(12, 12), 0};
    // Aiming at ground height 384 further on tips the view slightly down, which leaves the roof
    // along the bottom of the picture and the towers in the upper part.
    camera(roof + Vec3{0, 1.8f, 16}, Vec3{roof.x + 20, 0, roof.z + 400});
    const desktop::Pixels p = frames();
    save(p, "rooftop");
    EXPECT_GT(desktop->sceneCounts().statics, 1);
    // The roof underfoot is its plain colour all over; the towers around show their windows.
    const Rgb underfoot = rgbAt(p, {640, 40}), beside = rgbAt(p, {900, 120});
    EXPECT_TRUE(near(underfoot, beside, 12)) << underfoot << " vs " << beside;
    EXPECT_GT(brightness(underfoot), 120) << underfoot;
    EXPECT_GE(colourVariety(p, {0, 480}, {1280, 720}), 6);
}

TEST_F(CityRenderTest, HighOverDowntownTheTowersAndStreetsShowAndTheMapMarksTheHero) {
    City city;
    city.build(engine.scene());
    camera({City::kAvenue, 150, -260}, {0, 0, 120});
    SceneObject& hero = engine.scene().create("Hero");
    hero.setPosition({City::kAvenue, 0.2f, 0});
    // As a child of the hero, the map camera hangs 50 above it, pitched to look straight down.
    // That puts the hero in the middle of the map wherever it stands.
    SceneObject& mapObject = engine.scene().create("Map", &hero);
    mapObject.setLocalPosition({0, 50, 0});
    mapObject.setEulerAngles({90, 0, 0});
    Camera& map = mapObject.add<Camera>();
    map.orthographic = true;
    map.orthographicSize = 120;
    map.nearClip = 1;
    // From a height of 50.2 the clip planes take in heights from 49.2 down to well below the
    // ground, so the streets are within range.
    map.farClip = 200;
    map.viewport = {0.7f, 0.6f, 0.28f, 0.38f};
    map.depth = 1;

    const desktop::Pixels p = frames();
    save(p, "above");
    // The map's viewport starts at 1280 * 0.7 = 896, so stopping at 890 keeps its colours out of
    // this count.
    EXPECT_GE(colourVariety(p, {0, 0}, {890, 720}), 10);

    // The map: the hero's red arrow in its middle, dark asphalt and light roofs and paving around.
    const Vec2 mapMin{1280 * 0.7f, 720 * 0.6f}, mapSize{1280 * 0.28f, 720 * 0.38f};
    const Rgb arrow = rgbAt(p, mapMin + mapSize * 0.5f);
    EXPECT_GT(arrow.r, 180) << arrow;
    // Pale roofs may also have a red channel above 180; the low green is what tells the arrow from
    // them.
    EXPECT_LT(arrow.g, 90) << arrow;
    int dark = 0, light = 0;
    for (float y = mapMin.y; y < mapMin.y + mapSize.y; y += 3)
        for (float x = mapMin.x; x < mapMin.x + mapSize.x; x += 3) {
            const int b = brightness(rgbAt(p, {x, y}));
            // About 120 by 92 points are sampled, some 11,000, so each limit of 200 asks for under
            // 2% of the map. Brightness from 80 to 130 counts as neither.
            dark += b < 80 ? 1 : 0;
            light += b > 130 ? 1 : 0;
        }
    EXPECT_GT(dark, 200) << "streets";
    EXPECT_GT(light, 200) << "roofs and sidewalks";
}

// Flying high, the picture reaches past the camera's far clip: the whole city shows out to the
// sea all round it, which reaches the horizon; from the street the far clip and the fog stay.
TEST_F(CityRenderTest, HighUpTheCityShowsOutToTheSeaThatReachesTheHorizon) {
    City city;
    city.build(engine.scene());
    Camera& high = camera({City::kAvenue, 600, -City::kHalf - 200}, {City::kAvenue, 0, City::kHalf});
    high.farClip = 600;
    const desktop::Pixels p = frames();
    save(p, "high");
    const int seen = desktop->sceneCounts().statics;
    EXPECT_GT(seen, static_cast<int>(city.chunks.size()) * 3 / 4) << "all but the side corners out of view";
    // The city's far corner, 2.3 km away, is drawn: it differs from the fog's horizon colour.
    const Rgb farCity = rgbAt(p, Vec2(high.worldToScreenPoint({City::kAvenue + 30, 0, City::kHalf - 150})));
    const Rgb sky = rgbAt(p, {640, 710});
    EXPECT_FALSE(near(farCity, sky, 12)) << farCity << " vs the sky " << sky;
    // Out from the city's southern edge lies the sea: blue, not the ground's green-grey.
    high.object().setPosition({City::kAvenue, 40, -City::kHalf + 60});
    high.object().lookAt({City::kAvenue, 0, -City::kHalf - 600});
    const desktop::Pixels out = frames();
    save(out, "edge");
    for (const Vec2 at : {Vec2{640, 150}, Vec2{200, 300}, Vec2{1100, 300}}) {
        const Rgb sea = rgbAt(out, at);
        EXPECT_GT(sea.b, sea.r + 35) << sea << " at " << at.x << ", " << at.y;
    }

    // At street level with the same far clip the city ends in the fog before 600 m.
    high.object().setPosition({City::kAvenue, 1.8f, -City::kHalf + 5});
    high.object().lookAt({City::kAvenue, 1.8f, City::kHalf});
    frames();
    EXPECT_LT(desktop->sceneCounts().statics, seen / 2);
}

// A facade seen from far off and at a slant averages its windows out: no stripes of moiré.
TEST_F(CityRenderTest, AFarSlantingFacadeIsEvenWithoutMoire) {
    Camera& cam = camera({0, 40, -40}, {300, 30, 700});
    cam.farClip = 2000;
    SceneObject& wall = engine.scene().create("Wall");
    wall.add<StaticMesh>().addBox(Surface::Facade, {40, 0, 0}, {60, 80, 1200}, {0.7f, 0.62f, 0.52f, 1});
    const desktop::Pixels p = frames();
    save(p, "far-facade");
    // Along a row across the far part of the wall, neighbouring pixels hardly differ.
    const Vec2 from = Vec2(cam.worldToScreenPoint({40, 40, 200})), to = Vec2(cam.worldToScreenPoint({40, 40, 420}));
    int jumps = 0, pixels = 0;
    for (float x = std::min(from.x, to.x) + 1; x < std::max(from.x, to.x); ++x, ++pixels)
        if (std::abs(brightness(rgbAt(p, {x, from.y})) - brightness(rgbAt(p, {x - 1, from.y}))) > 12) ++jumps;
    ASSERT_GT(pixels, 20);
    EXPECT_LT(jumps, pixels / 10) << jumps << " jumps in " << pixels << " pixels";
}

TEST_F(CityRenderTest, ABodyCastsASoftShadowBelowItThatFadesWithHeight) {
    Camera& cam = camera({0, 6, -8}, {0, 0, 0});
    // The ground is kept from casting, so the crate is the only body that can make up the shadow
    // count of 1.
    mesh("Ground", MeshShape::Plane, {0, 0, 0}, {0.6f, 0.6f, 0.6f, 1}, Vec3(4)).castShadows = false;
    MeshRenderer& crate = mesh("Crate", MeshShape::Box, {0, 2, 0}, {0.2f, 0.4f, 0.9f, 1});
    struct Case {
        float height;
        bool shadow;
    };
    for (const Case c : {Case{2, true}, Case{40, false}}) {
        SCOPED_TRACE(c.height);
        crate.object().setPosition({0, c.height, 0});
        const desktop::Pixels p = frames();
        // Just beside the crate's foot, and a few metres away on open ground.
        const Rgb under = rgbAt(p, Vec2(cam.worldToScreenPoint({0.2f, 0, -0.2f})));
        const Rgb open = rgbAt(p, Vec2(cam.worldToScreenPoint({3, 0, -2})));
        if (c.shadow) {
            EXPECT_EQ(desktop->sceneCounts().shadows, 1);
            EXPECT_LT(brightness(under), brightness(open) - 25) << under << " vs " << open;
        } else {
            EXPECT_EQ(desktop->sceneCounts().shadows, 0);
            EXPECT_TRUE(near(under, open, 6)) << under << " vs " << open;
        }
    }
}

TEST_F(CityRenderTest, TheShadowFallsOnTheRoofBelowTheBodyFoundThroughPhysics) {
    engine.addModule<PhysicsWorld>();
    // The near case of the previous test raised by 10: camera from 6 to 16, crate from 2 to 12,
    // with the sampled points on the roof at 10.
    Camera& cam = camera({0, 16, -8}, {0, 10, 0});
    SceneObject& building = engine.scene().create("Building");
    building.add<StaticMesh>().addBox(Surface::Plain, {-6, 0, -6}, {6, 10, 6}, {0.6f, 0.6f, 0.6f, 1});
    BoxCollider& walls = building.add<BoxCollider>();
    // Size and centre make the collider span -6 to 6 and 0 to 10, the same as the drawn box. The
    // two are set separately, so a change to one needs the other, or the shadow's height would
    // part from the visible roof.
    walls.setSize({12, 10, 12});
    walls.setCenter({0, 5, 0});
    mesh("Crate", MeshShape::Box, {0, 12, 0}, {0.2f, 0.4f, 0.9f, 1});

    const desktop::Pixels p = frames(2);
    const Rgb under = rgbAt(p, Vec2(cam.worldToScreenPoint({0.2f, 10, -0.2f})));
    const Rgb open = rgbAt(p, Vec2(cam.worldToScreenPoint({3, 10, -2})));
    EXPECT_EQ(desktop->sceneCounts().shadows, 1);
    EXPECT_LT(brightness(under), brightness(open) - 25) << under << " vs " << open;
}
