// The city's traffic cars as cars the hero can take, in the game's own gameplay scene: getting
// into a moving one, driving it off its path, leaving it standing with its engine on, and what a
// driven car means to the pedestrians and the police.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui_system.h"
#include "game/city/civilian_car.h"
#include "game/city/civilian_people.h"
#include "game/city/police_container.h"
#include "game/city/police_man.h"
#include "game/city/population_ring.h"
#include "game/city/traffic_driver.h"
#include "game/game_runtime.h"
#include "game/play/game_play_script.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"
#include "game/vehicles/drive_vehicle_tps.h"
#include "kits/character/ai_controller.h"
#include "kits/character/health.h"
#include "kits/character/motion.h"
#include "kits/path/path_follower.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_parts.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_scene.h"

using namespace skyrook;

namespace {

// The step of every engine tick in these tests, so a time in seconds always stands for a fixed
// number of frames.
constexpr float kFrame = 1.0f / 60.0f;
const std::string kGetIn = "Canvas/HUD/VehicleHud/GetInButton";
const std::string kGetOut = "Canvas/HUD/VehicleHud/DrivePanel/GetOutButton";
const std::string kCar = "TrafficCar0";

// Rounds instead of truncating, so a quotient that lands just under a whole number does not lose a
// frame: 2.5 s gives 150 frames, 0.5 s gives 30.
int frames(float seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

// Loads the real GamePlay scene and brings level 1 to the point where play has started, then
// offers helpers that act as a player would: click buttons, hold axes, let time pass. Time moves
// only through tick and until, so a test sees the same sequence of frames between its steps.
class TrafficCarSceneTest : public GameStateTest {
protected:
    // The order matters: the state fixture first, then the engine with the game installed, then
    // the level number, and only then the scene that is played with it. A failed ASSERT here ends
    // the set-up, and gtest then skips the test body but still runs TearDown.
    void SetUp() override {
        GameStateTest::SetUp();
        engine = std::make_unique<sky::Engine>();
        installGame(*engine, {SKYROOK_CONTENT_DIR, ""});
        GameConstants::levelNo = 1;
        ASSERT_TRUE(sky::Scenes::get().loadNow("GamePlay"));
        skyrook::testing::startLevelOneInThePoundLot(engine->scene());
        tick(2);
        // The objective dialog has to be shown before its button can be clicked; the wait allows
        // 30 s of game time, 1800 frames.
        ASSERT_TRUE(until([&] { return at("Canvas/ObjectiveDialog").shownInTree(); }, 30));
        ASSERT_TRUE(ui().click(at("Canvas/ObjectiveDialog/Box/OkButton")));
        tick(1);
        ASSERT_TRUE(GameConstants::isGameStarted);
        // The ring round the hero would take the cars away once he has gone: here they stay, so
        // that what they do where he left them can be watched.
        for (const auto& c : engine->scene().components())
            if (auto* ring = dynamic_cast<PopulationRing*>(c.get())) ring->setEnabled(false);
    }
    // The engine goes first, so the scene and its components are destroyed before the base fixture
    // takes its own state down.
    void TearDown() override {
        engine.reset();
        GameStateTest::TearDown();
    }

    void tick(int n) {
        for (int i = 0; i < n; ++i) engine->tick(kFrame);
    }
    void seconds(float s) { tick(frames(s)); }
    // Checks before each tick and once more at the end, so a condition that already holds costs no
    // frame. `done` is called again after it has first come true, so a condition that also moves
    // things must bear being repeated.
    bool until(const std::function<bool()>& done, float limitSeconds) {
        for (int i = 0; i < frames(limitSeconds) && !done(); ++i) engine->tick(kFrame);
        return done();
    }
    // Throws instead of returning null: a path missing from the scene then fails the test with
    // that path in the message, and callers can use the reference directly.
    sky::SceneObject& at(const std::string& path) {
        sky::SceneObject* o = engine->scene().find(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    sky::UiSystem& ui() { return *engine->module<sky::UiSystem>(); }
    // Sets the axes once for all the frames that follow, so a test that has pressed the throttle
    // must call axes(0, 0) to let go.
    void axes(float horizontal, float vertical) {
        sky::VirtualAxes::registerAxis("Horizontal");
        sky::VirtualAxes::registerAxis("Vertical");
        sky::VirtualAxes::set("Horizontal", horizontal);
        sky::VirtualAxes::set("Vertical", vertical);
    }
    sky::SceneObject& hero() { return registry::hero()->object(); }
    DriveVehicleTPS& drive() { return *hero().get<DriveVehicleTPS>(); }
    // This and the next two helpers always mean kCar; follower(name) reaches the other cars.
    sky::SceneObject& car() { return at(kCar); }
    sky::PathFollower& path() { return *car().get<sky::PathFollower>(); }
    sky::VehicleStatus status() { return car().get<sky::VehicleDriver>()->status; }
    // Counts the stars by their own shown flag, not by whether the HUD above them is shown.
    int starsShown() {
        int n = 0;
        for (const auto& star : registry::gamePlay()->policeStars) n += star->shownSelf() ? 1 : 0;
        return n;
    }

    /// The hero keeps beside the moving car's door handle, presses the get-in button and sits.
    void getIntoTheMovingCar(const std::string& name = kCar) {
        // The car moves on with every tick, so the condition puts the hero back at the handle each
        // time it is checked. A failed ASSERT in this helper leaves only the helper; the calling
        // test carries on with its own checks.
        ASSERT_TRUE(until([&] {
            hero().setPosition(at(name + "/Handle").position());
            return at(kGetIn).shownInTree();
        }, 3)) << "the get-in button never showed at the traffic car's handle";
        ASSERT_TRUE(ui().click(at(kGetIn))) << ui().lastError();
        // After the click the hero is still kept at the handle, but only until gettingOnCar is
        // set. From then on the game moves him into the seat, and placing him again would disturb
        // that.
        ASSERT_TRUE(until([&] {
            if (!drive().gettingOnCar) hero().setPosition(at(name + "/Handle").position());
            return drive().gettingOnCar;
        }, 1));
        ASSERT_TRUE(until([&] { return drive().playerCarStatus == PlayerCarStatus::Sit; }, 8));
        tick(1);
    }

    sky::PathFollower& follower(const std::string& name) { return *at(name).get<sky::PathFollower>(); }
    /// The hero takes the vehicle `name`, gets out again, and the car is left (a tester's hand)
    /// in the lane of traffic car `behind`, 25 m ahead of it, the hero beside it; then the traffic
    /// car comes up and waits behind it. Returns where the car was left.
    sky::Vec3 leaveInTheLaneOf(const std::string& name, const std::string& behind) {
        // The steps below use EXPECT because ASSERT can only be used in a function that returns
        // void.
        sky::SceneObject& left = at(name);
        getIntoTheMovingCar(name);
        seconds(3);  // a get-out press counts 3 s after the get-in press
        EXPECT_TRUE(ui().click(at(kGetOut))) << ui().lastError();
        EXPECT_TRUE(until([&] { return !drive().gettingOnCar; }, 8));
        EXPECT_EQ(left.get<sky::VehicleDriver>()->status, sky::VehicleStatus::EmptyEngineOn);
        // Measured along the other car's path, not in a straight line: with that car at 40 m, this
        // one is put at 65 m.
        const float ahead = follower(behind).distance() + 25;
        left.setPosition(follower(behind).pointAt(ahead));
        // Turns the car the way the lane runs at that point, with the slope taken out so it stands
        // level.
        left.setRotation(sky::lookRotation(sky::planar(follower(behind).directionAt(ahead))));
        // Clears whatever speed is left from the drive, or the car would roll away from the spot
        // it was put on.
        left.get<sky::RigidBody>()->setVelocity({0, 0, 0});
        // The offset is turned with the car, so the hero stands 3 m to the side and 6 m back
        // whichever way the lane runs.
        hero().setPosition(left.position() + left.rotation() * sky::Vec3{-3, 0, -6});
        seconds(1);
        // Taken after a second of settling, so that small movement is not mistaken for a push by
        // traffic below.
        const sky::Vec3 where = left.position();
        // Both conditions are needed: a car paused somewhere else on its loop would not show that
        // it stopped for this one. It starts 25 m back along the path and has to come within 12 m.
        EXPECT_TRUE(until([&] { return follower(behind).paused() && glm::distance(at(behind).position(), where) < 12; }, 20))
            << behind << " never came up behind " << name;
        // While the hero stands by, everything waits: the car where he left it, the queue behind.
        const float waitingAt = follower(behind).distance();
        seconds(5);
        // Compared exactly, since a waiting follower must not advance at all.
        EXPECT_EQ(follower(behind).distance(), waitingAt) << "the queue waits behind the car left in its lane";
        EXPECT_LT(glm::distance(left.position(), where), 0.05f) << "traffic rammed the car left in its way";
        return where;
    }
    /// Metres `name` drives along its path in `s` seconds.
    float drivesIn(const std::string& name, float s) {
        // The distance starts again at the end of the loop, so the length is added before taking
        // the remainder: from 190 m to 20 m on a 200 m loop gives (20 - 190 + 200) mod 200 = 30 m.
        // Whole laps are lost, so `s` must be shorter than one lap takes.
        const float from = follower(name).distance(), length = follower(name).length();
        seconds(s);
        return std::fmod(follower(name).distance() - from + length, length);
    }

    // A pointer, so that SetUp can make the engine after the base set-up and TearDown can destroy
    // it before the base tear-down.
    std::unique_ptr<sky::Engine> engine;
    // Made with the fixture, before SetUp loads the scene, so the error counts checked at the end
    // of a test are not limited to its own steps.
    sky::CapturingLog log;
};

// Follows one car through its three states, AIDriven, PlayerDriven and EmptyEngineOn, and checks
// at each change that the path follower, the rigid body and the car detector change along with the
// status.
TEST_F(TrafficCarSceneTest, TheHeroTakesAMovingTrafficCarDrivesItOffItsPathAndLeavesItStandingWithItsEngineOn) {
    // Every traffic car is a vehicle-kit car at the root of the scene, driven by traffic.
    ASSERT_EQ(car().parent(), nullptr);
    ASSERT_NE(car().get<sky::CarParts>(), nullptr);
    EXPECT_TRUE(at(kCar + "/Handle").compareTag("HandleTrigger"));
    EXPECT_EQ(status(), sky::VehicleStatus::AIDriven);
    // In traffic the path follower places the car, so the body is kinematic; it becomes dynamic
    // once the player drives.
    EXPECT_TRUE(car().get<sky::RigidBody>()->isKinematic);
    const float before = path().distance();
    seconds(0.5f);
    EXPECT_GT(path().distance(), before) << "it drives its path";
    EXPECT_FALSE(at(kCar + "/CarDetector").shownSelf()) << "no detector while traffic drives it";

    getIntoTheMovingCar();
    EXPECT_EQ(status(), sky::VehicleStatus::PlayerDriven);
    EXPECT_FALSE(car().get<TrafficDriver>()->inTraffic());
    EXPECT_FALSE(path().enabled()) << "the path follower stops while the player drives";
    EXPECT_FALSE(car().get<sky::RigidBody>()->isKinematic);
    EXPECT_TRUE(at(kCar + "/CarDetector").shownInTree()) << "traffic stops for the driven car";
    // As a child of the seat, the hero is carried along by the car.
    EXPECT_EQ(hero().parent(), &at(kCar + "/Seat"));

    // Driven: the car goes where the throttle takes it, not along its path.
    const float onPath = path().distance();
    const sky::Vec3 from = car().position();
    // Full throttle for 150 frames, then the opposite direction as a brake until the car is nearly
    // standing, so that he gets out of a slow car.
    axes(0, 1);
    seconds(2.5f);
    axes(0, -1);
    // The result is not checked: after 10 s the test goes on whatever the speed.
    until([&] { return car().get<sky::VehicleController>()->speedKmh() < 1; }, 10);
    axes(0, 0);
    EXPECT_GT(glm::distance(from, car().position()), 5.0f) << "the player drove it";
    // Exactly the same value: the switched-off follower must not advance while the car is driven
    // elsewhere.
    EXPECT_EQ(path().distance(), onPath);
    // Still on its wheels: 0.95 allows a lean of about 18 degrees.
    EXPECT_GT((car().rotation() * sky::axis::up).y, 0.95f);

    ASSERT_TRUE(ui().click(at(kGetOut))) << ui().lastError();
    ASSERT_TRUE(until([&] { return !drive().gettingOnCar; }, 8));
    EXPECT_EQ(hero().parent(), nullptr);
    EXPECT_EQ(status(), sky::VehicleStatus::EmptyEngineOn) << "left with its engine on";
    // The place is noted only once he is out, so the 3 s that follow measure the abandoned car
    // alone.
    const sky::Vec3 left = car().position();
    seconds(3);
    EXPECT_LT(glm::distance(left, car().position()), 0.05f) << "it stays where it was left";
    EXPECT_EQ(status(), sky::VehicleStatus::EmptyEngineOn) << "and does not rejoin traffic beside the hero";
    EXPECT_FALSE(path().enabled());
    EXPECT_FALSE(car().get<CivilianCar>()->enabled());
    EXPECT_TRUE(at(kCar + "/CarDetector").shownSelf()) << "traffic stops for it where it stands";
    EXPECT_EQ(log.errors(), 0);
}

// Drives into a pedestrian placed in front of the car and checks the results in the very frame the
// health drops: no tick runs between the hit and the checks for the scream, the running and the
// star.
TEST_F(TrafficCarSceneTest, APedestrianHitByADrivenCarScreamsAndThePoliceCome) {
    getIntoTheMovingCar();
    ASSERT_EQ(status(), sky::VehicleStatus::PlayerDriven);
    // No star may be lit beforehand, or the one counted after the hit would prove nothing.
    EXPECT_EQ(starsShown(), 0);

    // A pedestrian stands in the road 12 m ahead of the car.
    CivilianPeople* pedestrian = nullptr;
    // Takes the first pedestrian marked Male or Female and passes over those of any other kind.
    for (const auto& c : engine->scene().components())
        if (auto* p = dynamic_cast<CivilianPeople*>(c.get());
            p != nullptr && (p->civilianGender == CivilianGender::Male || p->civilianGender == CivilianGender::Female)) {
            pedestrian = p;
            break;
        }
    ASSERT_NE(pedestrian, nullptr);
    pedestrian->aiContoller->waypoints.clear();  // it stands where it is put
    sky::Health& health = pedestrian->aiContoller->health();
    const sky::Vec3 forward = car().rotation() * sky::axis::forward;
    // Placed along the car's own heading, so plain throttle without steering reaches it.
    pedestrian->object().setPosition(car().position() + forward * 12.0f - sky::Vec3(0, 0.25f, 0));
    const std::string screamer = pedestrian->object().path();
    // Looks for a one-shot request that matches both this pedestrian's path and its own screaming
    // clip, so another pedestrian's scream does not count.
    auto screamed = [&] {
        for (const auto& r : sky::AudioSystem::get().requests())
            if (r.kind == sky::AudioRequest::Kind::OneShot && r.source == screamer && r.clip == pedestrian->screamingClip->name)
                return true;
        return false;
    };
    // Shows that the request found later was made by the hit and not before it.
    EXPECT_FALSE(screamed());

    axes(0, 1);
    // The result is kept and asserted only after the throttle is released, so the axes are back at
    // zero even when the car misses.
    const bool hit = until([&] { return health.currentHealth < health.maxHealth; }, 6);
    axes(0, 0);
    ASSERT_TRUE(hit) << "the car never hurt the pedestrian";
    EXPECT_TRUE(screamed());
    EXPECT_EQ(pedestrian->aiContoller->patrolSpeed, 1.5f) << "it runs";
    EXPECT_EQ(starsShown(), 1) << "the police are called";
    int alerted = 0;
    // Exactly one officer must answer, not the whole list.
    for (const auto& officer : registry::police()->policeMen) alerted += officer->isAlerted ? 1 : 0;
    EXPECT_EQ(alerted, 1);
}

// Uses two cars on different loops: the abandoned one blocks the other's lane, then must return to
// its own path and free that lane once the hero is far away.
TEST_F(TrafficCarSceneTest, ATrafficCarLeftInALaneHoldsUpThatLoopWhileSeenAndGoesBackIntoTrafficOnceNobodyCanSeeIt) {
    const std::string behind = "TrafficCar1";
    // On a shared loop, the car going back to its path would not show that it had left the other's
    // lane.
    ASSERT_NE(path().points, follower(behind).points) << "the two cars circle different blocks";
    leaveInTheLaneOf(kCar, behind);
    EXPECT_FALSE(car().get<TrafficDriver>()->inTraffic()) << "it stays while the player can see it";

    // The hero goes far away (and his camera with him): the car goes back to its own block and
    // drives on, and the car it held up drives on too.
    hero().setPosition(at("Levels/Level5/SpawnPoint").position());
    // Waits on inTraffic; the checks after it confirm that everything switched off when the player
    // took the car is on again.
    ASSERT_TRUE(until([&] { return car().get<TrafficDriver>()->inTraffic(); }, 3)) << "it never went back into traffic";
    EXPECT_EQ(status(), sky::VehicleStatus::AIDriven);
    EXPECT_TRUE(car().get<sky::RigidBody>()->isKinematic);
    EXPECT_TRUE(path().enabled());
    EXPECT_TRUE(car().get<CivilianCar>()->enabled());
    // Noted before drivesIn, which lets 10 s pass, so both cars are measured over the same stretch
    // of time.
    const float ownFrom = path().distance(), ownLength = path().length();
    // 30 m in 10 s is an average of 3 m/s, which a car still waiting cannot reach.
    EXPECT_GT(drivesIn(behind, 10), 30.0f) << behind << " is still held up";
    EXPECT_FALSE(at(kCar + "/CarDetector").shownSelf()) << "traffic again, nobody stops for it";
    EXPECT_GT(std::fmod(path().distance() - ownFrom + ownLength, ownLength), 30.0f) << kCar << " does not drive its path";
    // Compares the car's real position with the point its follower reports, so a distance that
    // counts up without moving the car would fail.
    EXPECT_LT(glm::distance(car().position(), path().pointAt(path().distance())), 0.1f) << "it is back on its path";
    EXPECT_EQ(log.errors(), 0);
}

// The same hold-up with a parked car that belongs to the level: it has no loop to rejoin, so its
// way back leads to the place where it stood at first.
TEST_F(TrafficCarSceneTest, ASiteCarLeftInALaneStopsTheTrafficWithAHonkAndGoesBackToItsKerbOnceNobodyCanSeeIt) {
    const std::string site = "Level1CarA", behind = "TrafficCar1";
    sky::SceneObject& parked = at(site);
    // Copied before anyone touches the car, as the place it must come back to.
    const sky::Vec3 kerb = parked.position();
    const std::string horn = follower(behind).object().get<CivilianCar>()->hornClip->name;
    leaveInTheLaneOf(site, behind);
    EXPECT_TRUE(at(site + "/CarDetector").shownSelf());
    // The waiting car has to sound its own horn clip as a one-shot; it is at the root of the
    // scene, so its name alone serves as the source.
    bool honked = false;
    for (const auto& r : sky::AudioSystem::get().requests())
        honked = honked || (r.kind == sky::AudioRequest::Kind::OneShot && r.source == behind && r.clip == horn);
    EXPECT_TRUE(honked) << behind << " did not honk at the car in its way";

    hero().setPosition(at("Levels/Level5/SpawnPoint").position());
    ASSERT_TRUE(until([&] { return glm::distance(parked.position(), kerb) < 0.05f; }, 3)) << "it never went back to its kerb";
    // Not just moved back: the status must also change from EmptyEngineOn, as the hero left it, to
    // EmptyEngineOff.
    EXPECT_EQ(parked.get<sky::VehicleDriver>()->status, sky::VehicleStatus::EmptyEngineOff) << "parked, engine off";
    // The 10 s spent here also give the parked car time to drift or tip, which the last checks
    // rule out.
    EXPECT_GT(drivesIn(behind, 10), 30.0f) << behind << " is still held up";
    EXPECT_FALSE(at(site + "/CarDetector").shownSelf());
    EXPECT_LT(glm::distance(parked.position(), kerb), 0.1f) << "it stays at its kerb";
    // Stricter than for a driven car: 0.999 allows a tilt of under 3 degrees.
    EXPECT_GT(parked.up().y, 0.999f);
    EXPECT_EQ(log.errors(), 0);
}

}  // namespace
