// The game's own gameplay scene in a real window: pictures of the collected-items panel after a
// find, of the HUD under the ad banner (its top row moved clear of the strip, the crosshair, the F3
// line off the panels), of the laser striking a gangster (its glow, his health bar) and of the
// sound switches on and off, checked for what a player must see. The pictures are
// left in the test's temporary folder (game_*.png) for a look.
#include <filesystem>
#include <ostream>
#include <set>

#include "engine/physics/rigid_body.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "game/frontend/sound_manger_script.h"
#include "game/play/game_play_script.h"
#include "game/presentation/hero_pose.h"
#include "game/state/registry.h"
#include "game/vehicles/drive_vehicle_tps.h"
#include "kits/character/health.h"
#include "kits/character/hero_controller.h"
#include "kits/character/third_person_camera.h"
#include "game/ads/ad_manager.h"
#include "kits/ads/ad_mediation_manager.h"
#include "kits/ads/ad_sdk.h"
#include "tests/desktop/game_window.h"

using namespace sky;
using namespace sky::desktop;
using namespace sky::desktop::testing;

namespace {

// What a picture of the city shows in a band of rows (fractions of the height from the bottom),
// over the middle 60 % of its width where the HUD leaves the world in view.
struct BandLook {
    float skyShare = 0;  // pixels of the sky's (or the fog's) blue
    float brightnessVariance = 0;
    int colours = 0;     // distinct colours, 8 levels a channel
};
BandLook look(const Pixels& p, float from, float to) {
    BandLook out;
    std::set<int> colours;
    double sum = 0, sumSq = 0;
    int n = 0, sky = 0;
    for (int y = static_cast<int>(from * p.height); y < static_cast<int>(to * p.height); y += 3)
        for (int x = p.width / 5; x < p.width * 4 / 5; x += 3) {
            const auto c = p.at(x, y);
            const int r = c[0], g = c[1], b = c[2];
            const double light = (r * 299 + g * 587 + b * 114) / 1000.0;
            sum += light;
            sumSq += light * light;
            ++n;
            if (b > 150 && b > r + 35 && b >= g) ++sky;
            colours.insert((r / 32) * 64 + (g / 32) * 8 + b / 32);
        }
    if (n == 0) return out;
    out.skyShare = static_cast<float>(sky) / static_cast<float>(n);
    out.brightnessVariance = static_cast<float>(sumSq / n - (sum / n) * (sum / n));
    out.colours = static_cast<int>(colours.size());
    return out;
}
std::ostream& operator<<(std::ostream& o, const BandLook& b) {
    return o << "sky " << b.skyShare << ", variance " << b.brightnessVariance << ", colours " << b.colours;
}
/// Share of a 40 x 40 pixel box round `screen` in the parked cars' paint blue.
float carBlueShare(const Pixels& p, Vec3 screen) {
    int n = 0, blue = 0;
    for (int y = -20; y < 20; y += 2)
        for (int x = -20; x < 20; x += 2) {
            const auto c = p.at(static_cast<int>(screen.x) + x, static_cast<int>(screen.y) + y);
            ++n;
            if (c[2] > c[0] + 60 && c[2] > c[1] + 40) ++blue;
        }
    return static_cast<float>(blue) / static_cast<float>(n);
}

class GameScreensTest : public GameWindowTest {
protected:
    /// Level 1 through the intro to play.
    void playLevelOne() {
        ASSERT_NO_FATAL_FAILURE(openLevelOne());
        ASSERT_TRUE(engine->module<UiSystem>()->click(at("Canvas/ObjectiveDialog/Box/OkButton")));
        frames(2);
    }
    Pixels shot(const std::string& name) {
        desktop->step(kFrame);
        Pixels p = desktop->capture();
        desktop->present();
        std::string error;
        EXPECT_TRUE(p.savePng((std::filesystem::path(::testing::TempDir()) / name).string(), error)) << error;
        return p;
    }
    /// The hero set down at `position`, the camera behind him looking towards `yaw` degrees, after a
    /// second of play for him to settle and the camera to follow.
    void standHero(Vec3 position, float yaw, float pitch) {
        SceneObject& hero = at("Hero");
        hero.setPosition(position);
        hero.setRotation(fromEuler({0, yaw, 0}));
        hero.get<RigidBody>()->setVelocity({0, 0, 0});
        skyrook::registry::heroCamera()->setOrbit(yaw, pitch);
        frames(60);
    }
    static Vec2 centreOf(SceneObject& o) { return canvasToScreen(o.get<UiRect>()->canvasRect().center()); }
};

TEST_F(GameScreensTest, TheCollectedItemsPanelShowsTheFoundItemUnlockedWithItsButtons) {
    ASSERT_NO_FATAL_FAILURE(playLevelOne());
    SceneObject& item = at("Levels/Level1/UniqueItem");
    at("Hero").setPosition(item.position() + Vec3{0, 0.2f, 0});
    ASSERT_TRUE(until([&] { return at("Canvas/CollectedItems").shownInTree(); }, 1));
    frames(3);
    const Pixels p = shot("game_collected_items.png");
    // The revealed picture is untinted white, the marker green, the bonus button gold, the panel blue.
    EXPECT_TRUE(near(rgbAt(p, centreOf(at("Canvas/CollectedItems/Box/Picture")) + Vec2{0, 60}), {255, 255, 255}, 30))
        << rgbAt(p, centreOf(at("Canvas/CollectedItems/Box/Picture")) + Vec2{0, 60});
    const Rgb marker = rgbAt(p, centreOf(at("Canvas/CollectedItems/Box/Picture/Unlocked")) + Vec2{-80, 0});
    EXPECT_TRUE(marker.g > marker.r + 40 && marker.g > marker.b + 40) << marker;
    const Rgb bonus = rgbAt(p, centreOf(at("Canvas/CollectedItems/Box/SliderButton")) + Vec2{-90, 0});
    EXPECT_TRUE(bonus.r > 150 && bonus.g > 90 && bonus.b < 80) << bonus;
    const Rgb box = rgbAt(p, centreOf(at("Canvas/CollectedItems/Box")) + Vec2{0, 150});
    EXPECT_TRUE(box.b > box.r && box.b > 60) << box;
}

TEST_F(GameScreensTest, TheHudUnderTheBannerKeepsItsTopPanelsVisibleAndTheFrameTimeOffThem) {
    ASSERT_NO_FATAL_FAILURE(playLevelOne());
    AdSdk::showBanner(skyrook::AdManager::bannerAd_Id, true);
    desktop->setFrameTimeShown(true);
    frames(5);
    const Pixels p = shot("game_hud_banner.png");
    // The F3 line covers none of the HUD's panels, the cash panel above all, nor the banner.
    const std::optional<Rect> line = desktop->frameTimeBox();
    ASSERT_TRUE(line.has_value()) << "no frame-time line drawn";
    for (const char* path : {"Canvas/HUD/Player_UI/CashPanel", "Canvas/HUD/Player_UI/TimerPanel",
                             "Canvas/HUD/Player_UI/Joystick", "Canvas/HUD/Player_UI/PlayerControls/LaserButton"}) {
        const Rect r = at(path).get<UiRect>()->canvasRect();
        EXPECT_FALSE(line->overlaps({canvasToScreen(r.min), r.size * canvasScale()})) << "the frame time covers " << path;
    }
    const Rect banner = AdMediationManager::current()->state().banners.front().canvasRect();
    EXPECT_FALSE(line->overlaps({canvasToScreen(banner.min), banner.size * canvasScale()})) << "the frame time covers the banner";
    // The laser button keeps its red and the joystick its light ring, with the banner shown.
    const Rgb laser = rgbAt(p, centreOf(at("Canvas/HUD/Player_UI/PlayerControls/LaserButton")) + Vec2{0, -30});
    EXPECT_TRUE(laser.r > 150 && laser.g < 110) << laser;
    // The timer and the health bar moved below the banner's strip: the top of each shows its own
    // dark panel or green fill, not the banner's paper white.
    for (const char* path : {"Canvas/HUD/Player_UI/TimerPanel", "Canvas/HUD/Player_UI/HealthBar"}) {
        const Rect r = at(path).get<UiRect>()->canvasRect();
        EXPECT_LT(r.max().y, 670.0f) << path << " still under the banner";
        const Rgb top = rgbAt(p, canvasToScreen({r.center().x, r.max().y - 6}));
        EXPECT_FALSE(near(top, {250, 250, 235}, 20)) << path << " " << top;
    }
    // The crosshair is drawn at the view's centre: hiding it changes the picture there.
    const Vec2 ring = centreOf(at("Canvas/HUD/Player_UI/Crosshair")) + Vec2{12, 0};
    const Rgb with = rgbAt(p, ring);
    at("Canvas/HUD/Player_UI/Crosshair").hide();
    frames(1);
    const Pixels without = shot("game_hud_no_crosshair.png");
    const Rgb bare = rgbAt(without, ring);
    EXPECT_GT(std::abs(with.r - bare.r) + std::abs(with.g - bare.g) + std::abs(with.b - bare.b), 40)
        << "crosshair " << with << " over " << bare;
}

TEST_F(GameScreensTest, InFastFlightTheHeroLiesForwardWithHisCapeTrailing) {
    ASSERT_NO_FATAL_FAILURE(playLevelOne());
    UiSystem& ui = *engine->module<UiSystem>();
    ASSERT_TRUE(ui.click(at("Canvas/HUD/Player_UI/FlyingButton")));
    frames(2);
    ASSERT_TRUE(ui.press(at("Canvas/HUD/Player_UI/FlyingControls/UpButton")));
    frames(40);
    ASSERT_TRUE(ui.release(at("Canvas/HUD/Player_UI/FlyingControls/UpButton")));
    ASSERT_TRUE(ui.press(at("Canvas/HUD/Player_UI/FlyingControls/FastButton")));
    frames(90);
    const skyrook::HeroPose& pose = *at("Hero").get<skyrook::HeroPose>();
    EXPECT_GT(pose.lean(), 50.0f) << "the hero does not lie forward in fast flight";
    // The cape streams out behind: from its shoulders it points against the flight.
    const Vec3 v = at("Hero").get<RigidBody>()->velocity();
    const Vec3 capeDown = at("Hero/Body/Hips/Chest/Cape").rotation() * Vec3{0, -1, 0};
    EXPECT_LT(glm::dot(glm::normalize(v), capeDown), -0.6f) << "the cape does not trail";
    const Pixels p = shot("game_fast_flight.png");
    // The hero is in the middle of the lower half: the cape's red shows there.
    int red = 0;
    for (int x = 540; x < 740; x += 4)
        for (int y = 120; y < 420; y += 4) {
            const Rgb c = rgbAt(p, {static_cast<float>(x), static_cast<float>(y)});
            if (c.r > 140 && c.g < 60 && c.b < 70) ++red;
        }
    EXPECT_GT(red, 8) << "no cape in sight";
    ui.release(at("Canvas/HUD/Player_UI/FlyingControls/FastButton"));
}

TEST_F(GameScreensTest, TheLaserStrikesAGangsterWithItsGlowAndSparkAndHisHealthBarDrains) {
    ASSERT_NO_FATAL_FAILURE(playLevelOne());
    // The second gangster, clear of the objective's marker over the first.
    SceneObject& gangster = at("Levels/Level1/Enemy/Gangster2");
    SceneObject& hero = at("Hero");
    // Fourteen metres in front of him (the level's car between), the view a little down, as a
    // player stands to shoot.
    hero.setPosition(gangster.position() + Vec3{-0.4f, 0, -14});
    frames(90);
    VirtualAxes::set("Mouse Y", 0.5f);
    frames(4);
    VirtualAxes::set("Mouse Y", 0);
    UiSystem& ui = *engine->module<UiSystem>();
    ASSERT_TRUE(ui.press(at("Canvas/HUD/Player_UI/PlayerControls/LaserButton")));
    Health& health = *gangster.get<Health>();
    const bool struck = until([&] { return health.currentHealth <= 0; }, 1.5f);
    ASSERT_TRUE(struck) << "the beam never reached the gangster";
    frames(3);
    EXPECT_TRUE(at("GameplayCamera/LaserBeam/Spark").shownSelf()) << "no spark where the beam strikes";
    EXPECT_TRUE(at("Levels/Level1/Enemy/Gangster2/HealthBar").shownSelf()) << "no health bar over the struck gangster";
    // The spark sits on him. The picture is written for a person to look at: whether the small
    // spark shows in it depends on what of the level stands between (the car, the pound's sign).
    const Pixels lit = shot("game_laser_hit.png");
    const Vec3 spark = at("GameplayCamera/LaserBeam/Spark").position();
    EXPECT_LT(glm::distance(spark, gangster.position() + Vec3{0, 1, 0}), 1.5f) << "the spark is not on the gangster";

    // The same view without the beam's glow (its halo, core and flares): the glow's light shows
    // beside the beam's line, where the beam alone leaves the scene as it is.
    const LineRenderer& beam = *at("GameplayCamera/LaserBeam").get<LineRenderer>();
    const Vec3 from = beam.worldPosition(0), to = beam.worldPosition(1);
    for (const char* part : {"Glow", "Core", "MuzzleFlare", "StrikeFlare"}) at(std::string("GameplayCamera/LaserBeam/") + part).hide();
    const Pixels bare = shot("game_laser_no_glow.png");
    const Camera& camera = *at("GameplayCamera").get<Camera>();
    int samples = 0, brighter = 0;
    for (float t = 0.15f; t < 0.7f; t += 0.05f) {
        const Vec3 screen = camera.worldToScreenPoint(glm::mix(from, to, t));
        for (float dx = -24; dx <= 24; dx += 4)
            for (float dy = -24; dy <= 24; dy += 4) {
                const Vec2 at{screen.x + dx, screen.y + dy};
                if (at.x < 0 || at.y < 0 || at.x >= static_cast<float>(lit.width) || at.y >= static_cast<float>(lit.height))
                    continue;
                const Rgb a = rgbAt(lit, at), b = rgbAt(bare, at);
                ++samples;
                if (a.r > b.r + 25) ++brighter;
            }
    }
    ASSERT_GT(samples, 100);
    EXPECT_GT(brighter, samples / 5) << "the glow lit " << brighter << " of " << samples << " pixels round the beam";
    ui.release(at("Canvas/HUD/Player_UI/PlayerControls/LaserButton"));
}

// The sound switches, pictured on and off: the label says which, and the lamp lights green or
// dims to grey.
TEST_F(GameScreensTest, TheMusicAndSoundSwitchesShowOnAndOff) {
    auto lamp = [&](const Pixels& p, const std::string& path) {
        return rgbAt(p, canvasToScreen(at(path).get<UiRect>()->canvasRect().center()));
    };
    auto lit = [](Rgb c) { return c.g > 180 && c.g > c.r + 80 && c.g > c.b + 60; };
    auto dim = [](Rgb c) { return c.g < 120 && std::abs(c.g - c.r) < 30 && std::abs(c.g - c.b) < 30; };
    UiSystem& ui = *engine->module<UiSystem>();
    struct Switch {
        const char* scene;
        const char* button;
        const char* name;
    };
    for (const Switch s : {Switch{"MainMenu", "Canvas/SettingDialog/Box/MusicButton", "Music"},
                           Switch{"GamePlay", "Canvas/PauseDialog/Box/SoundButton", "Sound"}}) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(Scenes::get().loadNow(s.scene));
        frames(2);
        if (std::string(s.scene) == "MainMenu") {
            ASSERT_TRUE(ui.click(at("Canvas/MainMenu/SettingsButton")));
        } else {
            skyrook::registry::gamePlay()->PauseButton_OnClick();
        }
        frames(2);
        const std::string button = s.button, name = s.name;
        const Pixels on = shot("switch_" + name + "_on.png");
        EXPECT_EQ(at(button + "/Label").get<Text>()->text, name + ": On");
        EXPECT_TRUE(lit(lamp(on, button + "/Lamp"))) << lamp(on, button + "/Lamp");
        ASSERT_TRUE(ui.click(at(button)));
        frames(2);
        const Pixels off = shot("switch_" + name + "_off.png");
        EXPECT_EQ(at(button + "/Label").get<Text>()->text, name + ": Off");
        EXPECT_TRUE(dim(lamp(off, button + "/Lamp"))) << lamp(off, button + "/Lamp");
    }
    EXPECT_TRUE(skyrook::SoundMangerScript::AudioOn_OFF);
}

