// The ten levels' staging, on the game's own gameplay scene: each level's radio line tells its own
// story, the getaway cars drive off along the roads when the hero comes near, no farther than their
// getaway, and the gangsters chase and hurt the hero.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_system.h"
#include "game/missions/getaway_driver.h"
#include "game/missions/power_breaker.h"
#include "game/missions/radio_briefing.h"
#include "game/play/game_play_script.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"
#include "kits/character/health.h"
#include "kits/character/humanoid.h"
#include "kits/character/hero_controller.h"
#include "kits/citygen/city_builder.h"
#include "kits/citygen/city_layout.h"
#include "kits/vehicle/vehicle_driver.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60;

class MissionsSceneTest : public GameStateTest {
protected:
    void TearDown() override {
        engine.reset();
        GameStateTest::TearDown();
    }
    void open(int level) {
        engine.reset();
        ASSERT_TRUE(skyrook::testing::openGamePlay(engine, level));
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->tick(kFrame);
    }
    bool until(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame) && !done(); ++i) engine->tick(kFrame);
        return done();
    }
    sky::SceneObject& at(const std::string& path) {
        sky::SceneObject* o = engine->scene().find(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    /// Through the intro to the objective, and OK.
    void startPlaying() {
        ASSERT_TRUE(until([&] { return at("Canvas/ObjectiveDialog").shownInTree(); }, 30));
        ASSERT_TRUE(engine->module<sky::UiSystem>()->click(at("Canvas/ObjectiveDialog/Box/OkButton")));
        frames(1);
        ASSERT_TRUE(skyrook::GameConstants::isGameStarted);
    }
    sky::SceneObject& hero() { return skyrook::registry::hero()->object(); }
    std::string level(int n) { return "Levels/Level" + std::to_string(n); }

    std::unique_ptr<sky::Engine> engine;
};

TEST_F(MissionsSceneTest, EveryLevelsRadioLineTellsItsOwnStory) {
    open(1);
    std::set<std::string> lines;
    for (int n = 1; n <= 10; ++n) {
        const auto* radio = at(level(n)).get<skyrook::RadioBriefing>();
        ASSERT_NE(radio, nullptr) << level(n);
        ASSERT_FALSE(radio->message.empty()) << level(n);
        std::string said;
        for (const std::string& line : radio->message) {
            // Short enough for the radio's panel: two lines of its text at most.
            EXPECT_LE(line.size(), 50u) << level(n) << ": " << line;
            said += line + " ";
        }
        EXPECT_TRUE(lines.insert(said).second) << level(n) << " says what another level says";
    }
    // Level 1 teaches the rule a player cannot guess.
    const auto& first = at(level(1)).get<skyrook::RadioBriefing>()->message;
    std::string taught;
    for (const std::string& line : first) taught += line + " ";
    for (const char* word : {"laser", "away from you", "pound"}) EXPECT_NE(taught.find(word), std::string::npos) << word;
    // The radio types the level's own line once the player has control.
    startPlaying();
    ASSERT_TRUE(until([&] { return !at("Canvas/HUD/Player_UI/PoliceRadio/Line").get<sky::Text>()->text.empty(); }, 2));
    EXPECT_EQ(first.front().rfind(at("Canvas/HUD/Player_UI/PoliceRadio/Line").get<sky::Text>()->text.substr(0, 9), 0), 0u);
}

TEST_F(MissionsSceneTest, GetawayCarsDriveOffAlongTheRoadWhenTheHeroComesNearNoFartherThanTheirGetaway) {
    for (const int n : {4, 6}) {
        SCOPED_TRACE(level(n));
        skyrook::testing::restoreStatics();
        open(n);
        auto* driver = at(level(n) + "/Getaway").get<skyrook::GetawayDriver>();
        ASSERT_NE(driver, nullptr);
        sky::SceneObject& car = *driver->car;
        EXPECT_TRUE(car.compareTag("car"));
        startPlaying();
        const sky::Vec3 start = car.position();
        frames(60);
        EXPECT_EQ(driver->state(), skyrook::GetawayDriver::State::Waiting) << "it drives off with nobody near";
        hero().setPosition(start - car.forward() * 12.0f + sky::Vec3{0, 0.5f, 0});
        ASSERT_TRUE(until([&] { return driver->state() == skyrook::GetawayDriver::State::Fleeing; }, 1));
        frames(120);
        EXPECT_GT(glm::distance(car.position(), start), 10.0f);
        // On the road: on a lane that runs the way it drives.
        const auto& roads = at("City").get<sky::CityBuilder>()->layout()->network;
        const sky::LanePoint lane = roads.nearestLane(car.position());
        EXPECT_LT(lane.distance, 2.5f);
        EXPECT_GT(glm::dot(roads.lanes()[static_cast<size_t>(lane.lane)].direction, car.forward()), 0.9f);
        // Left alone it stops at the end of its getaway, never farther.
        ASSERT_TRUE(until([&] { return driver->state() == skyrook::GetawayDriver::State::Stopped; }, 40));
        EXPECT_LE(driver->driven(), driver->getawayMetres + 0.5f);
    }
}

// The robbers' van stops for the laser or a rammed car; the kidnapper's car, with the girl inside,
// only for a rammed car. A car that nobody drives touching it stops neither.
TEST_F(MissionsSceneTest, AGetawayStopsForARammedCarAndTheKidnappersOnlyForThat) {
    struct Case {
        int level;
        const char* vehicle;  // a car parked by the site, which the player takes
        bool laserStops;
    };
    for (const Case& c : {Case{4, "Level4CarA", true}, Case{6, "Level6CarB", false}}) {
        SCOPED_TRACE(level(c.level));
        skyrook::testing::restoreStatics();
        open(c.level);
        auto* driver = at(level(c.level) + "/Getaway").get<skyrook::GetawayDriver>();
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->laserStops, c.laserStops);
        sky::SceneObject& car = *driver->car;
        startPlaying();
        hero().setPosition(car.position() - car.forward() * 12.0f + sky::Vec3{0, 0.5f, 0});
        ASSERT_TRUE(until([&] { return driver->state() == skyrook::GetawayDriver::State::Fleeing; }, 1));
        frames(60);
        // Another car touching it that nobody drives does not stop it.
        sky::SceneObject& rammer = at(c.vehicle);
        auto* status = rammer.get<sky::VehicleDriver>();
        ASSERT_NE(status, nullptr);
        const auto behind = [&] { return car.position() - car.forward() * 4.3f; };
        rammer.setPosition(behind());
        frames(2);
        EXPECT_EQ(driver->state(), skyrook::GetawayDriver::State::Fleeing) << "a parked car stopped it";
        // Driven by the player, the same knock stops it for good.
        status->setStatus(sky::VehicleStatus::PlayerDriven);
        rammer.setPosition(behind());
        ASSERT_TRUE(until([&] { return driver->state() == skyrook::GetawayDriver::State::Stopped; }, 0.2f)) << "the ram did not stop it";
        status->setStatus(sky::VehicleStatus::EmptyEngineOff);
        rammer.setPosition(car.position() + sky::Vec3{0, 0, 30});
        const sky::Vec3 stoppedAt = car.position();
        frames(60);
        EXPECT_LT(glm::distance(car.position(), stoppedAt), 1.0f) << "it drove on";
    }
}

