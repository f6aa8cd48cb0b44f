// The gameplay scene's presentation content, loaded from content/scenes/gameplay.json and played:
// level 1's unique item and the collected-items panel, the reward slider's stops and bonus, the
// tutorial hand's rounds and the police radio's typing.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/animation/animation_player.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/virtual_axes.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ad_manager.h"
#include "game/game_runtime.h"
#include "game/play/finish_point.h"
#include "game/play/game_play_script.h"
#include "game/powers/intelligent_distance_calculator.h"
#include "game/presentation/cut_scene.h"
#include "game/presentation/garbage_item_container.h"
#include "game/presentation/health_bar.h"
#include "game/presentation/hero_pose.h"
#include "game/presentation/label_clearance.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"
#include "game/presentation/arrival_moment.h"
#include "game/presentation/impact_effects.h"
#include "game/presentation/impact_watch.h"
#include "game/state/save_keys.h"
#include "kits/ads/ad_sdk.h"
#include "kits/character/health.h"
#include "kits/character/item_manager.h"
#include "kits/character/third_person_camera.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_scene.h"

using namespace skyrook;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const std::string kPanel = "Canvas/CollectedItems";
const std::string kSlider = kPanel + "/SliderDialog";
const std::string kArrow = kSlider + "/Box/Bar/Arrow";
const std::string kResult = kSlider + "/Box/Result";

class PresentationSceneTest : public GameStateTest {
protected:
    void TearDown() override {
        engine.reset();
        GameStateTest::TearDown();
    }
    /// A new process on the game's content with in-memory saved values, straight into `level`,
    /// through the intro to the objective, confirmed.
    void play(int level) {
        ASSERT_NO_FATAL_FAILURE(open(level));
        ASSERT_TRUE(until([&] { return shown("Canvas/ObjectiveDialog"); }, 30)) << "no objective after the intro";
        click("Canvas/ObjectiveDialog/Box/OkButton");
        ASSERT_TRUE(GameConstants::isGameStarted);
    }
    /// Opens the scene for `level` (with `unlocked` as the saved "unlocklevel" when above 0): the
    /// intro starts.
    void open(int level, int unlocked = 0) {
        engine.reset();
        engine = std::make_unique<sky::Engine>();
        installGame(*engine, {SKYROOK_CONTENT_DIR, ""});
        if (unlocked > 0) sky::Prefs::setInt(SaveKeys::unlocklevel, unlocked);
        GameConstants::levelNo = level;
        ASSERT_TRUE(sky::Scenes::get().loadNow("GamePlay"));
        if (level == 1) skyrook::testing::startLevelOneInThePoundLot(engine->scene());
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->tick(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }
    bool until(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame) && !done(); ++i) engine->tick(kFrame);
        return done();
    }
    sky::SceneObject& at(const std::string& path) {
        sky::SceneObject* o = engine->scene().find(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    bool shown(const std::string& path) { return at(path).shownInTree(); }
    sky::Text& text(const std::string& path) { return *at(path).get<sky::Text>(); }
    void click(const std::string& path) {
        auto* ui = engine->module<sky::UiSystem>();
        ASSERT_TRUE(ui->click(at(path))) << path << ": " << ui->lastError();
        frames(1);
    }
    sky::SceneObject& hero() { return at("Hero"); }
    sky::SceneObject& item(int level) { return at("Levels/Level" + std::to_string(level) + "/UniqueItem"); }
    /// Walks the hero into the level's unique item and lets the trigger notice.
    void findItem(int level) {
        hero().setPosition(item(level).position() + sky::Vec3{0, 0.2f, 0});
        frames(3);
    }
    float arrowX() { return at(kArrow).localPosition().x; }
    /// Waits for the sweeping arrow to be between `from` and `to` on the bar, then presses Stop.
    void stopBetween(float from, float to) {
        ASSERT_TRUE(until([&] { return arrowX() > from && arrowX() < to; }, 5)) << "the arrow never reached " << from;
        click(kSlider + "/Box/StopButton");
    }
    int cash() { return sky::Prefs::getInt(SaveKeys::cash, 0); }
    /// Finish-point chimes (the sound manager's parking cue) asked of the audio layer since its
    /// requests were last cleared.
    int chimes() {
        int n = 0;
        for (const auto& r : sky::AudioSystem::get().requests())
            n += r.kind == sky::AudioRequest::Kind::OneShot && r.source == "SoundManager" && r.clip == "parkingComplete";
        return n;
    }

    std::unique_ptr<sky::Engine> engine;
    sky::CapturingLog log;
};

TEST_F(PresentationSceneTest, FindingLevelOnesItemRevealsItOpensThePanelAndFillsTheInventory) {
    play(1);
    ASSERT_FALSE(shown(kPanel));
    EXPECT_EQ(text(kPanel + "/Box/Description").text, "- Click on Question Mark to Find Unique Item.");
    EXPECT_FALSE(shown(kPanel + "/Box/Picture/Unlocked"));
    hero().setPosition(item(1).position() + sky::Vec3{6, 0.2f, 0});  // next to it: nothing yet
    frames(3);
    EXPECT_FALSE(shown(kPanel));

    findItem(1);
    ASSERT_TRUE(shown(kPanel)) << "walking into the question mark did not open the panel";
    EXPECT_FALSE(shown("Canvas/HUD/Player_UI")) << "the panel shows in place of the HUD";
    EXPECT_EQ(text(kPanel + "/Box/Description").text,
              "A police badge lost in the chase. The precinct will want it back.");
    EXPECT_TRUE(shown(kPanel + "/Box/Picture/Unlocked"));
    const sky::Image& picture = *at(kPanel + "/Box/Picture").get<sky::Image>();
    EXPECT_EQ(picture.sprite, "item_police_badge");
    EXPECT_EQ(picture.color, (sky::Color{1, 1, 1, 1}));
    EXPECT_FALSE(at(kPanel + "/Box/Picture").get<sky::AnimationPlayer>()->isPlaying());
    const auto& items = hero().get<sky::ItemManager>()->items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], (sky::InventoryItem{101, "Police Badge", 1}));
    EXPECT_EQ(engine->scene().find("Levels/Level1/UniqueItem"), nullptr) << "the found mark stays in the level";

    click(kPanel + "/Box/BackButton");
    EXPECT_FALSE(shown(kPanel));
    EXPECT_TRUE(shown("Canvas/HUD/Player_UI"));
    EXPECT_EQ(hero().get<sky::ItemManager>()->items.size(), 1u) << "one item per find";
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(PresentationSceneTest, EveryLevelHidesOneItemOfItsOwnInsideItsSite) {
    play(1);
    std::set<std::string> names;
    for (int level = 1; level <= 10; ++level) {
        sky::SceneObject& found = item(level);
        EXPECT_EQ(found.parent(), &at("Levels/Level" + std::to_string(level))) << "level " << level;
        const sky::Vec3 local = found.localPosition();
        EXPECT_LT(std::abs(local.x) + std::abs(local.z), 30.0f) << "level " << level << "'s item is far off its site";
        names.insert(text(kPanel + "/Box/Description").text);  // unchanged until found
        names.insert(found.get<GarbageItemContainer>()->itemName);
    }
    EXPECT_EQ(names.size(), 11u) << "ten different items and the hint";
}