TEST_F(GameScreensTest, TheCityAtStreetLevelOnARooftopAndHighOverDowntownShowsGroundBuildingsAndSky) {
    ASSERT_NO_FATAL_FAILURE(playLevelOne());
    // On the centre line of the street south of the pound, looking west along it past the parked cars.
    standHero({-345, 0.3f, -252.3f}, 270, 8);
    const Pixels street = shot("city_street.png");
    const BandLook streetGround = look(street, 0.05f, 0.33f), streetAll = look(street, 0.05f, 0.95f);
    EXPECT_LT(streetGround.skyShare, 0.1f) << "the street: " << streetGround;
    EXPECT_GT(streetAll.colours, 30) << streetAll;
    EXPECT_GT(streetAll.brightnessVariance, 150) << streetAll;

    // On the roof of Dish1's block, the dish 12 m ahead.
    standHero({-408, 19.8f, -162}, 0, 8);
    EXPECT_NEAR(at("Hero").position().y, 19.6f, 0.2f) << "the hero stands on the roof";
    const Pixels roof = shot("city_rooftop.png");
    const BandLook roofGround = look(roof, 0.05f, 0.33f), roofAll = look(roof, 0.05f, 0.95f);
    EXPECT_LT(roofGround.skyShare, 0.1f) << "the rooftop: " << roofGround;
    EXPECT_GT(roofAll.colours, 30) << roofAll;
    EXPECT_GT(roofAll.brightnessVariance, 150) << roofAll;

    // Flying 150 m up south of downtown, looking north over its towers to the spire.
    ASSERT_TRUE(engine->module<UiSystem>()->click(at("Canvas/HUD/Player_UI/FlyingButton")));
    standHero({0, 150, -250}, 0, 20);
    const Pixels high = shot("city_downtown_high.png");
    const BandLook above = look(high, 0.85f, 0.98f), below = look(high, 0.05f, 0.5f);
    EXPECT_GT(above.skyShare, 0.5f) << "the sky over the city: " << above;
    EXPECT_LT(below.skyShare, 0.2f) << "the city under the hero: " << below;
    EXPECT_GT(below.colours, 30) << below;
    EXPECT_GT(below.brightnessVariance, 150) << below;
}

