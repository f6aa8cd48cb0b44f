// The hero and his powers in the game's own gameplay scene (content/scenes/gameplay.json with the
// hero, dish and gangster prefabs), loaded and played as a player would: the intro's hand-over, the
// joystick, the flight buttons, the power buttons, the laser on gangsters, cars and dishes, the dish
// view's controls, the objective arrow and marker, the hero's beacon, the mini-map and the layout of
// the controls on the 1280 x 720 canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/world_survey.h"
#include "engine/animation/animation_player.h"
#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer_area.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/frontend/map_camera.h"
#include "game/game_runtime.h"
#include "game/missions/getaway_driver.h"
#include "game/missions/power_breaker.h"
#include "game/play/finish_point.h"
#include "game/play/game_play_script.h"
#include "game/play/hero_joystick.h"
#include "game/play/map_legend.h"
#include "game/powers/camera_fallow_leser.h"
#include "game/powers/camera_view_gamep_lay.h"
#include "game/powers/dish_controller.h"
#include "game/powers/intelligent_distance_calculator.h"
#include "game/powers/laser.h"
#include "game/presentation/impact_effects.h"
#include "game/presentation/laser_reticle.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"
#include "game/state/level_constants.h"
#include "kits/character/ai_controller.h"
#include "kits/character/health.h"
#include "kits/character/hero_controller.h"
#include "kits/character/hero_hud.h"
#include "kits/character/motion.h"
#include "kits/character/third_person_camera.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_scene.h"
#include "tests/support/scene_steps.h"

using namespace skyrook;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const std::string kHud = "Canvas/HUD/Player_UI/";
const std::string kLaserButton = kHud + "PlayerControls/LaserButton";
const std::string kFlyingButton = kHud + "FlyingButton";
const std::string kFlying = kHud + "FlyingControls/";
const std::string kDishUi = "Canvas/DishControls/";
const std::string kMap = kHud + "MiniMap/";

