// The automatic player flies when walking will not do, and still completes the level: the hero put
// far from the car, up on a roof, or behind a wall takes off with the flight toggle, crosses with
// the flight buttons and lands near the car on his feet before he fires.
#include "app/auto_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "app/world_survey.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scenes.h"
#include "game/play/game_play_script.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"
#include "kits/ads/ad_sdk.h"
#include "kits/character/hero_controller.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_scene.h"

using namespace skyrook;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class AutoPlayerTest : public GameStateTest {
protected:
    std::unique_ptr<sky::Engine> engine;

    void SetUp() override {
        GameStateTest::SetUp();
        sky::AdSdk::events().clear();
        ASSERT_TRUE(skyrook::testing::openGamePlay(engine, 1));
    }
    void TearDown() override {
        engine.reset();
        sky::AdSdk::events().clear();
        GameStateTest::TearDown();
    }
    sky::HeroController& hero() const { return *registry::heroController(); }
    sky::SceneObject& car() const { return *engine->scene().find("Levels/Level1/Car1"); }

    // What the player did in one level.
    struct Play {
        bool completed = false;
        bool flew = false;
        bool firedInFlight = false;  // the laser held while the hero was flying
        float highest = 0;           // the hero's highest feet
    };
    /// Plays level 1 with the automatic player; `arrange` puts the world as the case wants it once
    /// the hero is awake and the level has begun.
    Play play(const std::function<void()>& arrange) {
        AutoPlayer player(*engine, 1, 1);
        Play out;
        bool arranged = false;
        for (int frame = 0; frame < 90 * 60 && !player.finished(); ++frame) {
            engine->tick(kFrame);
            if (!arranged && GameConstants::isGameStarted && hero().isGrounded()) {
                arrange();
                arranged = true;
            }
            player.afterFrame();
            out.flew = out.flew || hero().isFlying;
            out.firedInFlight = out.firedInFlight || (hero().isFlying && registry::gamePlay()->leser->shownInTree());
            out.highest = std::max(out.highest, hero().object().position().y);
        }
        out.completed = player.allCompleted();
        EXPECT_EQ(player.flights() > 0, out.flew);
        return out;
    }
    // Puts the hero on his feet at (x, z) on whatever stands there.
    void stand(float x, float z) {
        const auto ground = survey::surfaceAt(x, z);
        ASSERT_TRUE(ground);
        hero().object().setPosition({x, *ground + 0.05f, z});
        hero().rigidBody().setVelocity({0, 0, 0});
    }
    // The first point of a ring round the car whose surface `fits`, or none.
    std::optional<sky::Vec2> ringPoint(float radius, const std::function<bool(float)>& fits) const {
        const sky::Vec3 c = car().position();
        for (int i = 0; i < 72; ++i) {
            const float a = glm::radians(5.0f * static_cast<float>(i));
            const sky::Vec2 p{c.x + radius * std::sin(a), c.z + radius * std::cos(a)};
            if (const auto height = survey::surfaceAt(p.x, p.y); height && fits(*height)) return p;
        }
        return std::nullopt;
    }
};

}  // namespace

TEST_F(AutoPlayerTest, OnItsOwnSiteTheHeroWalks) {
    // In the pound's lot, 14 m in front of the car, on open ground.
    const Play p = play([&] { stand(car().position().x, car().position().z - 14); });
    EXPECT_TRUE(p.completed);
    EXPECT_FALSE(p.flew) << "the car stands 14 m ahead on open ground";
}

TEST_F(AutoPlayerTest, AFarCarIsFlownTo) {
    const Play p = play([&] {
        const auto far = ringPoint(110, [](float height) { return height < 1; });
        ASSERT_TRUE(far) << "no street 110 m from the car";
        stand(far->x, far->y);
    });
    EXPECT_TRUE(p.completed);
    EXPECT_TRUE(p.flew);
    EXPECT_FALSE(p.firedInFlight);
}

TEST_F(AutoPlayerTest, FromARoofTheHeroFliesDownToTheCar) {
    float roof = 0;
    const Play p = play([&] {
        std::optional<sky::Vec2> top;
        for (float radius = 30; radius <= 90 && !top; radius += 10)
            top = ringPoint(radius, [](float height) { return height > 10; });
        ASSERT_TRUE(top) << "no roof within 90 m of the car";
        stand(top->x, top->y);
        roof = hero().object().position().y;
    });
    EXPECT_TRUE(p.completed);
    EXPECT_TRUE(p.flew);
    EXPECT_FALSE(p.firedInFlight);
    EXPECT_GT(p.highest, roof) << "a flight climbs before it crosses";
}

TEST_F(AutoPlayerTest, AWallInTheWayIsFlownOver) {
    const Play p = play([&] {
        // The hero 30 m in front of the car, a wall 10 m high across the way 15 m from the car.
        const sky::Vec3 c = car().position();
        sky::Vec3 ahead = car().forward();
        ahead = glm::normalize(sky::Vec3{ahead.x, 0, ahead.z});
        stand(c.x + ahead.x * 30, c.z + ahead.z * 30);
        sky::SceneObject& wall = engine->scene().create("Wall");
        wall.setPosition({c.x + ahead.x * 15, c.y + 5, c.z + ahead.z * 15});
        wall.setRotation(sky::lookRotation(ahead));
        wall.add<sky::BoxCollider>().setSize({24, 10, 1});
    });
    EXPECT_TRUE(p.completed);
    EXPECT_TRUE(p.flew);
    EXPECT_FALSE(p.firedInFlight);
    EXPECT_GT(p.highest, 10) << "over the wall";
}