TEST_F(GameScreensTest, TheHeroAtACarDoorAndTheDrivingCameraShowTheCar) {
    ASSERT_NO_FATAL_FAILURE(playLevelOne());
    SceneObject& car = at("Level1CarA");
    // At the handle, the camera behind him from the street's far side, the car's tail to his right.
    standHero(at("Level1CarA/Handle").position(), 315, 12);
    ASSERT_TRUE(at("Canvas/HUD/VehicleHud/GetInButton").shownInTree());
    const Pixels door = shot("car_door.png");
    const Vec3 tail = Camera::main()->worldToScreenPoint(car.position() - car.forward() * 1.6f + Vec3{0, 0.5f, 0});
    EXPECT_GT(carBlueShare(door, tail), 0.3f) << "the car's tail at " << tail.x << ", " << tail.y;
    EXPECT_GT(look(door, 0.05f, 0.95f).colours, 30);

    ASSERT_TRUE(engine->module<UiSystem>()->click(at("Canvas/HUD/VehicleHud/GetInButton")));
    auto& drive = *at("Hero").get<skyrook::DriveVehicleTPS>();
    ASSERT_TRUE(until([&] { return drive.playerCarStatus == skyrook::PlayerCarStatus::Sit; }, 10));
    VirtualAxes::registerAxis("Vertical");
    VirtualAxes::set("Vertical", 1);
    frames(120);
    VirtualAxes::set("Vertical", 0);
    frames(10);
    const Pixels driving = shot("car_driving.png");
    EXPECT_EQ(Camera::main(), at("VehicleCamera").get<Camera>());
    // Its painted boot, below the dark rear window, ahead of the camera.
    const Vec3 body = Camera::main()->worldToScreenPoint(car.position() - car.forward() * 2.0f + Vec3{0, 0.45f, 0});
    EXPECT_GT(carBlueShare(driving, body), 0.3f) << "the car ahead of the camera at " << body.x << ", " << body.y;
    const BandLook road = look(driving, 0.05f, 0.3f);
    EXPECT_LT(road.skyShare, 0.1f) << "the road under the car: " << road;
}

}  // namespace
