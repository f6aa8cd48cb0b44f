// The power buttons (animation parameters and the laser beam's timeline) and the dish controls.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/state/game_manager.h"
#include "tests/game/hero_kit_world.h"

using namespace skyrook;

namespace {

struct PowerButtonsTest : skyrook::testing::HeroKitTest {
    sky::CapturingLog log;

    void SetUp() override {
        HeroKitTest::SetUp();
        world().frames(1);
    }
    bool param(const char* name) { return kit().animator.getBool(name); }
    bool beam() { return kit().beam.shownSelf(); }
};

TEST_F(PowerButtonsTest, HeldLaserShowsTheBeamHalfASecondAfterThePress) {
    play().magic1();
    EXPECT_TRUE(param("leser"));
    world().seconds(0.45f);
    EXPECT_FALSE(beam());
    world().seconds(0.1f);
    EXPECT_TRUE(beam());
    world().seconds(2);
    EXPECT_TRUE(beam());
    play().magic1Up();
    EXPECT_FALSE(param("leser"));
    EXPECT_FALSE(beam());
    world().seconds(1);
    EXPECT_FALSE(beam());
}

TEST_F(PowerButtonsTest, QuickReleaseHidesShowsAndHidesAgain) {
    play().magic1();
    world().seconds(0.2f);
    play().magic1Up();
    EXPECT_FALSE(beam());
    world().seconds(0.25f);  // 0.45 s after the press
    EXPECT_FALSE(beam());
    world().seconds(0.1f);  // the press's delayed show
    EXPECT_TRUE(beam());
    EXPECT_FALSE(param("leser"));
    world().seconds(0.1f);  // 0.65 s: still shown
    EXPECT_TRUE(beam());
    world().seconds(0.1f);  // 0.75 s, past 0.5 s after the release
    EXPECT_FALSE(beam());
}

TEST_F(PowerButtonsTest, SecondPowerEndsThreeSecondsAfterTheFirstPress) {
    play().magic2();
    world().seconds(2);
    play().magic2();
    world().seconds(0.95f);
    EXPECT_TRUE(param("magic2"));
    world().seconds(0.1f);
    EXPECT_FALSE(param("magic2"));
    world().seconds(2.1f);  // the second press's end changes nothing more
    EXPECT_FALSE(param("magic2"));
}

TEST_F(PowerButtonsTest, ThirdPowerLastsOneSecond) {
    play().magic3();
    EXPECT_TRUE(param("magic3"));
    world().seconds(0.95f);
    EXPECT_TRUE(param("magic3"));
    world().seconds(0.1f);
    EXPECT_FALSE(param("magic3"));
    EXPECT_FALSE(param("leser"));
    EXPECT_FALSE(param("magic2"));
}

TEST_F(PowerButtonsTest, DishControlsActOnTheCurrentDish) {
    DishController& dish = kit().dish("Dish", {0, 0, 50});
    world().registry->currentDish = &dish;
    play().DishLeserDown();
    EXPECT_TRUE(dish.leser->shownSelf());
    play().DishLeserUp();
    EXPECT_FALSE(dish.leser->shownSelf());
    play().DishLeftRight(40);
    play().DishUpDown(25);
    EXPECT_NEAR(dish.dish->localEulerAngles().y, 40, 1e-3);
    EXPECT_NEAR(dish.dish->localEulerAngles().z, 25, 1e-3);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(PowerButtonsTest, BackButtonLeavesTheDishViewForTheHero) {
    DishController& dish = kit().dish("Dish", {0, 0, 50});
    GameManager& r = *world().registry;
    r.currentDish = &dish;
    // The dish view, with the hero's beam shown when the view was entered.
    kit().beam.show();
    dish.dishCamera->show();
    r.tpsCamera->hide();
    r.dishUI->show();
    r.player_UI->hide();
    play().pauseButton->hide();
    kit().hero.hide();

    play().DishBackButton();
    EXPECT_FALSE(dish.dishCamera->shownSelf());
    EXPECT_TRUE(r.tpsCamera->shownSelf());
    EXPECT_FALSE(r.dishUI->shownSelf());
    EXPECT_TRUE(r.player_UI->shownSelf());
    EXPECT_TRUE(play().pauseButton->shownSelf());
    EXPECT_TRUE(kit().hero.shownSelf());
    EXPECT_TRUE(beam());
    EXPECT_EQ(r.currentDish.tryGet(), &dish);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(PowerButtonsTest, BackButtonsFirstFlashRunsOnTheController) {
    DishController& dish = kit().dish("Dish", {0, 0, 50});
    world().registry->currentDish = &dish;
    kit().hero.hide();  // in the dish view: the hero's own flashing has ended
    play().DishBackButton();
    // Hidden again at once, the hero would end a loop of its own; this first one goes on.
    kit().hero.hide();
    const float distance = world().hero->distance;
    ASSERT_LT(distance, 150);
    world().seconds(distance / 80 + 0.05f);
    const sky::Material& m = world().heroLook->material;
    EXPECT_TRUE(m.isKeywordEnabled("_EMISSION"));
    EXPECT_EQ(m.emissionColor(), sky::Color::white());
}

}  // namespace