TEST_F(PresentationSceneTest, ASliderStopOnGreenPaysTwentyFiveOnceAndRedSaysTryAgainAndSweepsOn) {
    play(1);
    findItem(1);
    const int before = cash();
    click(kPanel + "/Box/SliderButton");
    ASSERT_TRUE(shown(kSlider));
    ASSERT_TRUE(until([&] { return arrowX() > -200; }, 3)) << "the arrow does not sweep";

    // Red: "Try Again" in red for 2 s, then the sweep goes on and the text is gone.
    stopBetween(-250, 50);
    frames(2);
    const sky::Text& result = text(kResult);
    ASSERT_TRUE(result.enabled());
    EXPECT_EQ(result.text, "Try Again");
    EXPECT_EQ(result.color, (sky::Color{1, 0, 0, 1}));
    const float frozen = arrowX();
    seconds(1.5f);
    EXPECT_EQ(arrowX(), frozen) << "the arrow moved while stopped";
    seconds(0.6f);
    EXPECT_FALSE(result.enabled());
    frames(3);
    EXPECT_NE(arrowX(), frozen) << "the arrow did not sweep again";
    EXPECT_EQ(cash(), before);
    EXPECT_TRUE(shown(kSlider));

    // Green: "Well Done" in green; 2 s later the dialog closes and 25 cash are paid, shown on the HUD.
    stopBetween(160, 240);
    frames(2);
    EXPECT_EQ(result.text, "Well Done");
    EXPECT_EQ(result.color, (sky::Color{0, 1, 0, 1}));
    seconds(2.1f);
    EXPECT_FALSE(shown(kSlider));
    EXPECT_EQ(cash(), before + 25);
    EXPECT_EQ(text("Canvas/HUD/Player_UI/CashPanel/CashText").text, "$" + std::to_string(before + 25));

    // The same item pays no second time.
    click(kPanel + "/Box/SliderButton");
    stopBetween(160, 240);
    seconds(2.2f);
    EXPECT_FALSE(shown(kSlider));
    EXPECT_EQ(cash(), before + 25);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(PresentationSceneTest, LevelOnesHandGoesToTheJoystickEvery4Point1SecondsThenToTheLaser) {
    play(1);
    const std::string hand = "Canvas/HUD/Player_UI/Tutorial/JoystickHand";
    ASSERT_TRUE(until([&] { return shown(hand); }, 1)) << "no tutorial hand once the level started";
    auto centre = [&](const std::string& path) { return at(path).get<sky::UiRect>()->canvasRect().center(); };
    const sky::Vec2 start = centre(hand), joystick = centre("Canvas/HUD/Player_UI/Joystick");
    const sky::Vec2 laser = centre("Canvas/HUD/Player_UI/PlayerControls/LaserButton");
    auto distance = [](sky::Vec2 a, sky::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); };
    // One round: 0.1 s still, 3 s gliding (most of the way in the first second), 1 s on the target.
    frames(2);
    EXPECT_LT(distance(centre(hand), start), 1.0f) << "the hand left before its 0.1 s";
    seconds(1.05f);
    EXPECT_LT(distance(centre(hand), joystick), distance(start, joystick) * 0.2f) << "not an ease-out glide";
    seconds(2.5f);
    EXPECT_LT(distance(centre(hand), joystick), 1.0f) << "the hand does not reach the joystick";
    seconds(0.6f);  // 4.2 s: back at the start, the next round
    EXPECT_LT(distance(centre(hand), start), 30.0f);
    seconds(4.1f);
    EXPECT_LT(distance(centre(hand), start), 30.0f) << "the rounds do not repeat every 4.1 s";

    ASSERT_TRUE(until([&] { return shown("Canvas/HUD/Player_UI/Tutorial/LaserHand"); }, 10));
    EXPECT_FALSE(shown(hand));
    seconds(3.5f);
    EXPECT_LT(distance(centre("Canvas/HUD/Player_UI/Tutorial/LaserHand"), laser), 1.0f)
        << "the second hand does not point at the laser button";
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(PresentationSceneTest, ThePoliceRadioTypesEachLevelsOwnLineWordByWord) {
    const auto line2 = [&] { return text("Canvas/HUD/Player_UI/PoliceRadio/Line").text; };
    play(1);
    const std::string radio = "Canvas/HUD/Player_UI/PoliceRadio";
    ASSERT_TRUE(shown(radio));
    const sky::Text& line = text(radio + "/Line");
    ASSERT_TRUE(until([&] { return !line.text.empty(); }, 1));
    // Level 1's three messages, 0.2 s a word: "Gangsters in the police pound." (five words) is
    // shown whole 0.8 s after its first word, for 8 s after its last word's pause, then cleared
    // for "Hold your laser on their car:" and the rule's end.
    const std::string opening = "Gangsters in the police pound. ";
    struct Step { float after; std::string shows; };
    const Step steps[] = {{0.1f, "Gangsters "}, {0.2f, "Gangsters in "}, {0.6f, opening}, {8.0f, opening},
                          {0.2f, "Hold "}, {1.0f, "Hold your laser on their car: "}, {8.2f, "the "}};
    for (const Step& s : steps) {
        seconds(s.after);
        EXPECT_EQ(line.text, s.shows) << "after " << s.after;
    }
    seconds(2.2f);
    EXPECT_EQ(line.text, "the beam pushes it away from you, into the pound. ");
    EXPECT_TRUE(log.contains("pound."));

    // Level 2 has its own line on the radio, and no hand.
    engine.reset();
    skyrook::testing::restoreStatics();
    play(2);
    seconds(1);
    EXPECT_TRUE(shown(radio));
    ASSERT_TRUE(until([&] { return line2().size() > 10; }, 3));
    EXPECT_EQ(line2().rfind("Crash on the tow yard", 0), 0u) << line2();
    EXPECT_FALSE(shown("Canvas/HUD/Player_UI/Tutorial"));
}

// The first play of a level has no skip; a level completed before (below the saved
// "unlocklevel") or replayed in the same run offers it, and it hands over at once, as 23 s would.
TEST_F(PresentationSceneTest, TheIntroOffersSkipFromALevelsSecondPlayOnAndSkipHandsOverAtOnce) {
    const std::string skip = "Canvas/SkipButton";
    open(2);
    EXPECT_FALSE(shown(skip)) << "a first play offers the skip";
    seconds(3);
    EXPECT_FALSE(shown(skip));

    open(2);  // the same level again in this run (a restart after a failure)
    EXPECT_TRUE(shown(skip));

    skyrook::testing::restoreStatics();
    open(3, 4);  // completed in an earlier run
    ASSERT_TRUE(shown(skip));
    EXPECT_FALSE(shown("Canvas/HUD/Player_UI"));
    click(skip);
    EXPECT_FALSE(shown(skip));
    EXPECT_FALSE(shown("Intro")) << "the intro did not end";
    EXPECT_FALSE(at("Intro/IntroCamera").shownSelf());
    EXPECT_TRUE(shown("GameplayCamera"));
    EXPECT_TRUE(registry::gamePlay()->wakeUp_Animation->isPlaying()) << "no wake-up";
    // The intro shows the lasers of the current level's own tour, and they stay lit in the level.
    for (const auto& laser : at("Intro").get<CutScene>()->cameraLeser)
        EXPECT_TRUE(laser->shownInTree()) << laser->path() << " went out with the intro";
    EXPECT_EQ(at("Intro").get<CutScene>()->cameraLeser.size(), 6u);
    EXPECT_TRUE(until([&] { return shown("Canvas/ObjectiveDialog"); }, 5)) << "no objective after the skip";
    seconds(25);
    EXPECT_EQ(log.count("object Destroy"), 0);
    EXPECT_EQ(log.errors(), 0) << "the skipped intro's routine ran on";
}

TEST_F(PresentationSceneTest, TheHudCountsTheCarsOfLevelsThatNeedMoreThanOne) {
    const std::string counter = "Canvas/HUD/Player_UI/HitCounter";
    play(1);
    frames(2);
    EXPECT_FALSE(shown(counter)) << "level 1 needs one car";

    skyrook::testing::restoreStatics();
    play(3);
    frames(2);
    ASSERT_TRUE(shown(counter));
    EXPECT_EQ(text(counter + "/Label").text, "0 / 3");
    sky::SceneObject& level = at("Levels/Level3");
    sky::SceneObject* finish = nullptr;
    for (sky::SceneObject* child : level.children())
        if (child->get<FinishPoint>() != nullptr) finish = child;
    ASSERT_NE(finish, nullptr);
    const sky::Color calm = text(counter + "/Label").color;
    EXPECT_EQ(at(counter).localScale().x, 1.0f);
    sky::AudioSystem::get().clearRequests();
    at("Levels/Level3/Car1").setPosition(finish->position() + sky::Vec3{0, 1, 0});
    ASSERT_TRUE(until([&] { return registry::gamePlay()->hitCount == 1; }, 2)) << "the car did not count";
    // The frame of the count: the chime is asked for and the counter pulses, both at once.
    EXPECT_EQ(chimes(), 1);
    EXPECT_EQ(text(counter + "/Label").text, "1 / 3");
    EXPECT_GT(at(counter).localScale().x, 1.2f) << "the counter did not pulse with the chime";
    EXPECT_NE(text(counter + "/Label").color, calm);
    seconds(0.6f);
    EXPECT_EQ(at(counter).localScale().x, 1.0f) << "the pulse did not ease back";
    EXPECT_EQ(text(counter + "/Label").color, calm);
    EXPECT_EQ(chimes(), 1);
}

// Hits show on the hero (a red flash, the screen's edges) and on a gangster (a flash, the fall,
// then the body fades away); the hero's death darkens the screen with a message until the respawn.
TEST_F(PresentationSceneTest, HitsFlashTheHeroAndPulseTheScreenEdgeAndAFallenGangsterFadesAway) {
    play(1);
    sky::Health& heroHealth = *hero().get<sky::Health>();
    const sky::MeshRenderer& suit = *at("Hero/Body").get<sky::MeshRenderer>();
    const sky::Color blue = suit.material.color();
    const sky::Image& edge = *at("Canvas/HitPulse/Top").get<sky::Image>();
    ASSERT_EQ(edge.color.a, 0.0f);
    heroHealth.AddHealth(-10);
    frames(2);
    EXPECT_GT(suit.material.color().r, blue.r + 0.3f) << "the hero did not flash red";
    EXPECT_GT(edge.color.a, 0.3f) << "the screen's edge did not pulse";
    seconds(0.6f);
    EXPECT_EQ(suit.material.color(), blue);
    EXPECT_EQ(edge.color.a, 0.0f);

    heroHealth.ChangeHealth(0);
    seconds(1);
    EXPECT_TRUE(shown("Canvas/HeroDown/Message"));
    EXPECT_GT(at("Canvas/HeroDown").get<sky::Image>()->color.a, 0.5f);
    heroHealth.ResetHealth();
    seconds(1);
    EXPECT_FALSE(shown("Canvas/HeroDown/Message"));
    EXPECT_EQ(at("Canvas/HeroDown").get<sky::Image>()->color.a, 0.0f);

    sky::SceneObject& gangster = at("Levels/Level1/Enemy/Gangster1");
    const sky::MeshRenderer& jacket = *at("Levels/Level1/Enemy/Gangster1/Body").get<sky::MeshRenderer>();
    const sky::Color cloth = jacket.material.color();
    gangster.get<sky::Health>()->ChangeHealth(0);  // what the laser does
    frames(2);
    EXPECT_GT(jacket.material.color().r, cloth.r + 0.2f) << "the gangster did not flash";
    seconds(2);  // fallen, and half faded
    EXPECT_LT(jacket.material.color().a, cloth.a);
    EXPECT_TRUE(jacket.enabled());
    seconds(1);
    EXPECT_FALSE(jacket.enabled()) << "the fallen gangster did not fade away";
    EXPECT_EQ(log.errors(), 0);
}

// A gangster at full health shows no bar; hurt, the bar over his head shows what he has left,
// facing the camera; killed (as the laser does), it drains to empty while he falls and goes with
// his body's fade.
TEST_F(PresentationSceneTest, AHurtGangsterShowsHisHealthBarAndAKillDrainsItWhileHeFallsAndFades) {
    play(1);
    const std::string gangsterPath = "Levels/Level1/Enemy/Gangster1";
    sky::SceneObject& gangster = at(gangsterPath);
    sky::Health& health = *gangster.get<sky::Health>();
    sky::SceneObject& bar = at(gangsterPath + "/HealthBar");
    const HealthBar& look = *gangster.get<HealthBar>();
    sky::SceneObject& fill = at(gangsterPath + "/HealthBar/Fill");
    frames(2);
    EXPECT_FALSE(bar.shownSelf()) << "a bar at full health";

    health.AddHealth(-40);  // a car ran into him
    seconds(0.5f);
    ASSERT_TRUE(bar.shownSelf()) << "no bar while hurt";
    EXPECT_NEAR(look.shownShare(), 0.6f, 1e-4f);
    EXPECT_NEAR(fill.localScale().x, 0.9f * 0.6f, 1e-4f);
    // Its left end stays where a full bar's is.
    EXPECT_NEAR(fill.localPosition().x - fill.localScale().x * 0.5f, -0.45f, 1e-4f);
    EXPECT_GT(bar.position().y, gangster.position().y + 1.9f) << "the bar is not over his head";
    // It lies across the view: its right runs along the camera's right.
    const sky::Vec3 cameraRight = at("GameplayCamera").rotation() * sky::Vec3{1, 0, 0};
    const sky::Vec3 barRight = bar.rotation() * sky::Vec3{1, 0, 0};
    EXPECT_GT(cameraRight.x * barRight.x + cameraRight.z * barRight.z, 0.99f);

    health.ChangeHealth(0);  // what the laser does
    frames(3);
    EXPECT_TRUE(bar.shownSelf());
    EXPECT_GT(look.shownShare(), 0.3f) << "the bar emptied at once instead of draining";
    EXPECT_LT(look.shownShare(), 0.6f);
    seconds(1);
    EXPECT_TRUE(bar.shownSelf()) << "the bar went before his body";
    EXPECT_EQ(look.shownShare(), 0.0f);
    seconds(2);  // the body has faded away
    EXPECT_FALSE(at(gangsterPath + "/Body").get<sky::MeshRenderer>()->enabled());
    EXPECT_FALSE(bar.shownSelf()) << "the bar outlived his body";

    health.ResetHealth();
    frames(2);
    EXPECT_FALSE(bar.shownSelf()) << "a bar at full health again";
    EXPECT_EQ(look.shownShare(), 1.0f);
    EXPECT_EQ(log.errors(), 0);
}

// The laser's light follows the beam every frame: the glow and the core along it, a flare at its
// start, and a flare and the spark at its struck end only while it strikes something.
TEST_F(PresentationSceneTest, TheLasersGlowCoreAndFlaresFollowTheBeamAndTheStrikeFlareOnlyWhileItStrikes) {
    play(1);
    const std::string beamPath = "GameplayCamera/LaserBeam";
    auto* ui = engine->module<sky::UiSystem>();
    ASSERT_TRUE(ui->press(at("Canvas/HUD/Player_UI/PlayerControls/LaserButton")));
    ASSERT_TRUE(until([&] { return shown(beamPath); }, 1)) << "the beam never showed";
    frames(2);
    const sky::LineRenderer& beam = *at(beamPath).get<sky::LineRenderer>();
    auto line = [&](const char* part) -> const sky::LineRenderer& {
        return *at(beamPath + "/" + part).get<sky::LineRenderer>();
    };
    auto check = [&](bool strikes) {
        const sky::Vec3 from = beam.worldPosition(0), to = beam.worldPosition(1);
        for (const char* layer : {"Glow", "Core"}) {
            EXPECT_LT(glm::distance(line(layer).worldPosition(0), from), 1e-3f) << layer;
            EXPECT_LT(glm::distance(line(layer).worldPosition(1), to), 1e-3f) << layer;
            EXPECT_GT(line(layer).startWidth, 0.0f) << layer;
        }
        EXPECT_GT(line("Glow").startWidth, beam.startWidth) << "the glow is no wider than the beam";
        EXPECT_LT(line("Core").startWidth, beam.startWidth) << "the core is no thinner than the beam";
        const sky::LineRenderer& muzzle = line("MuzzleFlare");
        EXPECT_LT(glm::distance((muzzle.worldPosition(0) + muzzle.worldPosition(1)) * 0.5f, from), 1e-3f);
        EXPECT_EQ(line("StrikeFlare").enabled(), strikes);
        EXPECT_EQ(at(beamPath + "/Spark").shownSelf(), strikes);
        if (strikes) {
            const sky::LineRenderer& flare = line("StrikeFlare");
            EXPECT_LT(glm::distance((flare.worldPosition(0) + flare.worldPosition(1)) * 0.5f, to), flare.startWidth);
        }
    };
    // Level 1's view from the spawn runs into the city: the beam strikes something.
    ASSERT_LT(glm::distance(beam.worldPosition(0), beam.worldPosition(1)), 4000.0f);
    check(true);
    // High over the city, looking up into the open sky: nothing struck.
    hero().setPosition(hero().position() + sky::Vec3{0, 800, 0});
    registry::heroCamera()->setOrbit(0, -30);
    frames(3);
    ASSERT_GT(glm::distance(beam.worldPosition(0), beam.worldPosition(1)), 4000.0f);
    check(false);
    ui->release(at("Canvas/HUD/Player_UI/PlayerControls/LaserButton"));
    EXPECT_EQ(log.errors(), 0);
}

// The objective's distance labels keep off the HUD's panels: the marker's label when the target
// is seen just under the cash panel, and the arrow with its label under the banner, which moves
// the timer down onto them.
TEST_F(PresentationSceneTest, TheObjectivesDistanceLabelsKeepOffTheHudsPanelsAlsoUnderTheBanner) {
    play(1);
    const auto& clearance = *at("HudHelpers").get<LabelClearance>();
    auto panelHit = [&](const sky::Rect& r) -> std::string {
        for (const auto& panel : clearance.panels)
            if (panel->object().shownInTree() && r.overlaps(panel->canvasRect())) return panel->object().path();
        return "";
    };
    auto& arrows = *at("Canvas/HUD/Arrow_UI").get<IntelligentDistanceCalculator>();
    sky::SceneObject& target = engine->scene().create("TestTarget");
    arrows.targetDestination = sky::Ref<sky::SceneObject>(&target);
    const sky::Camera& camera = *at("GameplayCamera").get<sky::Camera>();
    const sky::Rect cash = at("Canvas/HUD/Player_UI/CashPanel").get<sky::UiRect>()->canvasRect();
    const std::string label = "Canvas/HUD/Arrow_UI/Marker/MarkerDistance";
    // The target 30 m ahead where its marker's label, 34 units over the marker, would cover the
    // middle of the cash panel.
    for (int i = 0; i < 5; ++i) {
        const sky::Vec2 marker = sky::canvasToScreen(cash.center() - sky::Vec2{0, 34}) - sky::Vec2{0, 50};
        const sky::Vec3 v = camera.screenToViewportPoint({marker.x, marker.y, 0});
        target.setPosition(camera.viewportToWorldPoint({v.x, v.y, 30}));
        frames(1);
    }
    ASSERT_TRUE(shown("Canvas/HUD/Arrow_UI/Marker"));
    const sky::Rect markerRect = at("Canvas/HUD/Arrow_UI/Marker").get<sky::UiRect>()->canvasRect();
    const sky::Rect unmoved{markerRect.center() + sky::Vec2{0, 34} - at(label).get<sky::UiRect>()->canvasRect().size * 0.5f,
                            at(label).get<sky::UiRect>()->canvasRect().size};
    ASSERT_TRUE(unmoved.overlaps(cash)) << "the case does not put the label on the cash panel";
    EXPECT_EQ(panelHit(at(label).get<sky::UiRect>()->canvasRect()), "") << "the marker's label is on a panel";

    // Behind the camera: the arrow shows, at the top, where the banner pushes the timer down.
    sky::AdSdk::showBanner(AdManager::bannerAd_Id, true);
    target.setPosition(camera.object().position() - camera.object().forward() * 40.0f);
    frames(3);
    ASSERT_TRUE(shown("Canvas/HUD/Arrow_UI/Arrow"));
    const sky::Rect timer = at("Canvas/HUD/Player_UI/TimerPanel").get<sky::UiRect>()->canvasRect();
    const sky::Rect arrow = at("Canvas/HUD/Arrow_UI/Arrow").get<sky::UiRect>()->canvasRect();
    const sky::Rect distance = at("Canvas/HUD/Arrow_UI/ArrowDistance").get<sky::UiRect>()->canvasRect();
    EXPECT_LT(timer.min.y, 720 - 16 - 68 - 30.0f) << "the banner did not move the timer down";
    EXPECT_EQ(panelHit(arrow), "") << "the arrow is on a panel";
    EXPECT_EQ(panelHit(distance), "") << "the arrow's distance is on a panel";
    EXPECT_FALSE(arrow.overlaps(distance)) << "the arrow covers its own distance";
    EXPECT_LT(std::abs(arrow.center().x - 640), 1.0f) << "the arrow left the middle";
    EXPECT_EQ(text("Canvas/HUD/Arrow_UI/ArrowDistance").text, "40m");

    // Without the banner the arrow goes back where the scene put it.
    sky::AdSdk::showBanner(AdManager::bannerAd_Id, false);
    frames(2);
    EXPECT_EQ(at("Canvas/HUD/Arrow_UI/Arrow").get<sky::UiRect>()->anchoredPosition(), (sky::Vec2{0, -128}));
    EXPECT_EQ(log.errors(), 0);
}

// The hero's pose follows his motion (a stride on foot) and his powers (fists down with a shock
// ring for the second, palms ahead with a burst of light for the third), and the powers' effects
// come and go on their own time without moving him.
TEST_F(PresentationSceneTest, TheHeroStridesAndHisPowersShowTheirRingAndBurstAndMoveNothing) {
    play(1);
    auto* ui = engine->module<sky::UiSystem>();
    sky::SceneObject& leg = at("Hero/Body/Hips/LeftUpperLeg");
    const HeroPose& pose = *hero().get<HeroPose>();
    float low = 1000, high = -1000;
    sky::VirtualAxes::set("Vertical", 1);
    for (int i = 0; i < 90; ++i) {
        frames(1);
        low = std::min(low, leg.localEulerAngles().x);
        high = std::max(high, leg.localEulerAngles().x);
    }
    sky::VirtualAxes::set("Vertical", 0);
    EXPECT_GT(high - low, 30.0f) << "no stride while walking";
    seconds(1.5f);

    const sky::Vec3 standing = hero().position();
    const std::string ring = "Hero/Effects/ShockRing", burst = "Hero/Effects/Burst";
    ASSERT_FALSE(at(ring).shownSelf());
    ASSERT_TRUE(ui->press(at("Canvas/HUD/Player_UI/PlayerControls/Magic2Button")));
    frames(1);
    ASSERT_TRUE(ui->release(at("Canvas/HUD/Player_UI/PlayerControls/Magic2Button")));
    seconds(0.2f);
    EXPECT_FALSE(at(ring).shownSelf()) << "the ring came before the fists landed";
    EXPECT_LT(pose.rightArm(), -90.0f) << "the fists are not raised";
    seconds(0.5f);
    ASSERT_TRUE(at(ring).shownSelf());
    const float early = at(ring).localScale().x;
    seconds(0.2f);
    EXPECT_GT(at(ring).localScale().x, early) << "the ring does not spread";
    seconds(1);
    EXPECT_FALSE(at(ring).shownSelf());
    seconds(1.2f);  // the strike's 3 s are over

    ASSERT_TRUE(ui->press(at("Canvas/HUD/Player_UI/PlayerControls/Magic3Button")));
    frames(1);
    ASSERT_TRUE(ui->release(at("Canvas/HUD/Player_UI/PlayerControls/Magic3Button")));
    seconds(0.25f);
    EXPECT_TRUE(at(burst).shownSelf());
    EXPECT_NEAR(pose.rightArm(), -90.0f, 5.0f) << "the palms are not thrust ahead";
    seconds(0.6f);
    EXPECT_FALSE(at(burst).shownSelf());
    const sky::Vec3 after = hero().position();
    EXPECT_LT(std::abs(after.x - standing.x) + std::abs(after.z - standing.z), 0.05f) << "a power moved the hero";
    EXPECT_EQ(log.errors(), 0);
}

}  // namespace