// Level 10's live-wired gate closes the transformer yard until the hero's ground shock, set off near
// the breaker, blasts it: far from it the shock does nothing; near it the gate drops for good.
TEST_F(MissionsSceneTest, TheGroundShockNearTheBreakerDropsTheLiveGate) {
    open(10);
    startPlaying();
    sky::SceneObject& gate = at(level(10) + "/LiveGate");
    sky::SceneObject& breaker = at(level(10) + "/Breaker");
    const auto* power = breaker.get<skyrook::PowerBreaker>();
    ASSERT_NE(power, nullptr);
    ASSERT_TRUE(gate.shownInTree());
    EXPECT_FALSE(gate.get<sky::BoxCollider>()->isTrigger()) << "the gate does not stop a car";
    sky::SceneObject& blast = at("Canvas/HUD/Player_UI/PlayerControls/Magic2Button");
    auto& ui = *engine->module<sky::UiSystem>();
    struct Case {
        float metres;  // from the breaker
        bool drops;
    };
    for (const Case& c : {Case{20, false}, Case{4, true}}) {
        SCOPED_TRACE(c.metres);
        hero().setPosition(breaker.position() + sky::Vec3{c.metres, 0.3f, 0});
        frames(30);
        ASSERT_TRUE(until([&] { return blast.shownInTree(); }, 5));
        ASSERT_TRUE(ui.click(blast));
        frames(60);
        EXPECT_EQ(power->tripped(), c.drops);
        EXPECT_EQ(gate.shownInTree(), !c.drops);
        EXPECT_EQ(at(level(10) + "/Breaker/Sparks").shownInTree(), c.drops);
        frames(200);  // the power's own time runs out before the next case
    }
}

// On the humanoid mesh he runs at the hero, strikes as he hurts him and falls when killed.
TEST_F(MissionsSceneTest, GangstersChaseAndHurtTheHero) {
    open(3);
    startPlaying();
    sky::SceneObject& gangster = at(level(3) + "/Enemy/Gangster1");
    sky::Animator& look = *at(level(3) + "/Enemy/Gangster1/Body").get<sky::Animator>();
    EXPECT_EQ(at(level(3) + "/Enemy/Gangster1/Body").get<sky::MeshRenderer>()->model, sky::humanoidMesh(sky::HumanoidKind::Gangster));
    EXPECT_EQ(look.currentState(), "Idle");
    auto* health = hero().get<sky::Health>();
    ASSERT_NE(health, nullptr);
    const int before = health->currentHealth;
    // Set down on the deck a few metres in front of him: he comes at the hero and strikes.
    hero().setPosition(gangster.position() + gangster.forward() * 5.0f + sky::Vec3{0, 0.2f, 0});
    const sky::Vec3 from = gangster.position();
    std::set<std::string> played;
    ASSERT_TRUE(until([&] {
        played.insert(look.currentState());
        return health->currentHealth < before;
    }, 10)) << "never hurt";
    EXPECT_GT(glm::distance(gangster.position(), from), 2.0f) << "he did not chase";
    EXPECT_EQ(played.count("Run"), 1u) << "he did not run at the hero";
    ASSERT_TRUE(until([&] { return look.currentState() == "Strike"; }, 1)) << "he hurt the hero without a strike";

    gangster.get<sky::Health>()->ChangeHealth(0);
    frames(2);
    EXPECT_EQ(look.currentState(), "Fall");
    frames(60);
    EXPECT_EQ(look.currentState(), "Fall") << "he got up again";
}

}  // namespace
