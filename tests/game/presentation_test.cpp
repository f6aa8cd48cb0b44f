/*
 * Plays a level-1 world frame by frame and checks how the hero's glow answers to the distance of
 * the level's enemy. The fixture places the enemy, then reads the glow from the hero's material,
 * so the tests judge timing by what the material shows after each frame. Later cases cover how the
 * glow loops end, add up and react to a level number without an enemy. The level number is global
 * state, which those cases change only after the world has started.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "game/state/game_constants.h"
#include "tests/game/gameplay_world.h"

using namespace skyrook;
using skyrook::testing::GameplayWorld;

namespace {

constexpr float kFrame = GameplayWorld::frameSeconds;

// The hero's beacon in a level-1 world, with the level's enemy put `distance` units from the hero.
struct BeaconTest : skyrook::testing::GameplayTest {
    sky::CapturingLog log;

    void SetUp() override {
        GameplayTest::SetUp();
        world().startLevel(1);
    }

    void enemyAt(float distance) {
        world().enemies[0]->setPosition(world().hero->object().position() + sky::Vec3(0, 0, distance));
    }
    // Both conditions matter: the dark phase leaves the keyword enabled and only turns the
    // emission black, so the keyword alone would report a glow that is not there.
    bool glowing() {
        const sky::Material& m = world().heroLook->material;
        return m.isKeywordEnabled("_EMISSION") && m.emissionColor() == sky::Color::white();
    }
    /// Frame numbers, counted from now, at which the hero starts to glow, over `seconds`.
    std::vector<int> glowStarts(float seconds) {
        std::vector<int> starts;
        // Starting from the present state keeps a glow already under way from counting as a start;
        // only a change from dark to glowing does.
        bool was = glowing();
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int f = 1; f <= frames; ++f) {
            world().frames(1);
            if (glowing() && !was) starts.push_back(f);
            was = glowing();
        }
        return starts;
    }
};

TEST_F(BeaconTest, DistanceToTheLevelsEnemyIsMeasuredEveryFrame) {
    enemyAt(42);
    world().frames(1);
    EXPECT_FLOAT_EQ(world().hero->distance, 42);
    world().enemies[0]->setPosition(world().hero->object().position() + sky::Vec3(3, 4, 0));
    world().frames(1);
    EXPECT_FLOAT_EQ(world().hero->distance, 5);
}

TEST_F(BeaconTest, TheNearerTheEnemyTheFasterTheFlashes) {
    struct Case {
        float distance;
        float period;  // distance / 80 + 0.3 s
    };
    for (Case c : {Case{80, 1.3f}, Case{8, 0.4f}}) {
        enemyAt(c.distance);
        // The result is dropped on purpose: this call only lets time pass, so that periods begun
        // at the previous distance do not mix into the measured ones.
        glowStarts(3);  // the runs started at other distances finish
        const auto starts = glowStarts(4);
        ASSERT_GE(starts.size(), 3u) << c.distance;
        for (size_t i = 1; i < starts.size(); ++i)
            EXPECT_NEAR((starts[i] - starts[i - 1]) * kFrame, c.period, 2.5f * kFrame) << c.distance;
    }
}

TEST_F(BeaconTest, AtDistanceZeroTheHeroIsDarkForAboutOneFrameBetweenGlows) {
    enemyAt(0);
    glowStarts(1);
    int dark = 0, longestDark = 0, run = 0;
    for (int f = 0; f < 120; ++f) {
        world().frames(1);
        run = glowing() ? 0 : run + 1;
        dark += glowing() ? 0 : 1;
        longestDark = std::max(longestDark, run);
    }
    EXPECT_EQ(longestDark, 1);
    EXPECT_GE(dark, 4);  // a glow lasts 0.3 s: about six cycles in two seconds
    EXPECT_LE(dark, 8);
}

TEST_F(BeaconTest, FromOneHundredAndFiftyUnitsOnThereIsNoGlow) {
    enemyAt(150);
    EXPECT_TRUE(glowStarts(6).empty());
    EXPECT_TRUE(world().heroLook->material.isKeywordEnabled("_EMISSION"));  // the loop still goes dark
    EXPECT_EQ(world().heroLook->material.emissionColor(), sky::Color::black());

    // At 149 units the period is 149 / 80 + 0.3, about 2.16 s, so the 4 s window is long enough to
    // hold a start.
    enemyAt(149);
    EXPECT_FALSE(glowStarts(4).empty());
}

TEST_F(BeaconTest, HidingTheHeroEndsTheLoopsUntilANewCall) {
    enemyAt(10);
    world().hero->object().hide();
    // Red serves as a marker: the loop writes white or black, so red surviving both waits shows
    // that no loop ran, even after the hero is shown again.
    world().heroLook->material.setEmissionColor(sky::Color::red());
    world().seconds(2);
    world().hero->object().show();
    world().seconds(2);
    EXPECT_EQ(world().heroLook->material.emissionColor(), sky::Color::red());

    world().hero->EmisionOnAndOff();
    EXPECT_FALSE(glowStarts(1).empty());
}

TEST_F(BeaconTest, EachCallAddsAnIndependentLoop) {
    enemyAt(40);
    world().seconds(1);
    // Comparing with a count taken beforehand keeps the check independent of whatever other
    // routines the world runs.
    const int before = world().engine.routineCount();
    world().hero->EmisionOnAndOff();
    EXPECT_EQ(world().engine.routineCount(), before + 1);
    world().seconds(3);  // each run hands over to the next: both loops go on
    EXPECT_EQ(world().engine.routineCount(), before + 1);
}

TEST_F(BeaconTest, NoEnemyForTheLevelIsOneErrorAndNoGlow) {
    enemyAt(5);
    world().seconds(1);
    log.clear();
    GameConstants::levelNo = 11;  // after the last level
    // Beginning dark means that a single white frame would count as a start.
    world().heroLook->material.setEmissionColor(sky::Color::black());
    EXPECT_TRUE(glowStarts(3).empty());
    // One error over 3 s of frames means the bad level is reported once, not every frame.
    EXPECT_EQ(log.errors(), 1);
    EXPECT_TRUE(log.contains("level 11 is outside 1 to 10"));
}

TEST_F(BeaconTest, LeavingForTheMenuStopsTheGlowWithoutAnError) {
    enemyAt(5);
    world().seconds(1);
    log.clear();
    GameConstants::levelNo = 0;  // the main-menu buttons clear the level; the scene runs 2 s more
    world().heroLook->material.setEmissionColor(sky::Color::black());
    EXPECT_TRUE(glowStarts(3).empty());
    EXPECT_EQ(log.errors(), 0);
}

}  // namespace