int frames(float seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

bool overlaps(const sky::Rect& a, const sky::Rect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

bool inside(const sky::Rect& inner, const sky::Rect& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max().x <= outer.max().x &&
           inner.max().y <= outer.max().y;
}

/// `a` lies on the canvas side of `b`'s direction: every corner is in the quadrant.
bool inQuadrant(const sky::Rect& r, bool right, bool top) {
    const sky::Vec2 half = sky::canvasSize * 0.5f;
    const bool x = right ? r.min.x >= half.x : r.max().x <= half.x;
    const bool y = top ? r.min.y >= half.y : r.max().y <= half.y;
    return x && y;
}

class HeroSceneTest : public GameStateTest, protected sky::test::SceneSteps {
protected:
    void TearDown() override {
        engine.reset();
        GameStateTest::TearDown();
    }

    /// A new process on the game's content, straight into `level`, past its first frame.
    void open(int level) {
        ASSERT_TRUE(skyrook::testing::openGamePlay(engine, level));
        tick(2);
    }
    /// Through the intro and the wake-up to the objective, then its OK button: the level runs.
    void openAndPlay(int level) {
        open(level);
        ASSERT_TRUE(until([&] { return shown("Canvas/ObjectiveDialog"); }, 30));
        click("Canvas/ObjectiveDialog/Box/OkButton");
        ASSERT_TRUE(GameConstants::isGameStarted);
    }

    bool shown(const std::string& path) { return at(path).shownInTree(); }
    sky::Rect rectOf(const std::string& path) { return at(path).get<sky::UiRect>()->canvasRect(); }
    const std::string& textOf(const std::string& path) { return at(path).get<sky::Text>()->text; }

    // A finger on the screen, through the UI's routing; each gesture runs the frames it takes.
    sky::UiSystem& ui() { return *engine->module<sky::UiSystem>(); }
    void click(const std::string& path) {
        ASSERT_TRUE(ui().click(at(path))) << path << ": " << ui().lastError();
        tick(1);
    }
    void press(const std::string& path) {
        ASSERT_TRUE(ui().press(at(path))) << path << ": " << ui().lastError();
        tick(1);
    }
    void release(const std::string& path) {
        ASSERT_TRUE(ui().release(at(path))) << path << ": " << ui().lastError();
        tick(1);
    }
    void drag(const std::string& path, sky::Vec2 by, int steps) {
        ASSERT_TRUE(ui().drag(at(path), by, steps)) << path << ": " << ui().lastError();
        tick(steps + 2);
    }

    GameManager& registry() { return *GameManager::_Instence; }
    GamePlayScript& play() { return *registry()._gamePlayScript; }
    sky::SceneObject& hero() { return registry()._tpsPlayerContoller->object(); }
    sky::HeroController& controller() { return *registry()._vTPController; }
    sky::Animator& animator() { return *registry()._vTPSAnimator; }
    sky::SceneObject& beam() { return *play().leser; }
    sky::SceneObject& camera() { return *registry().tpsCamera; }

    /// Puts the hero at `position` facing +z at rest, and lets the camera settle behind him.
    void standHeroAt(sky::Vec3 position) {
        hero().setPosition(position);
        hero().setRotation(sky::fromEuler({0, 0, 0}));
        controller().rigidBody().setVelocity({0, 0, 0});
        registry()._vTPCamera->setOrbit(0, 8);
        seconds(1.5f);
    }
    /// Turns the camera, as the player's look stick would, until the beam's line runs through
    /// `target` (the beam rides on the camera, off its centre, so this takes a few frames).
    void aimAt(sky::Vec3 target) {
        for (int i = 0; i < 6; ++i) {
            const sky::Vec3 d = target - beam().position();
            const float yaw = glm::degrees(std::atan2(d.x, d.z));
            const float pitch = -glm::degrees(std::atan2(d.y, std::hypot(d.x, d.z)));
            registry()._vTPCamera->setOrbit(yaw, pitch);
            tick(1);
        }
    }
    /// Holds the laser button until the beam shows (half a second after the press).
    void fireLaser() {
        press(kLaserButton);
        ASSERT_TRUE(until([&] { return beam().shownInTree(); }, 1)) << "the beam never showed";
    }

    void expectNoErrors() {
        for (const sky::LogLine& line : log.lines())
            if (line.level == sky::LogLevel::Error) ADD_FAILURE() << "logged: " << line.text;
    }

    sky::CapturingLog log;
};

// ---- content ---------------------------------------------------------------------------------

TEST_F(HeroSceneTest, TheRegistryReachesTheHeroHisCameraAndHisControls) {
    open(1);
    GameManager& r = registry();
    const std::vector<std::pair<const char*, const sky::SceneObject*>> fields = {
        {"_vTPController", r._vTPController ? &r._vTPController->object() : nullptr},
        {"_vTPSAnimator", r._vTPSAnimator ? &r._vTPSAnimator->object() : nullptr},
        {"_vHUDControl", r._vHUDControl ? &r._vHUDControl->object() : nullptr},
        {"_vTPCamera", r._vTPCamera ? &r._vTPCamera->object() : nullptr},
        {"JoyStick_Movement", r.JoyStick_Movement.tryGet()},
        {"flying_btn", r.flying_btn.tryGet()},
        {"flyingControls", r.flyingControls.tryGet()},
        {"playerControls", r.playerControls.tryGet()},
        {"dishUI", r.dishUI.tryGet()},
        {"tpsCamera", r.tpsCamera.tryGet()},
        {"IntelligentDistance", r.IntelligentDistance ? &r.IntelligentDistance->object() : nullptr},
    };
    const std::vector<std::string> expected = {"Hero",
                                               "Hero",
                                               kHud + "HealthBar",
                                               "GameplayCamera",
                                               kHud + "Joystick/Knob",
                                               kHud + "FlyingButton",
                                               kHud + "FlyingControls",
                                               kHud + "PlayerControls",
                                               "Canvas/DishControls",
                                               "GameplayCamera",
                                               "Canvas/HUD/Arrow_UI"};
    for (size_t i = 0; i < fields.size(); ++i) {
        ASSERT_NE(fields[i].second, nullptr) << fields[i].first;
        EXPECT_EQ(fields[i].second, &at(expected[i])) << fields[i].first;
    }
    EXPECT_EQ(&hero(), &at("Hero"));
    EXPECT_TRUE(hero().compareTag("Player"));
    EXPECT_EQ(r._vHUDControl->health.tryGet(), &controller().health());
    EXPECT_EQ(play().joystick.tryGet(), &at(kHud + "Joystick/Knob"));
    EXPECT_EQ(&play().wakeUp_Animation->object(), &hero());

    // The hero's body: a capsule standing on its feet, upright, under the kit's controller.
    auto* capsule = hero().get<sky::CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->center().y - capsule->height() / 2, 0);
    EXPECT_TRUE(controller().rigidBody().freezeRotation);
    EXPECT_EQ(controller().cameraObject.tryGet(), &camera());
    // The laser aims the right upper arm, a bone of the hero's own skeleton.
    sky::SceneObject* arm = animator().boneObject("RightUpperArm");
    ASSERT_NE(arm, nullptr);
    EXPECT_TRUE(arm->isWithin(hero()));
    // The beam is camera-mounted; the camera follows the hero and its glide waits for a dish.
    EXPECT_EQ(beam().parent(), &camera());
    EXPECT_TRUE(camera().compareTag("MainCamera"));
    EXPECT_NE(beam().get<sky::LineRenderer>(), nullptr);
    EXPECT_EQ(beam().get<Laser>()->anm.tryGet(), &animator());
    EXPECT_EQ(r._vTPCamera->target.tryGet(), &hero());
    EXPECT_FALSE(camera().get<CameraViewGamepLay>()->enabled());

    // The dishes of the city and a gangster group per level, each gangster killable by the laser.
    int dishes = 0;
    for (sky::SceneObject* d : at("Dishes").children()) {
        auto* dish = d->get<DishController>();
        ASSERT_NE(dish, nullptr) << d->path();
        EXPECT_TRUE(d->compareTag("dish"));
        EXPECT_NE(d->get<sky::BoxCollider>(), nullptr) << d->path();
        EXPECT_FALSE(dish->dishCamera->shownSelf());
        EXPECT_NE(dish->dishCamera->get<sky::Camera>(), nullptr);
        EXPECT_FALSE(dish->leser->shownSelf());
        ++dishes;
    }
    EXPECT_GE(dishes, 3);
    for (size_t level = 0; level < 10; ++level) {
        int gangsters = 0;
        for (sky::SceneObject* g : play().levelEnemies.at(level)->children())
            if (g->get<sky::AIController>() != nullptr && g->get<sky::Collider>() != nullptr) ++gangsters;
        EXPECT_GE(gangsters, 1) << "level " << level + 1;
    }
    expectNoErrors();
}

TEST_F(HeroSceneTest, TheIntroHandsOverAfterTwentyThreeSecondsAndTheObjectiveFollowsFourSecondsLater) {
    open(1);
    const double start = engine->time();
    EXPECT_TRUE(shown("Intro/IntroCamera"));
    EXPECT_FALSE(shown("GameplayCamera"));
    ASSERT_TRUE(until([&] { return shown("GameplayCamera"); }, 25));
    EXPECT_NEAR(engine->time() - start, 23, 0.05);
    EXPECT_FALSE(shown("Intro/IntroCamera"));
    EXPECT_FALSE(shown(kHud.substr(0, kHud.size() - 1)));  // the wake-up hides the HUD
    EXPECT_TRUE(hero().get<sky::AnimationPlayer>()->isPlaying());

    ASSERT_TRUE(until([&] { return shown("Canvas/ObjectiveDialog"); }, 5));
    EXPECT_NEAR(engine->time() - start, 27, 0.05);
    // The hero has got up: his body stands straight over the spawn point.
    EXPECT_EQ(at("Hero/Body").localEulerAngles(), sky::Vec3(0, 0, 0));
    EXPECT_NEAR(glm::distance(hero().position(), play().LevelSpawnPoint[0]->position()), 0, 0.05);
    expectNoErrors();
}

// ---- walking and flying ------------------------------------------------------------------------

TEST_F(HeroSceneTest, TheJoystickWalksTheHeroAndReleasesTheLaser) {
    openAndPlay(1);
    fireLaser();
    EXPECT_TRUE(animator().getBool("leser"));
    const sky::Vec3 before = hero().position();
    // Pushing the stick up walks the hero along the view (the camera looks along +z).
    ASSERT_TRUE(ui().drag(at(kHud + "Joystick/Knob"), {0, 100}, 60));
    tick(2);  // the press and the first move
    EXPECT_FALSE(beam().shownSelf());
    EXPECT_FALSE(animator().getBool("leser"));
    tick(58);
    EXPECT_GT(sky::VirtualAxes::value("Vertical"), 0.95f);
    tick(2);
    EXPECT_GT(hero().position().z - before.z, 1.5f);
    EXPECT_NEAR(hero().position().x, before.x, 0.3f);
    // Let go: the knob is back at rest and the hero stops.
    EXPECT_EQ(sky::VirtualAxes::value("Vertical"), 0);
    EXPECT_EQ(sky::VirtualAxes::value("Horizontal"), 0);
    const sky::Vec3 stopped = hero().position();
    seconds(1);
    EXPECT_LT(glm::distance(hero().position(), stopped), 0.3f);
    release(kLaserButton);
    expectNoErrors();
}

TEST_F(HeroSceneTest, FlightTakesOffClimbsDivesFliesFastAndLandsAgain) {
    openAndPlay(1);
    const float ground = hero().position().y;
    click(kFlyingButton);
    EXPECT_TRUE(controller().isFlying);
    EXPECT_FALSE(controller().rigidBody().useGravity);
    EXPECT_TRUE(shown(kHud + "FlyingControls"));
    EXPECT_FALSE(shown(kHud + "PlayerControls"));
    for (const auto& trail : play().trail) EXPECT_TRUE(trail->shownSelf());

    // Held up: the hero rises; held down: he comes down again.
    press(kFlying + "UpButton");
    seconds(2);
    release(kFlying + "UpButton");
    const float high = hero().position().y;
    EXPECT_GT(high - ground, 2.0f);
    seconds(0.5f);
    EXPECT_GT(hero().position().y, high);  // nothing pulls a flying hero down
    press(kFlying + "DownButton");
    seconds(3);
    EXPECT_LT(controller().rigidBody().velocity().y, 0);
    release(kFlying + "DownButton");
    EXPECT_LT(hero().position().y, high);

    // Held fast: straight ahead, with the log lines of the button and of every push.
    const sky::Vec3 before = hero().position();
    press(kFlying + "FastButton");
    seconds(1);
    release(kFlying + "FastButton");
    EXPECT_TRUE(log.contains("fastup"));
    EXPECT_GE(log.count("fastfly"), 55);
    EXPECT_TRUE(log.contains("fastdown"));
    EXPECT_GT(hero().position().z - before.z, 8.0f);
    EXPECT_NEAR(hero().position().x, before.x, 0.5f);

    // Flight off: on-foot controls back, trails gone, and the ground check brings him down.
    click(kFlyingButton);
    EXPECT_FALSE(controller().isFlying);
    EXPECT_TRUE(shown(kHud + "PlayerControls"));
    EXPECT_FALSE(shown(kHud + "FlyingControls"));
    for (const auto& trail : play().trail) EXPECT_FALSE(trail->shownSelf());
    ASSERT_TRUE(until([&] { return controller().isGrounded(); }, 5));
    EXPECT_NEAR(hero().position().y, ground, 0.15f);
    expectNoErrors();
}

TEST_F(HeroSceneTest, EachPowerButtonPlaysItsAnimationForItsTime) {
    openAndPlay(1);
    struct Case {
        const char* button;
        const char* parameter;
        const char* state;
        float seconds;
    };
    const Case cases[] = {{"Magic2Button", "magic2", "Magic2", 3}, {"Magic3Button", "magic3", "Magic3", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        click(kHud + "PlayerControls/" + c.button);
        EXPECT_TRUE(animator().getBool(c.parameter));
        tick(1);
        EXPECT_TRUE(animator().isInState(c.state, 1));
        seconds(c.seconds - 0.2f);
        EXPECT_TRUE(animator().getBool(c.parameter));
        seconds(0.3f);
        EXPECT_FALSE(animator().getBool(c.parameter));
        EXPECT_TRUE(animator().isInState("NoPower", 1));
    }
    fireLaser();
    EXPECT_TRUE(animator().isInState("Laser", 1));
    release(kLaserButton);
    EXPECT_FALSE(beam().shownSelf());
    expectNoErrors();
}

// ---- the laser ---------------------------------------------------------------------------------

TEST_F(HeroSceneTest, TheLaserKillsAGangsterOnTheFirstFrameItTouchesHimAndAimsTheArm) {
    openAndPlay(1);
    sky::SceneObject& gangster = at("Levels/Level1/Enemy/Gangster1");
    sky::Health& health = *gangster.get<sky::Health>();
    standHeroAt(play().levelEnemies[0]->position() + sky::Vec3(0, 0, -14));
    aimAt(gangster.position() + sky::Vec3(0, 1.2f, 0));
    EXPECT_FALSE(health.isDead());

    press(kLaserButton);
    ASSERT_TRUE(until([&] { return beam().shownSelf(); }, 1));
    EXPECT_FALSE(health.isDead());  // shown at the end of this frame; the beam acts from the next
    tick(1);
    EXPECT_TRUE(health.isDead());
    EXPECT_EQ(health.currentHealth, 0);
    EXPECT_EQ(beam().get<sky::LineRenderer>()->position(0), beam().position());
    EXPECT_LT(glm::distance(beam().get<sky::LineRenderer>()->position(1), gangster.position() + sky::Vec3(0, 1.2f, 0)),
              0.5f);
    // The right arm (which hangs along its bone's -y) points along the line of sight.
    sky::SceneObject& arm = *animator().boneObject("RightUpperArm");
    EXPECT_GT(glm::dot(arm.rotation() * sky::Vec3(0, -1, 0), camera().forward()), 0.99f);
    seconds(1);
    EXPECT_EQ(gangster.get<sky::AIController>()->state(), sky::AIState::Dead);
    EXPECT_FALSE(at("Levels/Level1/Enemy/Gangster1/Body/Hips/Chest/RightUpperArm/RightLowerArm/Gun").shownSelf());  // he fell, his gun dropped
    release(kLaserButton);
    expectNoErrors();
}

TEST_F(HeroSceneTest, TheReticleLocksOnWhatTheBeamsLineWouldMoveAndOnNothingElse) {
    openAndPlay(1);
    sky::SceneObject& car = at("Levels/Level1/Car1");
    sky::SceneObject& gangster = at("Levels/Level1/Enemy/Gangster1");
    const std::string crosshair = kHud + "Crosshair";
    const LaserReticle& reticle = *at(crosshair).get<LaserReticle>();
    standHeroAt(play().levelEnemies[0]->position() + sky::Vec3(0, 0, -14));
    struct Case {
        const char* what;
        sky::Vec3 aim;
        const sky::SceneObject* locked;
    };
    const Case cases[] = {
        {"the car", car.position(), &car},
        {"a gangster", gangster.position() + sky::Vec3(0, 1.2f, 0), &gangster},
        {"the sky above the car", car.position() + sky::Vec3(0, 12, 0), nullptr},
        {"past the car's side", car.position() + sky::Vec3(3.5f, 0, 0), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        aimAt(c.aim);
        EXPECT_EQ(reticle.lockedOn(), c.locked) << (reticle.lockedOn() ? reticle.lockedOn()->path() : "");
        EXPECT_EQ(at(crosshair).get<sky::Image>()->color, c.locked ? reticle.lockedColor : reticle.idleColor);
        EXPECT_EQ(at(crosshair).localScale().x, c.locked ? reticle.lockedScale : 1.0f);
        // The dot sits where the line strikes, on the thing aimed at.
        const auto hit = sky::PhysicsWorld::get().raycast(beam().position(), beam().forward(), sky::PhysicsWorld::maxRayDistance);
        if (!hit) continue;
        const sky::Vec3 seen = camera().get<sky::Camera>()->worldToScreenPoint(hit->point);
        EXPECT_LT(glm::distance(rectOf(crosshair + "/Dot").center(), sky::screenToCanvas({seen.x, seen.y})), 1.0f);
    }
    // The state says only what the beam would do: fired on the locked car, it shoves it, and
    // sparks fly off the contact.
    aimAt(car.position());
    const sky::Vec3 before = car.position();
    fireLaser();
    seconds(0.5f);
    EXPECT_GT(at("Effects").get<ImpactEffects>()->burstsPlaying(), 1);
    release(kLaserButton);
    EXPECT_GT(glm::distance(sky::planar(car.position()), sky::planar(before)), 0.3f);
    expectNoErrors();
}

// True when a getaway driver of `site` drives `car` and the laser does not stop it.
bool onlyACarMoves(const sky::SceneObject& site, const sky::SceneObject& car) {
    for (sky::SceneObject* o : site.children())
        if (const auto* driver = o->get<skyrook::GetawayDriver>(); driver != nullptr && driver->car.tryGet() == &car)
            return !driver->laserStops;
    return false;
}

TEST_F(HeroSceneTest, EveryCarTurnsItsBackToTheFinishPointSoThatTheBeamShovesItIn) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        skyrook::testing::restoreStatics();
        openAndPlay(level);
        sky::SceneObject& site = *play().LevelsObject[static_cast<size_t>(level - 1)];
        std::vector<sky::Vec3> finishes;
        std::vector<sky::SceneObject*> cars;
        for (sky::SceneObject* o : site.children()) {
            if (o->get<FinishPoint>() != nullptr) finishes.push_back(o->position());
            if (o->compareTag("car")) cars.push_back(o);
        }
        ASSERT_FALSE(finishes.empty());
        // The gangsters out of the way, and a live-wired gate down (level 10's, as its breaker
        // blasted leaves it): this is about the cars.
        play().levelEnemies[static_cast<size_t>(level - 1)]->hide();
        for (sky::SceneObject* o : site.children())
            if (auto* breaker = o->get<skyrook::PowerBreaker>(); breaker != nullptr && breaker->barrier) breaker->barrier->hide();
        ASSERT_EQ(static_cast<int>(cars.size()), LevelConstants::totalEnemyKill[static_cast<size_t>(level - 1)]);
        for (size_t c = 0; c < cars.size(); ++c) {
            sky::SceneObject& car = *cars[c];
            const sky::Vec3 finish = *std::min_element(finishes.begin(), finishes.end(), [&](sky::Vec3 a, sky::Vec3 b) {
                return glm::distance(a, car.position()) < glm::distance(b, car.position());
            });
            const sky::Vec3 toFinish = glm::normalize(sky::planar(finish - car.position()));
            if (onlyACarMoves(site, car)) {
                // The laser is not fired on it (level 6's kidnapper's car): it faces the finish
                // point, and a car's shove from behind (a tester's hand) takes it in.
                EXPECT_GT(glm::dot(car.forward(), toFinish), 0.999f) << car.path();
                car.setPosition(finish - toFinish * 7.0f + sky::Vec3{0, car.position().y - finish.y, 0});
                car.get<sky::RigidBody>()->setVelocity(toFinish * 8.0f);
                ASSERT_TRUE(until([&] { return play().hitCount == static_cast<int>(c) + 1; }, 5)) << car.path();
                continue;
            }
            EXPECT_GT(glm::dot(-car.forward(), toFinish), 0.999f) << car.path();
            // The hero (a tester's hand: some cars stand on decks, roofs and in walled yards) 8 m
            // from the car on its level, to a side or in front, where the view from behind him
            // meets the car first: held on the car, the beam drives it into the finish point,
            // where it counts once.
            const sky::Vec3 ahead = glm::normalize(sky::planar(car.forward()));
            const sky::Vec3 across{ahead.z, 0, -ahead.x};
            sky::Vec3 stand = car.position() + ahead * 8.0f;
            for (const sky::Vec3 way : {across, -across, ahead}) {
                const sky::Vec3 spot = car.position() + way * 8.0f;
                const auto ground = skyrook::survey::surfaceAt(spot.x, spot.z);
                if (ground && std::abs(*ground - (car.position().y - 0.7f)) < 0.5f &&
                    skyrook::survey::inSight(spot + way * 5.0f + sky::Vec3{0, 2, 0}, car, hero())) {
                    stand = spot;
                    break;
                }
            }
            hero().setPosition(stand - sky::Vec3{0, 0.5f, 0});
            frames(30);
            press(kLaserButton);
            const bool counted = until(
                [&] {
                    aimAt(car.position());
                    return play().hitCount == static_cast<int>(c) + 1;
                },
                15);
            release(kLaserButton);
            ASSERT_TRUE(counted) << car.path() << " stopped at " << car.position().x << ", " << car.position().z;
            EXPECT_TRUE(car.compareTag("Untagged"));
        }
        EXPECT_TRUE(GameConstants::levelComplete);
        EXPECT_TRUE(until([&] { return shown("Canvas/GameOver_UI"); }, 3));
        expectNoErrors();
        engine.reset();
    }
}

// ---- the dish view -----------------------------------------------------------------------------

TEST_F(HeroSceneTest, ABeamOnADishGlidesTheCameraThereAndSwitchesToTheDishViewThreeSecondsLater) {
    openAndPlay(1);
    sky::SceneObject& dishObject = at("Dishes/Dish1");
    DishController& dish = *dishObject.get<DishController>();
    const sky::Vec3 front = dishObject.position() - dishObject.right() * 12.0f;  // the reflector faces its x
    standHeroAt(front + sky::Vec3(0, 0.1f, 0));  // on the dish's roof
    EXPECT_NEAR(hero().position().y, dishObject.position().y, 0.2f) << "the hero stands on the roof";
    aimAt(dish.dish->position());
    const float startDistance = glm::distance(camera().position(), dish.dishCamera->position());

    fireLaser();
    tick(1);  // the beam's first frame on the dish
    const double contact = engine->time();
    release(kLaserButton);
    EXPECT_EQ(registry().currentDish.tryGet(), &dish);
    EXPECT_FALSE(registry()._vTPCamera->enabled());
    auto& glide = *camera().get<CameraViewGamepLay>();
    EXPECT_TRUE(glide.enabled());
    EXPECT_EQ(glide.currentView.tryGet(), dish.dishCamera.tryGet());

    ASSERT_TRUE(until([&] { return shown("Canvas/DishControls"); }, 4));
    EXPECT_NEAR(engine->time() - contact, 3, 0.05);
    EXPECT_LT(glm::distance(camera().position(), dish.dishCamera->position()), startDistance * 0.1f);
    EXPECT_TRUE(dish.dishCamera->shownSelf());
    EXPECT_FALSE(shown("GameplayCamera"));
    EXPECT_FALSE(shown("Hero"));
    EXPECT_FALSE(shown(kHud.substr(0, kHud.size() - 1)));
    EXPECT_FALSE(shown("Canvas/HUD/PauseButton"));
    EXPECT_FALSE(glide.enabled());
    EXPECT_TRUE(registry()._vTPCamera->enabled());

    // The sliders set the dish's angles absolutely: the turn is its yaw, the tilt its z angle.
    // Each slider is 520 units wide; a press on its middle gives the middle of its range.
    drag(kDishUi + "TurnSlider", {130, 0}, 10);  // -90..90: middle 0, a quarter further 45
    drag(kDishUi + "TiltSlider", {130, 0}, 10);  // -20..60: middle 20, a quarter further 40
    const sky::Vec3 angles = dish.dish->localEulerAngles();
    EXPECT_NEAR(angles.x, 0, 0.01f);
    EXPECT_NEAR(angles.y, 45, 0.5f);
    EXPECT_NEAR(angles.z, 40, 0.5f);
    drag(kDishUi + "TurnSlider", {-260, 0}, 10);  // to -90: yaw reads back as 270
    EXPECT_NEAR(dish.dish->localEulerAngles().y, 270, 0.5f);
    EXPECT_NEAR(dish.dish->localEulerAngles().z, 40, 0.5f);

    // The jet shows while its button is held and grows out to about 70 m along the dish's aim.
    press(kDishUi + "BeamButton");
    EXPECT_TRUE(dish.leser->shownSelf());
    seconds(1.3f);
    EXPECT_NEAR(dish.leser->get<sky::LineRenderer>()->position(1).z, 70, 1.0f);
    release(kDishUi + "BeamButton");
    EXPECT_FALSE(dish.leser->shownSelf());

    // Back: the hero, his HUD, the gameplay camera and the pause button return; the dish stays current.
    click(kDishUi + "BackButton");
    EXPECT_FALSE(dish.dishCamera->shownSelf());
    EXPECT_TRUE(shown("GameplayCamera"));
    EXPECT_TRUE(shown("Hero"));
    EXPECT_TRUE(shown(kHud + "PlayerControls"));
    EXPECT_TRUE(shown("Canvas/HUD/PauseButton"));
    EXPECT_FALSE(shown("Canvas/DishControls"));
    EXPECT_FALSE(beam().shownSelf());
    EXPECT_EQ(registry().currentDish.tryGet(), &dish);
    expectNoErrors();
}

TEST_F(HeroSceneTest, EveryDishStandsOnARoofAndTheBeamReachesItFromTheRoofAndFromTheAir) {
    openAndPlay(1);
    for (sky::SceneObject* dishObject : at("Dishes").children()) {
        const sky::Vec3 base = dishObject->position();
        // Roof under the dish and 12 m behind its reflector, well above the street.
        for (const sky::Vec3 spot : {base, base - dishObject->right() * 12.0f}) {
            const auto roof = sky::PhysicsWorld::get().raycast(spot + sky::Vec3(0, 0.5f, 0), {0, -1, 0}, 2);
            ASSERT_TRUE(roof.has_value()) << dishObject->name() << ": no roof at " << spot.x << ", " << spot.z;
            EXPECT_NEAR(roof->point.y, base.y, 0.05f) << dishObject->name();
        }
        EXPECT_GT(base.y, 15) << dishObject->name() << " is not on a rooftop";
        // The beam's line from a hero on the roof (at his shoulder) and from one hovering 40 m out
        // strikes the dish first.
        const sky::Vec3 head = dishObject->get<DishController>()->dish->position();
        const sky::Vec3 onRoof = base - dishObject->right() * 12.0f + sky::Vec3(0, 1.5f, 0);
        const sky::Vec3 inFlight = base - dishObject->right() * 40.0f + sky::Vec3(0, 15, 0);
        for (const sky::Vec3 from : {onRoof, inFlight}) {
            const auto hit =
                sky::PhysicsWorld::get().raycast(from, glm::normalize(head - from), sky::PhysicsWorld::maxRayDistance);
            ASSERT_TRUE(hit.has_value()) << dishObject->name();
            EXPECT_EQ(hit->object, dishObject) << dishObject->name() << ": the beam strikes " << hit->object->path();
        }
    }
}

// ---- the objective arrow and the beacon ---------------------------------------------------------

TEST_F(HeroSceneTest, TheMarkerFloatsOverTheTargetOnScreenAndTheArrowPointsAtItOtherwise) {
    openAndPlay(1);
    IntelligentDistanceCalculator& arrow = *registry().IntelligentDistance;
    sky::SceneObject& target = *play().levelEnemies[0];
    EXPECT_EQ(arrow.targetDestination.tryGet(), &target);
    const std::string marker = "Canvas/HUD/Arrow_UI/Marker";
    const auto distanceText = [&] {
        return std::to_string(std::lround(glm::distance(camera().position(), target.position()))) + "m";
    };

    // The target straight ahead: the marker 50 pixels above its place on the screen.
    standHeroAt(target.position() + sky::Vec3(0, 0, -40));
    EXPECT_TRUE(shown(marker));
    EXPECT_FALSE(shown("Canvas/HUD/Arrow_UI/Arrow"));
    EXPECT_FALSE(shown("Canvas/HUD/Arrow_UI/ArrowDistance"));
    const sky::Vec3 onScreen = camera().get<sky::Camera>()->worldToScreenPoint(target.position());
    EXPECT_LT(glm::distance(rectOf(marker).center(), sky::Vec2(onScreen.x, onScreen.y + 50)), 1.0f);
    EXPECT_EQ(textOf(marker + "/MarkerDistance"), distanceText());

    // Off to a side or behind the camera: the arrow, turned towards it, with the distance. Its
    // angle follows atan2(x, z - 3) of the target in the camera's frame, and the arrow's tip (its
    // turned up axis, as drawn on the screen) points that way.
    struct Case {
        const char* where;
        float orbit;       // the camera's yaw; the target lies 40 m along +z
        sky::Vec2 onScreen;  // where the tip must point
    };
    for (const Case& c : {Case{"behind", 180, {0, -1}}, Case{"left", 90, {-1, 0}}, Case{"right", -90, {1, 0}}}) {
        SCOPED_TRACE(c.where);
        registry()._vTPCamera->setOrbit(c.orbit, 8);
        seconds(0.5f);
        EXPECT_FALSE(shown(marker));
        EXPECT_TRUE(shown("Canvas/HUD/Arrow_UI/Arrow"));
        EXPECT_EQ(textOf("Canvas/HUD/Arrow_UI/ArrowDistance"), distanceText());
        const sky::Vec3 p = camera().inverseTransformPoint(target.position());
        const float angle = std::fmod(glm::degrees(std::atan2(p.x, p.z - 3)) + 360, 360.0f);
        sky::SceneObject& arrowObject = at("Canvas/HUD/Arrow_UI/Arrow");
        EXPECT_NEAR(arrowObject.localEulerAngles().z, angle, 0.5f);
        const sky::Vec3 tip = arrowObject.rotation() * sky::axis::up;
        EXPECT_GT(glm::dot(sky::Vec2(tip.x, tip.y), c.onScreen), 0.9f) << "the tip points " << tip.x << ", " << tip.y;
    }

    // Within 3 units the marker's text is a blank.
    standHeroAt(target.position() + sky::Vec3(0, 0, -2));
    registry()._vTPCamera->setOrbit(0, 8);
    camera().setPosition(target.position() + sky::Vec3(0, 0, -2.5f));
    camera().setRotation(sky::fromEuler({0, 0, 0}));
    registry()._vTPCamera->setEnabled(false);
    tick(1);
    EXPECT_EQ(textOf(marker + "/MarkerDistance"), " ");
    expectNoErrors();
}

TEST_F(HeroSceneTest, TheBeaconFlashesTheFasterTheNearerTheLevelsEnemy) {
    openAndPlay(1);
    const sky::MeshRenderer& suit = *registry().tpsPlayerController->tpsMaterial;
    const sky::Vec3 enemy = play().levelEnemies[0]->position();
    const auto flashesOverSixSeconds = [&](float distance) {
        // Off to the side of the group, out of the gangsters' sight.
        hero().setPosition(enemy + sky::Vec3(distance, 0, -1));
        controller().rigidBody().setVelocity({0, 0, 0});
        seconds(2);  // the running wait was measured at the old place
        int flashes = 0;
        bool glowing = suit.material.emissionColor() == sky::Color::white();
        for (int i = 0; i < frames(6); ++i) {
            tick(1);
            const bool now = suit.material.emissionColor() == sky::Color::white();
            flashes += now && !glowing;
            glowing = now;
        }
        return flashes;
    };
    EXPECT_TRUE(suit.material.isKeywordEnabled("_EMISSION"));
    // One glow every distance / 80 + 0.3 s: at 10 units 14 in six seconds, at 100 units about 4,
    // none from 150 units on.
    EXPECT_NEAR(flashesOverSixSeconds(10), 14, 1);
    EXPECT_NEAR(flashesOverSixSeconds(100), 4, 1);
    EXPECT_EQ(flashesOverSixSeconds(160), 0);
}

// ---- the mini-map ------------------------------------------------------------------------------

TEST_F(HeroSceneTest, TheMiniMapOpensPansZoomsRecentresAndCloses) {
    openAndPlay(1);
    sky::SceneObject& mapObject = at("Hero/MapCamera");
    MapCamera& map = *mapObject.get<MapCamera>();
    sky::Camera& lens = *map.mapCamera;
    EXPECT_FALSE(lens.enabled());
    EXPECT_FALSE(shown(kMap.substr(0, kMap.size() - 1)));

    click(kHud + "MapButton");
    EXPECT_TRUE(lens.enabled());
    EXPECT_TRUE(shown(kMap + "Window"));
    EXPECT_FALSE(shown(kHud + "MapButton"));
    EXPECT_TRUE(lens.orthographic);
    EXPECT_GT(lens.depth, camera().get<sky::Camera>()->depth);
    EXPECT_EQ(mapObject.localPosition(), sky::Vec3(0, 50, 0));
    // Centred on the hero, looking straight down.
    EXPECT_NEAR(lens.worldToViewportPoint(hero().position()).x, 0.5f, 0.01f);
    EXPECT_NEAR(lens.worldToViewportPoint(hero().position()).y, 0.5f, 0.01f);
    EXPECT_GT(glm::dot(mapObject.forward(), sky::Vec3(0, -1, 0)), 0.999f);

    // The pan stick held right scrolls the map right (the hero drifts to the left of the window),
    // held up scrolls it up.
    drag(kMap + "Window/PanStick/Knob", {30, 0}, 60);
    seconds(1);
    EXPECT_GT(map.x, 10);
    EXPECT_LT(lens.worldToViewportPoint(hero().position()).x, 0.35f);
    EXPECT_NEAR(lens.worldToViewportPoint(hero().position()).y, 0.5f, 0.02f);
    drag(kMap + "Window/PanStick/Knob", {0, 30}, 60);
    seconds(1);
    EXPECT_GT(map.y, 10);
    EXPECT_LT(lens.worldToViewportPoint(hero().position()).y, 0.35f);
    EXPECT_EQ(sky::VirtualAxes::value("Map X"), 0);
    EXPECT_EQ(sky::VirtualAxes::value("Map Y"), 0);

    // Zoom steps of one on the orthographic size; recentre glides back over the hero.
    const float size = lens.orthographicSize;
    click(kMap + "ZoomInButton");
    click(kMap + "ZoomInButton");
    EXPECT_EQ(lens.orthographicSize, size + 2);
    click(kMap + "ZoomOutButton");
    EXPECT_EQ(lens.orthographicSize, size + 1);
    click(kMap + "RecentreButton");
    seconds(1);
    EXPECT_LT(glm::distance(mapObject.localPosition(), sky::Vec3(0, 50, 0)), 0.05f);

    click(kMap + "CloseButton");
    EXPECT_FALSE(lens.enabled());
    EXPECT_FALSE(shown(kMap.substr(0, kMap.size() - 1)));
    EXPECT_TRUE(shown(kHud + "MapButton"));
    click(kHud + "MapButton");
    EXPECT_EQ(lens.orthographicSize, size + 1);  // the zoom is kept
    expectNoErrors();
}

TEST_F(HeroSceneTest, TheMiniMapMarksTheLevelsCarAndPoundAndDropsTheCarOnceCounted) {
    openAndPlay(1);
    sky::SceneObject& car = at("Levels/Level1/Car1");
    sky::SceneObject& pound = at("Levels/Level1").getInChildren<FinishPoint>()->object();
    const MapLegend& legend = *at(kMap.substr(0, kMap.size() - 1)).get<MapLegend>();
    const sky::Camera& lens = *at("Hero/MapCamera").get<MapCamera>()->mapCamera;
    // Near the site, so that both show inside the window.
    standHeroAt(car.position() + sky::Vec3(0, 0, -14));
    click(kHud + "MapButton");
    tick(2);
    ASSERT_EQ(legend.markedTargets(), (std::vector<const sky::SceneObject*>{&car}));
    ASSERT_EQ(legend.markedFinishes(), (std::vector<const sky::SceneObject*>{&pound}));
    const sky::Rect window = rectOf(kMap + "Window");
    for (const auto& [icon, point] : {std::pair{"Target1", &car}, std::pair{"Finish1", &pound}}) {
        SCOPED_TRACE(icon);
        EXPECT_TRUE(shown(kMap + "Window/Icons/" + icon));
        const sky::Vec3 seen = lens.worldToScreenPoint(point->position());
        EXPECT_LT(glm::distance(rectOf(kMap + "Window/Icons/" + icon).center(), sky::screenToCanvas({seen.x, seen.y})), 1.0f);
        EXPECT_TRUE(window.contains(rectOf(kMap + "Window/Icons/" + icon).center()));
    }
    for (const char* unused : {"Target2", "Target3", "Target4", "Finish2", "Finish3"}) EXPECT_FALSE(shown(kMap + "Window/Icons/" + unused));

    // A target far off the window sits on its rim, towards it.
    car.setPosition(hero().position() + sky::Vec3(300, 0, 0));
    tick(2);
    const sky::Vec2 pinned = rectOf(kMap + "Window/Icons/Target1").center();
    EXPECT_TRUE(window.contains(pinned));
    const sky::Vec3 towards = lens.worldToScreenPoint(car.position()) - lens.worldToScreenPoint(hero().position());
    const sky::Vec2 fromMiddle = pinned - window.center();
    EXPECT_GT(glm::dot(glm::normalize(fromMiddle), glm::normalize(sky::Vec2(towards.x, towards.y))), 0.99f);
    EXPECT_GT(glm::length(fromMiddle), window.size.x * 0.35f);

    // Brought into the pound, it is counted and leaves the map.
    car.setPosition(pound.position() + sky::Vec3(0, 0.7f, 0));
    ASSERT_TRUE(until([&] { return play().hitCount == 1; }, 2));
    tick(2);
    EXPECT_TRUE(legend.markedTargets().empty());
    EXPECT_FALSE(shown(kMap + "Window/Icons/Target1"));
    EXPECT_TRUE(shown(kMap + "Window/Icons/Finish1"));
}

// ---- layout ------------------------------------------------------------------------------------

TEST_F(HeroSceneTest, TheControlsSitInTheLowerCornersWithoutOverlapping) {
    openAndPlay(1);
    // The pieces of one screen at a time: the HUD with either control panel, and the dish view.
    const auto piecesOf = [&](std::vector<std::string> roots) {
        std::vector<sky::SceneObject*> out;
        for (const std::string& root : roots)
            for (sky::SceneObject* child : at(root).children())
                if (child->get<sky::UiRect>()->canvasRect().size != sky::canvasSize && child->name() != "Marker")
                    out.push_back(child);
        out.push_back(&at("Canvas/HUD/PauseButton"));
        return out;
    };
    const std::string hud = kHud.substr(0, kHud.size() - 1);
    const std::vector<std::vector<sky::SceneObject*>> screens = {
        piecesOf({hud, hud + "/PlayerControls", "Canvas/HUD/Arrow_UI"}),
        piecesOf({hud, hud + "/FlyingControls", "Canvas/HUD/Arrow_UI"}),
        piecesOf({hud + "/MiniMap", "Canvas/DishControls", "Canvas/HUD/Arrow_UI"}),
    };
    for (const auto& pieces : screens) {
        for (size_t a = 0; a < pieces.size(); ++a) {
            const sky::Rect ra = pieces[a]->get<sky::UiRect>()->canvasRect();
            EXPECT_TRUE(inside(ra, {{0, 0}, sky::canvasSize})) << pieces[a]->path();
            for (size_t b = a + 1; b < pieces.size(); ++b)
                EXPECT_FALSE(overlaps(ra, pieces[b]->get<sky::UiRect>()->canvasRect()))
                    << pieces[a]->path() << " and " << pieces[b]->path();
        }
    }
    // Movement on the left, powers and flight on the right, all in the lower half.
    EXPECT_TRUE(inQuadrant(rectOf(kHud + "Joystick"), false, false));
    for (const char* control : {"FlyingButton", "PlayerControls/LaserButton", "PlayerControls/Magic2Button",
                                "PlayerControls/Magic3Button", "FlyingControls/UpButton", "FlyingControls/DownButton",
                                "FlyingControls/FastButton"})
        EXPECT_TRUE(inQuadrant(rectOf(kHud + control), true, false)) << control;
    EXPECT_TRUE(inQuadrant(rectOf(kDishUi + "BeamButton"), true, false));
    // Every held control is big enough for a thumb.
    for (const std::string& root : {hud, std::string("Canvas/DishControls")})
        for (sky::SceneObject* o : at(root).children())
            for (sky::SceneObject* c : o->children())
                if (c->get<sky::PointerArea>() != nullptr) {
                    EXPECT_GE(rectOf(c->path()).size.x, 100) << c->path();
                    EXPECT_GE(rectOf(c->path()).size.y, 100) << c->path();
                }
    // The joysticks' knobs move by screen pixels over unscaled parents.
    for (const char* knob : {"Joystick/Knob", "MiniMap/Window/PanStick/Knob"}) {
        sky::SceneObject& k = at(kHud + knob);
        ASSERT_NE(k.get<HeroJoystick>(), nullptr) << knob;
        for (const sky::SceneObject* p = k.parent(); p != nullptr; p = p->parent())
            EXPECT_EQ(p->localScale(), sky::Vec3(1, 1, 1)) << p->path();
    }
    // The map camera draws exactly into the map's window.
    const sky::ViewportRect v = at("Hero/MapCamera").get<sky::Camera>()->viewport;
    const sky::Rect window = rectOf(kMap + "Window");
    EXPECT_NEAR(v.x * sky::canvasSize.x, window.min.x, 0.5f);
    EXPECT_NEAR(v.y * sky::canvasSize.y, window.min.y, 0.5f);
    EXPECT_NEAR(v.width * sky::canvasSize.x, window.size.x, 0.5f);
    EXPECT_NEAR(v.height * sky::canvasSize.y, window.size.y, 0.5f);
}

// ---- looking around ----------------------------------------------------------------------------

TEST_F(HeroSceneTest, ADragOnTheFreeScreenTurnsTheViewAndADragOnTheJoystickDoesNot) {
    openAndPlay(1);
    const sky::ThirdPersonCamera& view = *registry()._vTPCamera;
    // A quarter of the canvas to the left: about a quarter turn to the left.
    const float before = view.yaw();
    drag(kHud + "LookArea", {-320, 0}, 20);
    EXPECT_NEAR(sky::deltaAngle(before, view.yaw()), -90, 1);
    EXPECT_EQ(sky::VirtualAxes::value("Mouse X"), 0);

    const float turned = view.yaw();
    drag(kHud + "Joystick/Knob", {100, 0}, 20);
    EXPECT_EQ(view.yaw(), turned);
    expectNoErrors();
}

}  // namespace
