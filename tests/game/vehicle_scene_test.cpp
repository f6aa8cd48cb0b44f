// The hero and the parked vehicles of the gameplay scene: walking to a car or a motorbike, getting
// in, driving, getting out, in the touch and the simple control mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/game_runtime.h"
#include "game/outcome/countdown.h"
#include "game/outcome/game_over_script.h"
#include "game/play/game_play_script.h"
#include "game/powers/intelligent_distance_calculator.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"
#include "game/vehicles/drive_vehicle_tps.h"
#include "game/vehicles/driver_pose.h"
#include "game/vehicles/get_in_prompt.h"
#include "kits/character/hero_controller.h"
#include "kits/character/humanoid.h"
#include "kits/character/motion.h"
#include "kits/character/third_person_camera.h"
#include "kits/citygen/city_builder.h"
#include "kits/vehicle/vehicle_model.h"
#include "kits/citygen/city_layout.h"
#include "kits/vehicle/vehicle_camera.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_game_control.h"
#include "kits/vehicle/vehicle_parts.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_scene.h"
#include "tests/support/scene_steps.h"

using namespace skyrook;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const std::string kGetIn = "Canvas/HUD/VehicleHud/GetInButton";
const std::string kGetOut = "Canvas/HUD/VehicleHud/DrivePanel/GetOutButton";
const std::string kCar = "Level1CarA";
const std::string kBike = "Level1Motorbike";

