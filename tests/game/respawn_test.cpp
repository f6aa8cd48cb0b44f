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
