#include <gtest/gtest.h>

#include "kits/character/health.h"
#include "tests/game/hero_kit_world.h"

using namespace skyrook;

namespace {

using RespawnTest = skyrook::testing::HeroKitTest;

}  // namespace

TEST_F(RespawnTest, AHeroWhoDiesComesBackOnHisLevelsSpawnPointWithFullHealthThreeSecondsLater) {
    for (int level : {1, 4}) {
        GameConstants::levelNo = level;
        play().InitialValues();
        sky::SceneObject& spawn = *world().spawns[static_cast<size_t>(level - 1)];
        EXPECT_EQ(kit().controller.spawnPoint.tryGet(), &spawn) << level;

        sky::SceneObject& hero = kit().controller.object();
        hero.setPosition(spawn.position() + sky::Vec3(30, 0, 0));
        world().frames(1);
        auto& health = kit().controller.health();
        health.ChangeHealth(0);
        world().seconds(2.9f);
        EXPECT_TRUE(health.isDead()) << level;
        world().seconds(0.2f);
        EXPECT_FALSE(health.isDead()) << level;
        EXPECT_EQ(health.currentHealth, health.maxHealth);
        EXPECT_NEAR(glm::distance(hero.position(), spawn.position()), 0, 0.1) << level;
    }
}

// Beyond the edge of the ground with flight off the hero falls; below the kill plane he is back on
// his level's spawn point at rest instead of falling for ever.
TEST_F(RespawnTest, AHeroWhoFallsBelowTheWorldComesBackOnTheSpawnPoint) {
    GameConstants::levelNo = 2;
    world().frames(2);  // the level's set-up is done
    play().InitialValues();
    sky::SceneObject& spawn = *world().spawns[1];
    sky::SceneObject& hero = kit().controller.object();
    kit().controller.isFlying = false;
    kit().body.setUseGravity(true);
    hero.setPosition({5000, -40, 5000});  // off the edge, falling
    float lowest = hero.position().y;
    bool back = false;
    for (int i = 0; i < 60 * 25 && !back; ++i) {
        world().frames(1);
        lowest = std::min(lowest, hero.position().y);
        back = lowest < -45 && glm::distance(hero.position(), spawn.position()) < 0.5f;
    }
    EXPECT_TRUE(back) << "still falling at y = " << hero.position().y;
    EXPECT_GT(lowest, kit().controller.killPlaneY - 5);
    EXPECT_LT(glm::length(kit().body.velocity()), 1.0f);
    EXPECT_FALSE(kit().controller.isDead());
}