// Rounds to the nearest whole frame: 0.2 s is 12 ticks and 5 s is 300.
int frames(float seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

class VehicleSceneTest : public GameStateTest, protected sky::test::SceneSteps {
protected:
    void TearDown() override {
        // The scene goes first, while the state that the base class tears down is still in place.
        engine.reset();
        GameStateTest::TearDown();
    }

    /// The level runs: intro, wake-up and the objective confirmed.
    void openAndPlay(int level) {
        // Fills `engine` with the loaded scene; the steps below need it. An ASSERT in a helper
        // such as this one leaves the helper and not the test that called it.
        ASSERT_TRUE(skyrook::testing::openGamePlay(engine, level));
        tick(2);
        ASSERT_TRUE(until([&] { return at("Canvas/ObjectiveDialog").shownInTree(); }, 30));
        ASSERT_TRUE(ui().click(at("Canvas/ObjectiveDialog/Box/OkButton")));
        tick(1);
        ASSERT_TRUE(GameConstants::isGameStarted);
    }

    sky::UiSystem& ui() { return *engine->module<sky::UiSystem>(); }
    void click(const std::string& path) {
        // A refused click reports the path and the UI system's own reason, which tells a hidden
        // button from a missing one more easily than a bare false.
        ASSERT_TRUE(ui().click(at(path))) << path << ": " << ui().lastError();
    }
    // The values hold over the following ticks until the next call, so each walk and drive below
    // ends with axes(0, 0).
    void axes(float horizontal, float vertical) {
        sky::VirtualAxes::registerAxis("Horizontal");
        sky::VirtualAxes::registerAxis("Vertical");
        sky::VirtualAxes::set("Horizontal", horizontal);
        sky::VirtualAxes::set("Vertical", vertical);
    }

    // The accessors from here on follow the GameManager's pointers afresh on each call, so they
    // can be used only once openAndPlay has loaded the scene.
    GameManager& registry() { return *GameManager::_Instence; }
    GamePlayScript& play() { return *registry()._gamePlayScript; }
    sky::SceneObject& hero() { return registry()._tpsPlayerContoller->object(); }
    DriveVehicleTPS& drive() { return *hero().get<DriveVehicleTPS>(); }
    sky::Animator& animator() { return *registry()._vTPSAnimator; }
    sky::SceneObject& handleOf(const std::string& vehicle) { return at(vehicle + "/Handle"); }
    sky::VehicleDriver& driverOf(const std::string& vehicle) { return *at(vehicle).get<sky::VehicleDriver>(); }

    /// The hero walks (joystick forward, the camera turned his way) to `target` on the ground, until
    /// `arrived` or he is within half a metre of it.
    void walkTowards(const std::function<sky::Vec3()>& target, const std::function<bool()>& arrived, float limitSeconds) {
        for (int i = 0; i < frames(limitSeconds) && !arrived(); ++i) {
            const sky::Vec3 d = sky::planar(target() - hero().position());
            if (glm::length(d) < 0.5f) break;
            registry()._vTPCamera->setOrbit(glm::degrees(std::atan2(d.x, d.z)), 8);
            axes(0, 1);
            engine->tick(kFrame);
        }
        axes(0, 0);
    }
    /// The hero walks towards the vehicle's handle until the get-in button shows for that vehicle.
    void walkToHandle(const std::string& vehicle) {
        const auto inReach = [&] { return at(kGetIn).shownInTree() && hero().get<GetInPrompt>()->vehicle() == &at(vehicle); };
        walkTowards([&] { return handleOf(vehicle).position(); }, inReach, 25);
        ASSERT_TRUE(inReach()) << "the hero never came within reach of " << vehicle;
    }
    /// The lane of the city's road network beside a parked vehicle: the one it faces along.
    const sky::Lane& laneBeside(const std::string& vehicle) {
        const sky::CityLayout& city = *at("City").get<sky::CityBuilder>()->layout();
        return city.network.lanes()[static_cast<size_t>(city.network.nearestLane(at(vehicle).position()).lane)];
    }
    /// Metres the vehicle has come from `from` along `lane`'s direction.
    float along(const std::string& vehicle, const sky::Lane& lane, sky::Vec3 from) {
        return glm::dot(sky::planar(at(vehicle).position() - from), lane.direction);
    }
    /// Steers the vehicle with the joystick into `lane` and along it for `metres`, then brakes to a
    /// stop; `speeds` holds its km/h of every frame at full throttle, `widest` how far the chase
    /// view widened.
    void driveAlong(const std::string& vehicle, const sky::Lane& lane, float metres) {
        sky::SceneObject& v = at(vehicle);
        const sky::Vec3 from = v.position();
        speeds.clear();
        widest = 0;
        for (int i = 0; i < frames(40) && along(vehicle, lane, from) < metres; ++i) {
            speeds.push_back(v.get<sky::VehicleController>()->speedKmh());
            widest = std::max(widest, at("VehicleCamera").get<sky::VehicleCamera>()->widened());
            const sky::Vec3 heading = v.rotation() * sky::axis::forward;
            // Aim 20 m ahead on the lane's centre line.
            const float ahead = glm::dot(sky::planar(v.position() - lane.start), lane.direction) + 20;
            const sky::Vec3 aim = glm::normalize(sky::planar(lane.start + lane.direction * ahead - v.position()));
            const float turn = heading.x * aim.z - heading.z * aim.x;  // > 0: aim lies to the left
            axes(std::clamp(-3 * turn, -1.0f, 1.0f), 1);
            engine->tick(kFrame);
        }
        axes(0, -1);
        until([&] { return v.get<sky::VehicleController>()->speedKmh() < 1; }, 10);
        axes(0, 0);
    }

    /// Where a part of the hero is in the vehicle's own frame (y up from its origin).
    sky::Vec3 inVehicle(const std::string& vehicle, const std::string& heroPart) {
        return at(vehicle).inverseTransformPoint(part(heroPart).position());
    }
    sky::SceneObject& part(const std::string& path) {
        sky::SceneObject* o = hero().find("Body/" + path);
        if (o == nullptr) throw std::runtime_error("the hero has no Body/" + path);
        return *o;
    }
    static constexpr const char* kHead = "Hips/Chest/Head";
    static constexpr float kHeadTop = 0.31f;  // metres from the head's bone up to the top of the hair
    /// The top of a box-drawn part of the vehicle, in its own frame.
    float topOf(const std::string& part) {
        sky::SceneObject& o = at(part);
        return o.localPosition().y + o.localScale().y * 0.5f;
    }
    /// The vehicle's model and how high, in the vehicle's space, a height of the model is.
    const sky::VehicleModelParts& modelOf(const std::string& vehicle) {
        return sky::vehicleModel(at(vehicle).get<sky::VehicleModel>()->model);
    }
    float inVehicleModel(const std::string& vehicle, float modelHeight) {
        return at(vehicle + "/Model").localPosition().y + modelHeight;
    }

    // Getting out must undo what getting in switched: the parent, the physics, the controller and
    // the cameras. Cars and motorbikes share this check, so both getting-on flags are asked.
    void expectOnFootAgain() {
        EXPECT_FALSE(drive().gettingOnCar);
        EXPECT_FALSE(drive().gettingOnBike);
        EXPECT_EQ(hero().parent(), nullptr);
        // While seated he is kinematic and without a collider; left so, he could neither fall nor
        // bump into anything on foot.
        EXPECT_FALSE(hero().get<sky::RigidBody>()->isKinematic);
        EXPECT_TRUE(hero().get<sky::CapsuleCollider>()->enabled());
        EXPECT_TRUE(registry()._tpsPlayerContoller->enabled());
        EXPECT_TRUE(at("GameplayCamera").shownSelf());
        EXPECT_FALSE(at("VehicleCamera").get<sky::VehicleCamera>()->enabled());
        EXPECT_FALSE(play().sit);
        EXPECT_TRUE(play().ok);
    }

    /// Seconds of full throttle in the last drive until the vehicle first went `kmh`; -1 if never.
    float secondsTo(float kmh) const {
        for (size_t i = 0; i < speeds.size(); ++i)
            if (speeds[i] >= kmh) return static_cast<float>(i) * kFrame;
        return -1;
    }

    std::vector<float> speeds;
    float widest = 0;
    sky::CapturingLog log;
};

TEST_F(VehicleSceneTest, EveryLevelHasTwoCarsAndAMotorbikeParkedKerbSideNearItsSite) {
    openAndPlay(1);
    const sky::CityLayout& city = *at("City").get<sky::CityBuilder>()->layout();
    // The places as loaded, kept to show later that physics has not moved the vehicles.
    std::vector<std::pair<std::string, sky::Vec3>> parked;
    for (int level = 1; level <= 10; ++level) {
        const std::string site = "Level" + std::to_string(level);
        // Levels count from 1 and LevelsObject from 0.
        const sky::Vec3 lot = play().LevelsObject[static_cast<size_t>(level - 1)]->position();
        for (const char* name : {"CarA", "CarB", "Motorbike"}) {
            const std::string vehicle = site + name;
            sky::SceneObject& v = at(vehicle);
            EXPECT_NE(v.get<sky::VehicleParts>(), nullptr) << vehicle;
            EXPECT_EQ(v.get<sky::VehicleDriver>()->status, sky::VehicleStatus::EmptyEngineOff);
            EXPECT_TRUE(at(vehicle + "/Handle").compareTag("HandleTrigger"));
            EXPECT_LT(glm::distance(sky::planar(v.position()), sky::planar(lot)), 80.0f) << vehicle << " is far from its site";
            // Beside a lane, not on it, and nose along its traffic.
            const sky::LanePoint lane = city.network.nearestLane(v.position());
            const sky::Lane& l = city.network.lanes()[static_cast<size_t>(lane.lane)];
            // The distance is taken from the lane's centre line, so half the width is its edge.
            // For a lane 4 m wide the vehicle must stand between 2.5 and 4.5 m from the line.
            EXPECT_GT(lane.distance, l.width * 0.5f + 0.5f) << vehicle << " stands in a traffic lane";
            EXPECT_LT(lane.distance, l.width * 0.5f + 2.5f) << vehicle << " is not at the kerb";
            // The cosine of the angle to the lane, so about 2.5 degrees are allowed, and a vehicle
            // facing against the traffic fails as well.
            EXPECT_GT(glm::dot(sky::planar(v.forward()), l.direction), 0.999f) << vehicle << " faces across the street";
            // Clear of every solid piece of the city (its own parked cars, lamps, trees, walls).
            const sky::Vec3 p = v.position();
            for (const sky::CityPiece& piece : city.pieces) {
                if (!piece.solid || piece.max.y < 0.3f) continue;  // the road and the kerbs under it
                // An overlap test on the ground plane, with a square of 4.6 m round the vehicle
                // that covers it whatever way it faces. For a vehicle at x = 10, a piece from x =
                // 12 to 13 overlaps in x, as 12.3 > 12, and counts if z overlaps too.
                const bool overlaps = p.x + 2.3f > piece.min.x && p.x - 2.3f < piece.max.x && p.z + 2.3f > piece.min.z &&
                                      p.z - 2.3f < piece.max.z;
                EXPECT_FALSE(overlaps) << vehicle << " stands in a city piece at " << piece.min.x << ", " << piece.min.z;
            }
            parked.emplace_back(vehicle, p);
        }
    }
    // Time for the physics to settle; a vehicle placed inside something would be pushed out or
    // tipped over by then.
    seconds(2);
    for (const auto& [vehicle, p] : parked) {
        EXPECT_GT((at(vehicle).rotation() * sky::axis::up).y, 0.999f) << vehicle << " does not rest on its wheels";
        // Compared on the ground plane, so sinking onto the wheels does not count as being pushed.
        EXPECT_LT(glm::distance(sky::planar(at(vehicle).position()), sky::planar(p)), 0.1f) << vehicle << " was pushed away";
    }
}

TEST_F(VehicleSceneTest, TheHeroWalksToACarGetsInDrives200MetresAndGetsOutAtTheHandle) {
    openAndPlay(1);
    walkToHandle(kCar);
    EXPECT_FALSE(drive().gettingOnCar) << "touch mode waits for the get-in button";
    seconds(1);
    EXPECT_FALSE(drive().gettingOnCar);

    click(kGetIn);
    ASSERT_TRUE(until([&] { return drive().gettingOnCar; }, 1));
    // The first step put the hero on the handle point and finished in the same frame.
    EXPECT_EQ(drive().playerCarStatus, PlayerCarStatus::OpenDoor);
    EXPECT_LT(glm::distance(hero().position(), handleOf(kCar).position()), 0.01f);
    EXPECT_TRUE(animator().isInState("Drive Car"));
    EXPECT_TRUE(animator().getBool("DriveCar"));
    EXPECT_TRUE(play().sit);
    EXPECT_EQ(hero().parent(), &at(kCar + "/Seat"));
    EXPECT_TRUE(hero().get<sky::RigidBody>()->isKinematic);
    EXPECT_FALSE(hero().get<sky::CapsuleCollider>()->enabled());
    EXPECT_FALSE(at(kGetIn).shownSelf());

    ASSERT_TRUE(until([&] { return drive().playerCarStatus == PlayerCarStatus::Sit; }, 8));
    tick(1);
    EXPECT_EQ(driverOf(kCar).status, sky::VehicleStatus::PlayerDriven);
    EXPECT_FALSE(at("GameplayCamera").shownSelf());
    auto& camera = *at("VehicleCamera").get<sky::VehicleCamera>();
    EXPECT_TRUE(camera.enabled());
    EXPECT_EQ(camera.target.tryGet(), &at(kCar));
    EXPECT_EQ(camera.distance, at(kCar).get<sky::CarParts>()->cameraView.distance);
    EXPECT_EQ(sky::Camera::main(), at("VehicleCamera").get<sky::Camera>());
    EXPECT_TRUE(at("Canvas/HUD/VehicleHud/DrivePanel").shownInTree());
    EXPECT_FALSE(at("Canvas/HUD/Player_UI/Joystick").shownInTree());

    const sky::Vec3 start = at(kCar).position();
    const sky::Lane& street = laneBeside(kCar);
    driveAlong(kCar, street, 200);
    EXPECT_GT(along(kCar, street, start), 200.0f);
    EXPECT_GT((at(kCar).rotation() * sky::axis::up).y, 0.95f);
    // Lively along the avenue, and no faster than a city street allows.
    EXPECT_GE(secondsTo(50), 2.5f);
    EXPECT_LE(secondsTo(50), 5.0f);
    EXPECT_GT(secondsTo(70), 0.0f);
    EXPECT_LE(secondsTo(70), 12.0f);
    EXPECT_LE(*std::max_element(speeds.begin(), speeds.end()), 90.0f);
    EXPECT_GT(widest, 0.7f) << "the chase view draws back at speed";
    EXPECT_LT(glm::distance(hero().position(), at(kCar + "/Seat").position()), 0.01f) << "the hero rides along";
    // He sits in it: hips on the seat, below the doors' top, and his head under the roof.
    const float seat = at(kCar + "/Seat").localPosition().y;
    EXPECT_EQ(hero().get<DriverPose>()->seated(), 1.0f);
    EXPECT_GT(inVehicle(kCar, "Hips").y, seat + 0.3f);
    EXPECT_LT(inVehicle(kCar, "Hips").y, topOf(kCar + "/Body"));
    EXPECT_LT(inVehicle(kCar, kHead).y + kHeadTop, inVehicleModel(kCar, modelOf(kCar).roof)) << "the head through the roof";
    for (const char* knee : {"Hips/LeftUpperLeg/LeftLowerLeg", "Hips/RightUpperLeg/RightLowerLeg"})
        EXPECT_GT(inVehicle(kCar, knee).z, inVehicle(kCar, "Hips").z + 0.3f) << knee << ": the legs reach forward";

    click(kGetOut);
    ASSERT_TRUE(until([&] { return !drive().gettingOnCar; }, 8));
    EXPECT_EQ(driverOf(kCar).status, sky::VehicleStatus::EmptyEngineOn) << "left with its engine on";
    EXPECT_LT(glm::distance(hero().position(), handleOf(kCar).position()), 0.01f);
    expectOnFootAgain();
    EXPECT_FALSE(at("Canvas/HUD/VehicleHud/DrivePanel").shownInTree());
    seconds(1);
    EXPECT_EQ(hero().get<DriverPose>()->seated(), 0.0f);
    // Standing still: the hips at their height at rest (the idle pose's).
    EXPECT_LT(glm::distance(part("Hips").localPosition(), sky::humanoidSkeleton()[0].rest), 1e-3f) << "he stands up again";
    EXPECT_TRUE(at("Canvas/HUD/Player_UI").shownSelf());
    const sky::Vec3 parked = at(kCar).position();
    seconds(2);
    EXPECT_LT(glm::distance(parked, at(kCar).position()), 0.05f) << "it stays where it was left";
}

// While the hero drives, the HUD's top (clock, stars, cash, health) stays and the drive panel
// takes the on-foot controls' place, through the time-up offer, its video and a failed level; the
// objective's distance is measured from the vehicle's camera.
TEST_F(VehicleSceneTest, DrivingKeepsTheHudTopAndSwapsOnlyTheOnFootControlsWhateverTheLevelDoes) {
    const std::string hud = "Canvas/HUD/Player_UI/";
    const std::vector<std::string> top = {"TimerPanel", "WantedStars", "CashPanel", "HealthBar"};
    const std::vector<std::string> onFoot = {"Joystick", "PlayerControls", "FlyingButton", "LookArea", "ObjectiveButton"};
    const std::string drivePanel = "Canvas/HUD/VehicleHud/DrivePanel";
    auto shown = [&](const std::string& path) { return at(path).shownInTree(); };
    auto expectDrivingHud = [&](const char* when) {
        for (const std::string& part : top) EXPECT_TRUE(shown(hud + part)) << part << " " << when;
        for (const std::string& part : onFoot) EXPECT_FALSE(shown(hud + part)) << part << " " << when;
        EXPECT_TRUE(shown(drivePanel)) << when;
    };
    openAndPlay(1);
    hero().setPosition(handleOf(kCar).position());
    seconds(0.2f);
    click(kGetIn);
    ASSERT_TRUE(until([&] { return drive().playerCarStatus == PlayerCarStatus::Sit; }, 8));
    tick(1);
    expectDrivingHud("while driving");
    play().ActicePoliceStars();
    EXPECT_TRUE(shown(hud + "WantedStars/Star1")) << "a star lit while driving is off screen";

    // The objective's distance follows the view the player has: the vehicle's camera (come to
    // rest, so that the camera stands where the distance was measured from).
    axes(0, 1);
    seconds(2);
    axes(0, -1);
    until([&] { return std::abs(at(kCar).get<sky::VehicleController>()->speedKmh()) < 0.5f; }, 5);
    axes(0, 0);
    seconds(1);
    const IntelligentDistanceCalculator& arrow = *registry().IntelligentDistance;
    const float fromVehicleCamera =
        glm::distance(at("VehicleCamera").position(), arrow.targetDestination->position());
    EXPECT_NEAR(arrow.totalDistance, fromVehicleCamera, 0.01f);
    EXPECT_EQ(sky::AudioSystem::listenerCamera(), at("VehicleCamera").get<sky::Camera>()) << "heard from elsewhere";
    EXPECT_GT(std::abs(glm::distance(at("GameplayCamera").position(), arrow.targetDestination->position()) -
                       fromVehicleCamera), 1.0f) << "the two cameras are too close to tell apart";

    // Time-up with a video: watched, the level goes on with the driving HUD.
    ASSERT_TRUE(until([] { return GameOverScript::isRewardedLoaded; }, 2));
    registry().timer->timeLeft = 0.05f;
    ASSERT_TRUE(until([&] { return shown("Canvas/ReviveDialog_UI"); }, 1));
    click("Canvas/ReviveDialog_UI/Box/YesButton");
    ASSERT_TRUE(until([&] { return shown("Canvas/HUD/Player_UI"); }, 2));
    seconds(6);
    expectDrivingHud("after the video");

    // Time-up again, the offer declined: getting out brings no controls back over the result.
    GameOverScript::isRewardedLoaded = true;
    registry().timer->timeLeft = 0.05f;
    ASSERT_TRUE(until([&] { return shown("Canvas/ReviveDialog_UI"); }, 1));
    click("Canvas/ReviveDialog_UI/Box/NoButton");
    ASSERT_TRUE(until([&] { return shown("Canvas/GameOver_UI"); }, 1));
    sky::VehicleGameControl::driving() = false;
    ASSERT_TRUE(until([&] { return !drive().gettingOnCar; }, 8));
    tick(2);
    EXPECT_FALSE(shown("Canvas/HUD/Player_UI"));
    for (const std::string& part : onFoot) EXPECT_FALSE(shown(hud + part)) << part << " over the result";
    EXPECT_FALSE(shown(drivePanel));
    EXPECT_TRUE(shown("Canvas/GameOver_UI"));
}

TEST_F(VehicleSceneTest, TheHeroWalksOntoAMotorbikesHandleRidesAwayAndIsLeftUpright) {
    openAndPlay(1);
    walkToHandle(kBike);
    click(kGetIn);
    ASSERT_TRUE(until([&] { return drive().gettingOnBike; }, 1));
    // He walks onto the handle point at 3 units/s: no jump, and the step lasts until he is there.
    int idleFrames = 0;
    sky::Vec3 last = hero().position();
    while (drive().playerBikeStatus == PlayerBikeStatus::Idle && idleFrames < frames(5)) {
        tick(1);
        ++idleFrames;
        EXPECT_LE(glm::distance(last, hero().position()), 3 * kFrame + 0.02f) << "frame " << idleFrames;
        last = hero().position();
    }
    EXPECT_GT(idleFrames, 1);
    EXPECT_EQ(drive().playerBikeStatus, PlayerBikeStatus::GettingOn);
    EXPECT_TRUE(animator().isInState("Drive Bike"));

    ASSERT_TRUE(until([&] { return drive().playerBikeStatus == PlayerBikeStatus::Sit; }, 5));
    tick(1);
    EXPECT_EQ(driverOf(kBike).status, sky::VehicleStatus::PlayerDriven);
    const sky::Vec3 start = at(kBike).position();
    seconds(2);  // the get-out press needs 3 s after the get-in press
    // Astride: the hips just over the frame, a knee on each side of it, leaning over the bars.
    EXPECT_EQ(hero().get<DriverPose>()->seated(), 1.0f);
    const float frameTop = inVehicleModel(kBike, modelOf(kBike).saddle);
    EXPECT_GT(inVehicle(kBike, "Hips").y, frameTop);
    EXPECT_LT(inVehicle(kBike, "Hips").y, frameTop + 0.25f);
    const float frameHalfWidth = modelOf(kBike).frameHalfWidth;
    EXPECT_LT(inVehicle(kBike, "Hips/LeftUpperLeg/LeftLowerLeg").x, -frameHalfWidth);
    EXPECT_GT(inVehicle(kBike, "Hips/RightUpperLeg/RightLowerLeg").x, frameHalfWidth);
    EXPECT_GT(inVehicle(kBike, kHead).z, inVehicle(kBike, "Hips").z + 0.2f) << "he leans over the bars";
    const sky::Lane& street = laneBeside(kBike);
    driveAlong(kBike, street, 200);
    EXPECT_GT(along(kBike, street, start), 200.0f);
    EXPECT_GT((at(kBike).rotation() * sky::axis::up).y, 0.95f);

    click(kGetOut);
    ASSERT_TRUE(until([&] { return !drive().gettingOnBike; }, 5));
    EXPECT_EQ(driverOf(kBike).status, sky::VehicleStatus::EmptyEngineOn);
    expectOnFootAgain();
    const sky::Vec3 euler = hero().eulerAngles();
    EXPECT_NEAR(euler.x, 0, 1e-3f);
    EXPECT_NEAR(euler.z, 0, 1e-3f);
}

TEST_F(VehicleSceneTest, TheGetInButtonAndItsPromptShowFromEverySideOfACarAndAMotorbike) {
    openAndPlay(1);
    const std::string prompt = "Canvas/HUD/VehicleHud/GetInPrompt";
    const sky::Vec3 away = play().LevelSpawnPoint[0]->position();
    struct Vehicle {
        std::string name;
        float halfWidth, halfLength;  // of its body, metres
    };
    struct Side {
        const char* name;
        float across, along;  // the side's direction in the vehicle's frame
    };
    const Side sides[] = {{"left", -1, 0}, {"right", 1, 0}, {"front", 0, 1}, {"back", 0, -1}};
    for (const Vehicle& vehicle : {Vehicle{kCar, 0.9f, 2.1f}, Vehicle{kBike, 0.4f, 0.95f}}) {
        sky::SceneObject& v = at(vehicle.name);
        for (const Side& side : sides) {
            SCOPED_TRACE(vehicle.name + " from the " + side.name);
            // Half a metre of air between the hero's side and the vehicle's.
            const float gap = 0.5f + hero().get<sky::CapsuleCollider>()->radius();
            const sky::Vec3 offset{side.across * (vehicle.halfWidth + gap), 0, side.along * (vehicle.halfLength + gap)};
            sky::Vec3 stand = v.transformPoint(offset);
            stand.y = v.position().y - 0.2f;
            hero().setPosition(stand);
            const sky::Vec3 look = sky::planar(v.position() - stand);
            registry()._vTPCamera->setOrbit(glm::degrees(std::atan2(look.x, look.z)), 10);
            seconds(1);  // the camera settles on its new orbit
            EXPECT_TRUE(at(kGetIn).shownInTree());
            EXPECT_TRUE(at(prompt).shownInTree());
            EXPECT_EQ(hero().get<GetInPrompt>()->vehicle(), &v);
            // Over the vehicle on the screen: above its middle, within a few hundred pixels.
            const sky::Vec3 onScreen = sky::Camera::main()->worldToScreenPoint(v.position());
            const sky::Vec2 promptAt = at(prompt).get<sky::UiRect>()->anchoredPosition();
            EXPECT_NEAR(promptAt.x, sky::screenToCanvas({onScreen.x, onScreen.y}).x, 40.0f);
            EXPECT_GT(promptAt.y, sky::screenToCanvas({onScreen.x, onScreen.y}).y);

            hero().setPosition(away);
            seconds(0.2f);
            EXPECT_FALSE(at(kGetIn).shownInTree());
            EXPECT_FALSE(at(prompt).shownInTree());
        }
    }
}

TEST_F(VehicleSceneTest, AParkedMotorbikeStandsStillWhenTheHeroWalksIntoIt) {
    openAndPlay(1);
    sky::SceneObject& bike = at(kBike);
    const sky::Vec3 parked = bike.position();
    const float yaw = bike.eulerAngles().y;
    // From the pavement side, straight at its middle, for three seconds.
    hero().setPosition(bike.transformPoint({3, 0, 0}) - sky::Vec3{0, 0.2f, 0});
    walkTowards([&] { return parked; }, [] { return false; }, 3);
    EXPECT_LT(glm::distance(sky::planar(bike.position()), sky::planar(parked)), 0.05f);
    EXPECT_NEAR(bike.eulerAngles().y, yaw, 1.0f);
    EXPECT_GT((bike.rotation() * sky::axis::up).y, 0.99f);
    EXPECT_LT(glm::distance(sky::planar(hero().position()), sky::planar(parked)), 1.5f) << "he walked up to it";
}

TEST_F(VehicleSceneTest, WhileTheSceneBlocksVehiclesTheHandleShowsNoButtonAndNothingStarts) {
    openAndPlay(1);
    play().checkGetInVehicleButton = true;
    sky::VehicleGameControl::driving() = true;
    hero().setPosition(handleOf(kCar).position());
    seconds(2);
    EXPECT_FALSE(at(kGetIn).shownSelf());
    EXPECT_FALSE(drive().gettingOnCar);
    EXPECT_EQ(driverOf(kCar).status, sky::VehicleStatus::EmptyEngineOff);

    play().checkGetInVehicleButton = false;
    ASSERT_TRUE(until([&] { return drive().gettingOnCar; }, 1)) << "the flag let it start once cleared";
}

TEST_F(VehicleSceneTest, InSimpleModeFHeldGetsInAndOutAndStillHeldGetsInAgainAtOnce) {
    openAndPlay(1);
    sky::VehicleGameControl::instance()->controlMode = sky::VehicleControlMode::Simple;
    sky::VehicleGameControl::driving() = true;  // the touch flag means nothing here
    walkToHandle(kCar);
    seconds(1);
    EXPECT_FALSE(drive().gettingOnCar);

    sky::Input::get().pressKey("F");
    ASSERT_TRUE(until([&] { return drive().gettingOnCar; }, 1));
    ASSERT_TRUE(until([&] { return drive().playerCarStatus == PlayerCarStatus::OutCar; }, 10))
        << "F still held asks to get out once the sitting clip has played";
    ASSERT_TRUE(until([&] { return !drive().gettingOnCar; }, 5));
    EXPECT_EQ(driverOf(kCar).status, sky::VehicleStatus::EmptyEngineOn);
    ASSERT_TRUE(until([&] { return drive().gettingOnCar; }, 0.2f)) << "standing in the handle volume with F held";
    sky::Input::get().releaseKey("F");
    ASSERT_TRUE(until([&] { return drive().playerCarStatus == PlayerCarStatus::Sit; }, 8));
    seconds(3);
    EXPECT_EQ(drive().playerCarStatus, PlayerCarStatus::Sit) << "without F the hero stays in";
}

TEST_F(VehicleSceneTest, AJumpPastHalfwayOutOfTheLastCarStepLeavesDriveCarTrue) {
    openAndPlay(1);
    hero().setPosition(handleOf(kCar).position());
    // He was put on the handle instead of walking there, so the game gets a few frames to notice
    // him and show the button.
    seconds(0.2f);
    click(kGetIn);
    ASSERT_TRUE(until([&] { return drive().playerCarStatus == PlayerCarStatus::Sit; }, 8));
    // A get-out press counts from 3 s after the get-in press.
    seconds(3);
    click(kGetOut);
    ASSERT_TRUE(until([&] { return drive().playerCarStatus == PlayerCarStatus::CloseDoor; }, 5));
    tick(1);  // the first frame of the step, at time 0
    // The long frame must start near the beginning of the clip; otherwise it would not be this one
    // frame that crosses the halfway point.
    ASSERT_LE(animator().normalizedTime(), 0.2f);
    animator().speed = 3;
    // At speed 3 this frame advances the clip by 0.75 s, against about 0.017 s in a normal frame,
    // so no frame falls between the start and the halfway point.
    engine->tick(0.25f);  // one long frame: the clip jumps past 0.5
    animator().speed = 1;
    // The next normal frame lets the step see where the clip has got to and end.
    engine->tick(kFrame);
    EXPECT_FALSE(drive().gettingOnCar);
    // The hero is out, yet the animator's DriveCar is still true. The test pins this outcome, so a
    // change to the last step that alters it shows up here.
    EXPECT_TRUE(animator().getBool("DriveCar"));
}

}  // namespace
