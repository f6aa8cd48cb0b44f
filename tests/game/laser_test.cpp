// The laser beam: its line, what it does to AI characters, cars and dishes, the arm it aims, and
// the decorative beam that grows once.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/powers/camera_fallow_leser.h"
#include "game/state/game_manager.h"
#include "tests/game/hero_kit_world.h"

using namespace skyrook;
using skyrook::testing::laserBeam;

namespace {

constexpr sky::Vec3 mountAt{0, 50, 0};  // high above the level's objects, looking along +z

struct LaserTest : skyrook::testing::HeroKitTest {
    sky::CapturingLog log;
    sky::SceneObject* aim = nullptr;

    void SetUp() override {
        HeroKitTest::SetUp();
        aim = &world().scene().create("Aim");
        aim->setPosition({30, 60, 80});
    }
    Laser& beam(const std::string& mountTag = "MainCamera") { return laserBeam(kit(), mountTag, mountAt, *aim); }
    static void expectNear(sky::Vec3 a, sky::Vec3 b, float tolerance, const char* what) {
        EXPECT_LT(glm::distance(a, b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
    }
};

TEST_F(LaserTest, NothingAheadDrawsFiveThousandUnitsStraightOn) {
    Laser& laser = beam();
    laser.object().parent()->setEulerAngles({0, 90, 0});  // looking along +x
    world().frames(1);
    sky::LineRenderer& line = *laser.lr;
    EXPECT_TRUE(line.useWorldSpace);
    EXPECT_FLOAT_EQ(line.startWidth, 1);
    EXPECT_FLOAT_EQ(line.endWidth, 0.8f);
    expectNear(line.position(0), mountAt, 1e-4f, "near end");
    expectNear(line.position(1), mountAt + sky::Vec3(5000, 0, 0), 1e-2f, "far end");
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(LaserTest, AnAIEnemyDiesOnTheFirstFrameOfContact) {
    sky::AIController& enemy = kit().enemy("Thug", mountAt + sky::Vec3(0, 0, 10), 100);
    int deaths = 0;
    enemy.health().died.add([&](sky::SceneObject&) { ++deaths; });
    Laser& laser = beam();
    world().frames(1);
    EXPECT_EQ(enemy.health().currentHealth, 0);
    EXPECT_TRUE(enemy.health().isDead());
    EXPECT_EQ(deaths, 1);
    expectNear(laser.lr->position(1), mountAt + sky::Vec3(0, 0, 9.5f), 1e-3f, "drawn to the enemy's face");
    world().frames(5);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(enemy.state(), sky::AIState::Dead);
}

// Two impulses of 40 for each 1/60 s of game time in the beam: a frame of one physics step
// (0.02 s) pushes 1.2 times as hard as a frame of 1/60 s.
TEST_F(LaserTest, ACarGetsTwoImpulsesEveryFrameOfContact) {
    sky::SceneObject& car = world().car("Car", "car", mountAt + sky::Vec3(0, 0, 10));
    car.get<sky::RigidBody>()->mass = 1000;  // heavy: it stays in the beam for the whole test
    car.setEulerAngles({0, 90, 0});          // forward +x, up +y
    beam();
    steps(1);  // the first frame's impulses wait for the next step
    steps(5);
    const float perStepFrame = Laser::carPush * sky::Time::fixedStep / Laser::carPushFrame;
    const sky::Vec3 perFrame = (sky::Vec3(-1, 0, 0) + sky::Vec3(0, -1, 0)) * perStepFrame / 1000.0f;
    expectNear(car.get<sky::RigidBody>()->velocity(), perFrame * 5.0f, 1e-3f, "car velocity");
}

// A beam resting on a car through a pause (time scale 0.001) pushes it for the pause's game time
// only, not once per frame into the one physics step of 1,200 frames.
TEST_F(LaserTest, ABeamOnACarInSlowTimePushesForItsGameTimeOnly) {
    sky::SceneObject& car = world().car("Car", "car", mountAt + sky::Vec3(0, 0, 10));
    car.get<sky::RigidBody>()->mass = 1000;
    car.setEulerAngles({0, 90, 0});
    Laser& laser = beam();
    sky::Time::setScale(0.001f);
    const int frames = 1500;
    world().frames(frames);
    laser.object().hide();
    sky::Time::setScale(1);
    world().frames(3);  // the last pushes reach a step
    const float gameSeconds = frames * skyrook::testing::GameplayWorld::frameSeconds * 0.001f;
    const float expected = Laser::carPush * gameSeconds / Laser::carPushFrame / 1000.0f;
    const sky::Vec3 v = car.get<sky::RigidBody>()->velocity();
    EXPECT_NEAR(v.x, -expected, 0.01f) << "a paused level's car must stand nearly still";
}

TEST_F(LaserTest, ShovingACarIntoAFinishPointCompletesLevelOne) {
    // Beside finish point A (a 4 m box at (100, 0, 0)), facing +x so that the shove goes -x and down.
    sky::SceneObject& car = world().car("Car", "car", {104, 0, 0});
    car.setEulerAngles({0, 90, 0});
    laserBeam(kit(), "Untagged", {104, 0, -10}, *aim);
    world().frames(1);
    world().seconds(0.5f);
    EXPECT_EQ(log.count("hit"), 1);
    EXPECT_TRUE(GameConstants::levelComplete);
    EXPECT_EQ(car.tag(), "Untagged");
}

TEST_F(LaserTest, ADishSeenByABeamOffTheCameraIsOnlyDrawnTo) {
    DishController& dish = kit().dish("Dish", mountAt + sky::Vec3(0, 0, 10));
    Laser& laser = beam("Untagged");
    world().frames(1);
    expectNear(laser.lr->position(1), mountAt + sky::Vec3(0, 0, 9), 1e-3f, "drawn to the dish");
    world().seconds(3.5f);
    EXPECT_FALSE(world().registry->currentDish);
    EXPECT_TRUE(kit().thirdPerson.enabled());
    EXPECT_FALSE(kit().glide.enabled());
    EXPECT_FALSE(dish.dishCamera->shownSelf());
}

TEST_F(LaserTest, ACameraBeamOnADishTakesItOverAndEveryContactSchedulesTheView) {
    DishController& dish = kit().dish("Dish", mountAt + sky::Vec3(0, 0, 10));
    GameManager& r = *world().registry;
    Laser& laser = beam();
    world().frames(1);
    EXPECT_EQ(r.currentDish.tryGet(), &dish);
    EXPECT_FALSE(kit().thirdPerson.enabled());
    EXPECT_TRUE(kit().glide.enabled());
    EXPECT_EQ(kit().glide.currentView.tryGet(), dish.dishCamera.tryGet());

    world().seconds(1);  // a second of contact, then the beam goes
    laser.object().hide();
    world().seconds(1.9f);  // 2.9 s after the first contact
    EXPECT_FALSE(dish.dishCamera->shownSelf());
    world().seconds(0.2f);
    EXPECT_TRUE(dish.dishCamera->shownSelf());
    EXPECT_FALSE(r.tpsCamera->shownSelf());
    EXPECT_TRUE(r.dishUI->shownSelf());
    EXPECT_FALSE(kit().hero.shownSelf());

    // Back to the hero before the last contact's switch: it puts the player into the view again.
    world().play->DishBackButton();
    EXPECT_FALSE(dish.dishCamera->shownSelf());
    world().seconds(1);
    EXPECT_TRUE(dish.dishCamera->shownSelf());
    EXPECT_FALSE(kit().hero.shownSelf());
    EXPECT_EQ(r.currentDish.tryGet(), &dish);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(LaserTest, OnlyACameraBeamAimsTheArm) {
    struct Case {
        const char* mountTag;
        sky::Vec3 offset;
        bool aims;
    };
    const Case cases[] = {{"MainCamera", {0, 0, 0}, true}, {"MainCamera", {20, 90, 0}, true}, {"Untagged", {0, 0, 0}, false}};
    for (const Case& c : cases) {
        Laser& laser = beam(c.mountTag);
        laser.offset = c.offset;
        const sky::Quat posed = sky::fromEuler({0, 200, 10});
        kit().arm.setRotation(posed);
        world().frames(1);
        const sky::Quat expected =
            c.aims ? sky::lookRotation(aim->position() - kit().arm.position()) * sky::fromEuler(c.offset) : posed;
        EXPECT_LT(sky::angleBetween(kit().arm.rotation(), expected), 0.01f) << c.mountTag << " " << c.offset.y;
        laser.object().parent()->destroy();
        world().frames(1);
    }
}

TEST(CameraFallowLeserTest, GrowsOnceInOneAndAQuarterSeconds) {
    sky::Engine engine;
    sky::SceneObject& o = engine.scene().create("Decor");
    o.setLocalPosition({0, 0, 2});
    auto& line = o.add<sky::LineRenderer>();
    line.positions = {{0, 0, 0.5f}, {0, 0, 0}};
    auto& decor = o.add<CameraFallowLeser>();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) engine.tick(1.0f / 60);
    };
    frames(30);  // 0.5 s: 40 % of the growth
    EXPECT_FALSE(line.useWorldSpace);
    EXPECT_NEAR(line.position(1).z, sky::lerp(2.0f, 71.0f, 0.4f), 1e-3);
    frames(44);  // 74 frames: a frame short of 1.25 s
    EXPECT_LT(line.position(1).z, 70.5f);
    frames(2);
    EXPECT_NEAR(line.position(1).z, 71, 1e-4);
    EXPECT_EQ(line.position(0), sky::Vec3(0, 0, 0.5f));
    o.hide();
    frames(30);
    o.show();
    frames(1);
    EXPECT_NEAR(line.position(1).z, 71, 1e-4);  // no replay
    EXPECT_GT(decor.t, 1);
}

}  // namespace