// Heavy moments burst and shake the view: a car dropped from a height, a gangster felled, and the
// level's car counted at the pound, whose arrival then holds the camera on the pound until the
// result screen opens on its usual time.
namespace {

TEST_F(PresentationSceneTest, HeavyImpactsFelledGangstersAndTheCountedCarBurstAndShakeAndTheLastArrivalIsShown) {
    play(1);
    ImpactEffects& effects = *at("Effects").get<ImpactEffects>();
    sky::SceneObject& car = at("Levels/Level1/Car1");
    const auto settle = [&] {
        seconds(1.5f);
        ASSERT_EQ(effects.burstsPlaying(), 0);
        ASSERT_EQ(effects.shaking(), 0.0f);
    };
    settle();
    struct Case {
        const char* what;
        std::function<void()> happen;
    };
    const Case cases[] = {
        {"a car dropped from 8 m", [&] { car.setPosition(car.position() + sky::Vec3{0, 8, 0}); }},
        {"a gangster felled", [&] { at("Levels/Level1/Enemy/Gangster1").get<sky::Health>()->ChangeHealth(0); }},
    };
    const sky::Vec3 cameraFrom = sky::Camera::main()->object().position();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.happen();
        EXPECT_TRUE(until([&] { return effects.burstsPlaying() > 0; }, 2));
        EXPECT_GT(effects.shaking(), 0.0f);
        settle();
    }
    EXPECT_EQ(car.get<ImpactWatch>()->impacts(), 1) << "the landing shows once";
    EXPECT_LT(glm::distance(sky::Camera::main()->object().position(), cameraFrom), 0.05f) << "the shake leaves no trace";

    // Counted: a burst over the pound, then the camera glides onto it until the result screen.
    sky::SceneObject& pound = at("Levels/Level1").getInChildren<FinishPoint>()->object();
    car.setPosition(pound.position() + sky::Vec3{0, 0.7f, 0});
    ASSERT_TRUE(until([&] { return GameConstants::levelComplete; }, 1));
    const ArrivalMoment& moment = *at("Effects").get<ArrivalMoment>();
    frames(1);
    EXPECT_EQ(effects.burstsPlaying(), 1);
    EXPECT_TRUE(moment.playing());
    EXPECT_FALSE(shown("Canvas/HUD/Player_UI/Crosshair")) << "the reticle stands in the view";
    seconds(1);
    const sky::SceneObject& view = sky::Camera::main()->object();
    EXPECT_GT(glm::dot(view.forward(), glm::normalize(pound.position() - view.position())), 0.98f) << "the camera looks at the pound";
    EXPECT_FALSE(shown("Canvas/GameOver_UI"));
    EXPECT_TRUE(until([&] { return shown("Canvas/GameOver_UI"); }, 1.1f)) << "the result screen keeps its 2 s";
    EXPECT_EQ(log.errors(), 0);
}

}  // namespace
