#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/slider.h"
#include "game/game_runtime.h"
#include "game/powers/camera_view_gamep_lay.h"
#include "game/powers/dish_controller.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/game_manager.h"
#include "kits/character/third_person_camera.h"
#include "tests/game/gameplay_world.h"
#include "tests/support/game_fixture.h"

using namespace skyrook;
using skyrook::testing::GameplayWorld;

namespace {

constexpr float kAngleTolerance = 1e-3f;

void expectAngles(sky::Vec3 actual, sky::Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kAngleTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kAngleTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kAngleTolerance) << what;
}

// ---- the dish's angles, set by the dish view's sliders ----

struct DishAnglesTest : GameStateTest {
    sky::Engine engine;
    sky::SceneObject& dishObject = engine.scene().create("Dish");
    sky::SceneObject& rotating = engine.scene().create("Bowl", &dishObject);
    DishController* dishPtr = nullptr;

    void SetUp() override {
        GameStateTest::SetUp();
        // Registered before the dish is made, so that sliders can name its operations.
        registerGameComponents(sky::ComponentRegistry::global());
        dishPtr = &dishObject.add<DishController>();
        dishPtr->dish = &rotating;
    }
    DishController& dish() { return *dishPtr; }
};

TEST_F(DishAnglesTest, SlidersSetAbsoluteAnglesWithinTheirRangesAndKeepTheOtherTwo) {
    struct Case {
        const char* op;
        float minValue, maxValue, value;
        sky::Vec3 expected;  // from a bowl at (10, 30, 20)
    };
    const Case cases[] = {
        {"waterhoze_movment_leftright", 0, 180, 100, {10, 100, 20}},
        {"waterhoze_movment_leftright", 0, 180, 250, {10, 180, 20}},  // the slider stops at its end
        {"waterhoze_movment_leftright", 20, 160, 0, {10, 20, 20}},
        {"waterhoze_movment_updown", 0, 60, 45, {10, 30, 45}},
        {"waterhoze_movment_updown", 0, 60, -20, {10, 30, 0}},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.op) + " " + std::to_string(c.value);
        rotating.setLocalEulerAngles({10, 30, 20});
        sky::Slider& slider = engine.scene().create("Slider").add<sky::Slider>();
        slider.minValue = c.minValue;
        slider.maxValue = c.maxValue;
        slider.value = (c.minValue + c.maxValue) / 2;  // off every case value, so that each moves it
        slider.onValueChanged.calls.push_back(sky::Binding::to(dish(), c.op));
        slider.setValue(c.value);
        expectAngles(rotating.localEulerAngles(), c.expected, what);
    }
}

TEST_F(DishAnglesTest, AnglesAreLocalToTheDish) {
    dishObject.setEulerAngles({0, 90, 0});
    dish().waterhoze_movment_leftright(40);
    expectAngles(rotating.localEulerAngles(), {0, 40, 0}, "local");
    expectAngles(rotating.eulerAngles(), {0, 130, 0}, "world");
}

// ---- the camera glide ----

struct GlideTest : GameStateTest {
    sky::Engine engine;
    sky::CapturingLog log;
    sky::SceneObject& camera = engine.scene().create("Camera");
    sky::SceneObject& target = engine.scene().create("View");
    CameraViewGamepLay& glide = camera.add<CameraViewGamepLay>();

    void SetUp() override {
        GameStateTest::SetUp();
        target.setPosition({10, 20, -40});
        target.setEulerAngles({30, 10, 0});
        camera.setEulerAngles({0, 350, 0});
        glide.currentView = &target;
    }
    /// Exactly one physics step of game time.
    void step() { engine.tick(sky::Time::fixedStep); }
};

TEST_F(GlideTest, EachStepCoversItsShareOfTheWayAndAShareOfOneOrMoreLands) {
    struct Case {
        float transitionSpeed;
        float share;  // step time x speed, clamped to 1
    };
    for (Case c : {Case{5, 0.1f}, Case{25, 0.5f}, Case{50, 1}, Case{80, 1}}) {
        camera.setPosition({0, 0, 0});
        camera.setEulerAngles({0, 350, 0});
        glide.transitionSpeed = c.transitionSpeed;
        step();
        const sky::Vec3 p = camera.position();
        EXPECT_NEAR(p.x, 10 * c.share, 1e-3f) << c.transitionSpeed;
        EXPECT_NEAR(p.y, 20 * c.share, 1e-3f) << c.transitionSpeed;
        EXPECT_NEAR(p.z, -40 * c.share, 1e-3f) << c.transitionSpeed;
        // Yaw 350 to 10 goes the short way through 0.
        const float yaw = sky::normalizeAngle(350 + 20 * c.share);
        expectAngles(camera.eulerAngles(), {30 * c.share, yaw, 0}, std::to_string(c.transitionSpeed));
    }
}

TEST_F(GlideTest, ApproachesWithoutStoppingAndOnlyWhileEnabled) {
    glide.transitionSpeed = 5;
    for (int i = 0; i < 3; ++i) step();
    EXPECT_NEAR(camera.position().x, 10 * (1 - 0.9f * 0.9f * 0.9f), 1e-3f);
    glide.setEnabled(false);
    const sky::Vec3 held = camera.position();
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(camera.position(), held);
    glide.setEnabled(true);
    step();
    EXPECT_GT(camera.position().x, held.x);
    EXPECT_LT(camera.position().x, 10);
}

TEST_F(GlideTest, WithoutATargetTheCameraHoldsStillAndSaysSoOnce) {
    glide.currentView.reset();
    camera.setPosition({1, 2, 3});
    for (int i = 0; i < 20; ++i) step();
    EXPECT_EQ(camera.position(), sky::Vec3(1, 2, 3));
    EXPECT_EQ(log.errors(), 1);
    EXPECT_TRUE(log.contains("Camera glides without a currentView"));

    glide.MoveToTarget(target);
    glide.transitionSpeed = 50;
    step();
    EXPECT_EQ(camera.position(), target.position());
}

// ---- taking a dish over and the dish view ----

// A level-1 gameplay world during play, with the template camera and the glide on the gameplay
// camera, the dish controls and two dishes, each with a bowl, a camera and a water jet.
struct DishViewTest : skyrook::testing::GameplayTest {
    sky::CapturingLog log;
    sky::SceneObject* gameplayCamera = nullptr;
    sky::ThirdPersonCamera* templateCamera = nullptr;
    CameraViewGamepLay* glide = nullptr;
    sky::SceneObject* dishUI = nullptr;
    sky::SceneObject* pauseButton = nullptr;
    DishController* dishA = nullptr;
    DishController* dishB = nullptr;

    void SetUp() override {
        GameplayTest::SetUp();
        GameplayWorld& w = world();
        w.startLevel(1);
        gameplayCamera = w.registry->tpsCamera.get();
        templateCamera = &gameplayCamera->add<sky::ThirdPersonCamera>();
        templateCamera->target = &w.hero->object();
        w.registry->_vTPCamera = templateCamera;
        glide = &gameplayCamera->add<CameraViewGamepLay>();
        glide->transitionSpeed = 2;
        glide->setEnabled(false);
        dishUI = &w.scene().create("DishUI", w.find("HUD"));
        dishUI->hide();
        w.registry->dishUI = dishUI;
        pauseButton = w.play->pauseButton.get();
        pauseButton->show();  // as after the objective dialog
        dishA = &makeDish("DishA", {0, 30, 80});
        dishB = &makeDish("DishB", {60, 30, 80});
        w.frames(1);
    }

    DishController& makeDish(const std::string& name, sky::Vec3 at) {
        sky::SceneObject& o = world().scene().create(name);
        o.setTag("dish");
        o.setPosition(at);
        auto& dish = o.add<DishController>();
        dish.dish = &world().scene().create("Bowl", &o);
        dish.dishCamera = &world().scene().create("Camera", &o);
        dish.dishCamera->setLocalPosition({0, 5, -10});
        dish.dishCamera->hide();
        dish.leser = &world().scene().create("Jet", dish.dish.get());
        dish.leser->hide();
        return dish;
    }

    /// What a camera-mounted laser does in a frame in which it rests on `dish`.
    void laserContact(DishController& dish) {
        world().registry->currentDish = &dish;
        templateCamera->setEnabled(false);
        glide->setEnabled(true);
        glide->currentView = dish.dishCamera.get();
        dish.DishCameraDelayCall();
    }

    bool inDishView(const DishController& dish) {
        GameManager& r = *world().registry;
        return dish.dishCamera->shownSelf() && !gameplayCamera->shownSelf() && dishUI->shownSelf() &&
               !r.player_UI->shownSelf() && templateCamera->enabled() && !pauseButton->shownSelf() &&
               !glide->enabled() && !world().hero->object().shownSelf();
    }
    bool inHeroView(const DishController& dish) {
        GameManager& r = *world().registry;
        return !dish.dishCamera->shownSelf() && gameplayCamera->shownSelf() && !dishUI->shownSelf() &&
               r.player_UI->shownSelf() && pauseButton->shownSelf() && world().hero->object().shownSelf();
    }
};

TEST_F(DishViewTest, ContactGlidesTheCameraAndSwitchesToTheDishViewThreeSecondsLater) {
    const sky::Vec3 target = dishA->dishCamera->position();
    const float startDistance = glm::distance(gameplayCamera->position(), target);
    laserContact(*dishA);
    world().seconds(1);
    const float distance = glm::distance(gameplayCamera->position(), target);
    EXPECT_LT(distance, startDistance * 0.25f);  // about e^-2 of the way left after 1 s at speed 2
    EXPECT_GT(distance, 0);
    world().seconds(1.95f);
    EXPECT_TRUE(inHeroView(*dishA));
    world().seconds(0.07f);
    EXPECT_TRUE(inDishView(*dishA));
    EXPECT_FALSE(dishB->dishCamera->shownSelf());
    // The dish's camera is there and the glide is off: the hidden gameplay camera stays put.
    const sky::Vec3 parked = gameplayCamera->position();
    world().seconds(1);
    EXPECT_EQ(gameplayCamera->position(), parked);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(DishViewTest, TheSwitchComesThreeSecondsAfterTheFirstContactFrameEvenIfTheBeamLeft) {
    for (int f = 0; f < 30; ++f) {  // half a second of contact, then the beam moves away
        laserContact(*dishA);
        world().frames(1);
    }
    world().seconds(2.4f);
    EXPECT_TRUE(inHeroView(*dishA));
    world().seconds(0.15f);
    EXPECT_TRUE(inDishView(*dishA));
}

TEST_F(DishViewTest, TheSwitchShowsTheDishThatIsCurrentWhenItFires) {
    laserContact(*dishA);
    world().seconds(1);
    world().registry->currentDish = dishB;  // as a later contact with the other dish would
    world().seconds(2.05f);
    EXPECT_TRUE(inDishView(*dishB));
    EXPECT_FALSE(dishA->dishCamera->shownSelf());
}

TEST_F(DishViewTest, JetAndSlidersActOnTheCurrentDish) {
    laserContact(*dishA);
    world().seconds(3.05f);
    GamePlayScript& play = *world().play;
    play.DishLeserDown();
    EXPECT_TRUE(dishA->leser->shownSelf());
    play.DishLeftRight(75);
    play.DishUpDown(15);
    expectAngles(dishA->dish->localEulerAngles(), {0, 75, 15}, "bowl");
    play.DishLeserUp();
    EXPECT_FALSE(dishA->leser->shownSelf());
    EXPECT_FALSE(dishB->leser->shownSelf());
}

TEST_F(DishViewTest, BackReturnsToTheHeroAndAStillPendingSwitchPutsThePlayerBack) {
    laserContact(*dishA);
    world().seconds(2);
    laserContact(*dishA);  // a later contact frame schedules a second switch
    world().seconds(1.05f);
    ASSERT_TRUE(inDishView(*dishA));
    world().play->DishLeserDown();
    world().play->DishBackButton();
    EXPECT_TRUE(inHeroView(*dishA));
    EXPECT_TRUE(dishA->leser->shownSelf());  // the jet stays as it was
    EXPECT_EQ(world().registry->currentDish, dishA);
    world().seconds(1.85f);  // 4.9 s after the first contact
    EXPECT_TRUE(inHeroView(*dishA));
    world().seconds(0.15f);  // 3 s after the second
    EXPECT_TRUE(inDishView(*dishA));
}

// The hero's first flash after back runs on the gameplay controller; when a pending switch hides
// the hero before it ends, no flashing goes on (the hero is hidden), and that is no error.
TEST_F(DishViewTest, BackWhileASwitchIsPendingLogsNoError) {
    laserContact(*dishA);
    world().seconds(3.05f);
    ASSERT_TRUE(inDishView(*dishA));
    laserContact(*dishA);  // one more switch, due 3 s from now
    TpsPlayerController& beacon = *world().registry->tpsPlayerController;
    beacon.distance = 240;  // the first flash waits 3 s, past the pending switch
    world().play->DishBackButton();
    ASSERT_TRUE(inHeroView(*dishA));
    world().seconds(3.05f);
    ASSERT_TRUE(inDishView(*dishA)) << "the pending switch hid the hero during the first flash's wait";
    world().seconds(3);
    EXPECT_EQ(log.errors(), 0);
}

}  // namespace
