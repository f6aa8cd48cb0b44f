/*
 * Plays cars, a motorbike, the get-in control, the chase camera, the drive panel and the engine
 * sound on an engine stepped frame by frame, and checks what they do over game time. The base
 * fixture gives each test its own engine with physics and assembles vehicles from components in
 * code. Driving tests lay the floor, build a vehicle, set its driver status and drive input, step
 * the clock, then read position, tilt and signed speed. The sound tests extend the fixture with
 * audio and move a bare car object by hand, so speed there comes from its changing position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle_body.h"
#include "engine/render/view_blockers.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "kits/kit_components.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/engine_sound.h"
#include "kits/vehicle/vehicle_camera.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_game_control.h"
#include "kits/vehicle/vehicle_parts.h"

using namespace sky;

namespace {

constexpr float kFrame = Time::fixedStep;  // one physics step per test frame
// Steps in one game second. It has to agree with kFrame, since the helpers turn seconds into ticks
// with it while the engine's clock advances by kFrame.
constexpr int kPerSecond = 50;

class VehicleWorld : public testing::Test {
protected:
    // Declared before the engine, so it exists while the engine is built and outlives it on
    // destruction.
    CapturingLog log;
    Engine engine;
    // Initialised from `engine`, so it must stay declared after it.
    PhysicsWorld& world = engine.addModule<PhysicsWorld>();

    VehicleWorld() {
        registerEngineComponents(ComponentRegistry::global());
        registerKitComponents(ComponentRegistry::global());
        // This flag is static and would carry over from a test that ended while driving, so each
        // test starts by clearing it.
        VehicleGameControl::driving() = false;
    }

    SceneObject& make(const std::string& name, Vec3 at = Vec3(0), SceneObject* parent = nullptr) {
        SceneObject& o = engine.scene().create(name, parent);
        o.setPosition(at);
        return o;
    }
    // Rounds to whole steps: 0.02 s gives 0.02 * 50 = 1 tick, which the polling loops use to
    // advance one step at a time. Anything under 0.01 s rounds to no tick, and such a loop would
    // never end.
    void seconds(float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s * kPerSecond)); i < n; ++i) engine.tick(kFrame);
    }
    // A flat floor whose top is at y = 0, 2 km long along z.
    void floor() { make("Floor", Vec3(0, -0.5f, 0)).add<BoxCollider>().setSize(Vec3(400, 1, 4000)); }

    // References into one vehicle's object and components, so copies all refer to the same
    // vehicle. It must not be used after the object is destroyed.
    struct Vehicle {
        SceneObject& object;
        RigidBody& body;
        VehicleBody& wheels;
        VehicleDriver& driver;
        VehicleController& controller;
        // The y of this vector is the cosine of the tilt: 0.999 means within about 2.6 degrees of
        // upright, 0.99 about 8, 0.9 about 26, and below 0 is past lying on its side.
        Vec3 up() const { return object.rotation() * axis::up; }
        float kmh() const { return controller.speedKmh(); }
    };

    // A 1.2 t car whose origin (its centre of mass) is 0.3 m above the ground when it rests.
    Vehicle car(Vec3 at, float yaw = 0) {
        SceneObject& o = make("Car", at);
        o.setEulerAngles(Vec3(0, yaw, 0));
        auto& body = o.add<RigidBody>();
        body.mass = 1200;
        body.angularDrag = 0.5f;
        auto& box = o.add<BoxCollider>();
        // The box is 0.7 m high round y = 0.5, so its underside is 0.15 m above the origin. That
        // keeps the body off the ground and leaves the weight to the wheels.
        box.setCenter(Vec3(0, 0.5f, 0));
        box.setSize(Vec3(1.8f, 0.7f, 4.2f));
        auto& wheels = o.add<VehicleBody>();
        // Four wheels, at the corners of a 1.6 m by 2.7 m rectangle. The first flag is set for the
        // pair ahead of the origin (z > 0), the second for the pair behind, as on the bike's two
        // wheels.
        for (float x : {-0.8f, 0.8f})
            for (float z : {-1.35f, 1.35f}) wheels.wheels.push_back({Vec3(x, 0.3f, z), 0.34f, z > 0, z < 0, {}});
        auto& driver = o.add<VehicleDriver>();
        o.add<CarParts>();
        auto& controller = o.add<CarController>();
        return {o, body, wheels, driver, controller};
    }

    // A 220 kg motorbike on two wheels on its centre line, held up by the upright keeper.
    Vehicle bike(Vec3 at, float yaw = 0) {
        SceneObject& o = make("Bike", at);
        o.setEulerAngles(Vec3(0, yaw, 0));
        auto& body = o.add<RigidBody>();
        body.mass = 220;
        body.angularDrag = 0.5f;
        auto& box = o.add<BoxCollider>();
        box.setCenter(Vec3(0, 0.45f, 0));
        box.setSize(Vec3(0.4f, 0.6f, 1.9f));
        auto& wheels = o.add<VehicleBody>();
        wheels.wheels.push_back({Vec3(0, 0.3f, 0.75f), 0.32f, true, false, {}});
        wheels.wheels.push_back({Vec3(0, 0.3f, -0.75f), 0.32f, false, true, {}});
        // Both wheels sit at x = 0 and give no sideways support, so without this pair of settings
        // nothing here would hold the bike up at rest.
        wheels.uprightStiffness = 80;
        wheels.uprightDamping = 16;
        auto& driver = o.add<VehicleDriver>();
        o.add<BikeParts>();
        auto& controller = o.add<BikeController>();
        controller.engineForce = 2400;
        controller.maxSteer = 25;
        return {o, body, wheels, driver, controller};
    }

    static void drive(Vehicle& v, float throttle, float steering = 0, bool handbrake = false) {
        // The status comes with the input because a vehicle whose status is empty ignores its
        // drive input. The input then holds over the following steps until another call replaces
        // it.
        v.driver.status = VehicleStatus::PlayerDriven;
        v.controller.setDriveInput(throttle, steering, handbrake);
    }
};

TEST_F(VehicleWorld, ACarRestsOnItsWheelsAndIgnoresTriggerVolumesUnderThem) {
    floor();
    // This volume fills y = 0 to 0.4 under the whole car. Wheels that stood on it would hold the
    // origin about 0.4 m higher and fail the height check below.
    auto trigger = &make("HandleVolume", Vec3(0, 0.2f, 0)).add<BoxCollider>();
    trigger->setTrigger(true);
    trigger->setSize(Vec3(6, 0.4f, 6));
    Vehicle c = car(Vec3(0, 0.6f, 0));
    seconds(3);
    EXPECT_EQ(c.wheels.wheelsOnGround(), 4);
    // Springs of 20 N/m per kg carry a quarter of the weight each: 0.12 m compression, so the
    // ground lies 0.3 (connection) - 0.18 (spring) - 0.34 (wheel) below the origin.
    EXPECT_NEAR(c.object.position().y, 0.22f, 0.03f);
    EXPECT_GT(c.up().y, 0.999f);
    EXPECT_NEAR(glm::length(c.body.velocity()), 0.0f, 0.05f);
}

TEST_F(VehicleWorld, ACarAtFullThrottleSettlesNearItsTopSpeed) {
    floor();
    // The floor reaches from z = -2000 to 2000, and 25 s at 120 km/h covers at most about 830 m,
    // so the car cannot run off the end.
    Vehicle c = car(Vec3(0, 0.4f, -1900));
    drive(c, 1);
    seconds(8);
    const float after8 = c.kmh();
    EXPECT_GT(after8, 90.0f) << "a car pulls to 90 km/h in 8 s";
    seconds(17);
    // By now 25 s have passed. The band checks both that the car gets up to speed and that its
    // speed is limited under a throttle still held at full.
    EXPECT_GT(c.kmh(), 112.0f);
    EXPECT_LT(c.kmh(), 121.0f);
    EXPECT_GT(c.up().y, 0.99f);
    EXPECT_NEAR(c.object.position().x, 0.0f, 1.0f) << "it runs straight";
}

TEST_F(VehicleWorld, FullBrakesStopACarFrom100KmhWithinAStreetBlock) {
    floor();
    Vehicle c = car(Vec3(0, 0.4f, -1900));
    drive(c, 1);
    while (c.kmh() < 100 && Time::time() < 30) seconds(0.02f);
    // The loop above also ends at its time limit. Stopping here keeps a car that never reached 100
    // km/h from passing the braking checks too easily.
    ASSERT_GE(c.kmh(), 100.0f);
    const float from = c.object.position().z;
    // Negative throttle brakes a car that rolls forward but reverses one that stands, so the loop
    // below ends at 1 km/h, before the car could set off backwards.
    drive(c, -1);
    const double braked = Time::time();
    while (c.kmh() > 1 && Time::time() - braked < 10) seconds(0.02f);
    EXPECT_LT(Time::time() - braked, 4.0) << "stopped within 4 s";
    const float travelled = c.object.position().z - from;
    EXPECT_LT(travelled, 60.0f);
    // From 100 km/h (27.8 m/s), stopping in 15 m would take about 26 m/s² and stopping in 60 m
    // about 6.4 m/s², so the two limits bracket a believable tyre grip.
    EXPECT_GT(travelled, 15.0f) << "no brake is harder than the tyres' grip";
    EXPECT_GT(c.up().y, 0.99f);
    EXPECT_NEAR(c.object.position().x, 0.0f, 0.5f) << "it stops in its lane";
}

TEST_F(VehicleWorld, ThrottleBackwardsFromStandstillReverses) {
    floor();
    Vehicle c = car(Vec3(0, 0.4f, 0));
    seconds(1);
    drive(c, -1);
    seconds(3);
    // The speed is signed along the car's heading, so reversing reads as negative.
    EXPECT_LT(c.kmh(), -10.0f);
    EXPECT_LT(c.object.position().z, -3.0f);
}

TEST_F(VehicleWorld, SteeringRightTurnsTheCarRightAndTheHandbrakeStopsIt) {
    floor();
    Vehicle c = car(Vec3(0, 0.4f, 0));
    drive(c, 0.6f, 1);
    seconds(4);
    const Vec3 heading = c.object.rotation() * axis::forward;
    // An x of 0.3 is a turn of about 17 degrees away from +z.
    EXPECT_GT(heading.x, 0.3f) << "heading turned towards +x";
    EXPECT_GT(c.object.position().x, 1.0f);
    EXPECT_GT(c.up().y, 0.95f);
    drive(c, 0, 0, true);
    seconds(5);
    // Uses the length of the whole velocity, so a sideways slide counts as movement too.
    EXPECT_LT(glm::length(c.body.velocity()), 1.0f);
}

TEST_F(VehicleWorld, ACarDrivesOverAKerbAtAnAngleWithoutTipping) {
    floor();
    // A pavement 15 cm high beyond z = 30, met at 30 degrees and 50 km/h.
    make("Kerb", Vec3(0, 0.075f, 230)).add<BoxCollider>().setSize(Vec3(400, 0.15f, 400));
    // A yaw of 30 degrees brings the front wheels onto the kerb one after the other. The car has
    // 50 m of z to cover first, about 58 m along its heading.
    Vehicle c = car(Vec3(0, 0.4f, -20), 30);
    drive(c, 1);
    while (c.kmh() < 50 && Time::time() < 20) seconds(0.02f);
    drive(c, 0.3f);
    float lowestUp = 1;
    for (int i = 0; i < 6 * kPerSecond; ++i) {
        seconds(0.02f);
        // The lowest value over 300 single steps is kept, because a car that tipped and came back
        // would look fine if only its final pose were checked.
        lowestUp = std::min(lowestUp, c.up().y);
    }
    EXPECT_GT(c.object.position().z, 40.0f) << "it crossed onto the pavement";
    // The origin rests about 0.22 m above whatever the wheels stand on, so on the pavement it
    // should lie near 0.37.
    EXPECT_GT(c.object.position().y, 0.15f + 0.2f);
    EXPECT_GT(lowestUp, 0.9f) << "it rocked but never tipped";
}

TEST_F(VehicleWorld, AnOverturnedVehicleIsSetBackOnItsWheelsAfterThreeSeconds) {
    floor();
    // Upside down, the top of the box hangs 0.85 m below the origin, so starting at 1.2 m leaves
    // it clear of the floor when it is flipped.
    Vehicle c = car(Vec3(3, 1.2f, 0), 90);
    c.object.setEulerAngles(Vec3(0, 90, 180));  // on its roof, heading +x
    // The two waits sit either side of the three-second limit: 2.5 s is too early, and the further
    // second makes 3.5 s.
    seconds(2.5f);
    EXPECT_LT(c.up().y, 0) << "still on its roof";
    seconds(1);
    EXPECT_GT(c.up().y, 0.99f);
    EXPECT_TRUE(log.contains("set back on its wheels"));
    const Vec3 heading = c.object.rotation() * axis::forward;
    EXPECT_NEAR(heading.x, 1.0f, 0.05f) << "it keeps its heading";
    seconds(2);
    EXPECT_EQ(c.wheels.wheelsOnGround(), 4);
    EXPECT_GT(c.up().y, 0.99f);
}

TEST_F(VehicleWorld, AVehicleOnItsSideBrieflyIsLeftAlone) {
    floor();
    Vehicle c = car(Vec3(0, 1.2f, 0));
    c.object.setEulerAngles(Vec3(0, 0, 90));
    seconds(1);
    c.object.setEulerAngles(Vec3(0, 0, 0));  // righted by a push before the time is up
    c.object.setPosition(Vec3(0, 0.6f, 0));
    seconds(1);
    // The car has now been tipped for 1 s, then upright for 1 s. With the next 2.5 s a running
    // total would reach 3.5 s and set it back, while a count that restarts stays below 3 s.
    c.object.setEulerAngles(Vec3(0, 0, 90));
    seconds(2.5f);
    EXPECT_FALSE(log.contains("set back on its wheels")) << "the count starts again after it was upright";
}

TEST_F(VehicleWorld, EmptyVehiclesIgnoreDriveInputAndHoldTheirBrakes) {
    floor();
    struct Case {
        VehicleStatus status;
        bool moves;
    };
    const Case cases[] = {{VehicleStatus::EmptyEngineOff, false}, {VehicleStatus::EmptyEngineOn, false},
                          {VehicleStatus::AIDriven, true}, {VehicleStatus::PlayerDriven, true}};
    std::vector<Vehicle> cars;
    for (const Case& k : cases) {
        // The index so far spaces the cars 10 m apart, at x = 0, 10, 20 and 30, so they do not
        // touch.
        cars.push_back(car(Vec3(10.0f * static_cast<float>(cars.size()), 0.4f, 0)));
        cars.back().driver.status = k.status;
        // Calls the controller directly, because drive() would overwrite the status under test
        // with PlayerDriven.
        cars.back().controller.setDriveInput(1, 0, false);
    }
    seconds(2);
    for (size_t i = 0; i < cars.size(); ++i) {
        EXPECT_EQ(cars[i].object.position().z > 2, cases[i].moves) << static_cast<int>(cases[i].status);
        EXPECT_EQ(cars[i].object.get<CarParts>()->driving, cases[i].moves) << "the parts' driving flag follows the status";
    }
}

TEST_F(VehicleWorld, AMotorbikeStaysUprightAndLeansIntoItsTurns) {
    floor();
    Vehicle b = bike(Vec3(0, 0.4f, -500));
    drive(b, 1);
    seconds(6);
    EXPECT_GT(b.kmh(), 40.0f);
    EXPECT_GT(b.up().y, 0.99f) << "upright going straight";
    EXPECT_NEAR(b.object.position().x, 0.0f, 1.5f);

    drive(b, 0.3f, 1);
    seconds(1.5f);
    const Vec3 right = b.object.rotation() * axis::right;
    // The bike's own right vector points below the horizon, by at least about 8.6 degrees. A lean
    // out of the turn would make this positive.
    EXPECT_LT(right.y, -0.15f) << "leaning right: the right side dips";
    // The upper limit on the same lean, about 45 degrees.
    EXPECT_GT(b.up().y, 0.7f);
    const Vec3 heading = b.object.rotation() * axis::forward;
    EXPECT_GT(heading.x, 0.2f) << "turning right";

    drive(b, 0.3f, 0);
    seconds(3);
    EXPECT_GT(b.up().y, 0.99f) << "upright again out of the turn";
    EXPECT_EQ(b.wheels.wheelsOnGround(), 2);
}

TEST_F(VehicleWorld, AParkedMotorbikeStandsOnItsOwn) {
    floor();
    Vehicle b = bike(Vec3(0, 0.4f, 0));
    seconds(5);
    EXPECT_GT(b.up().y, 0.999f);
    EXPECT_LT(glm::length(b.body.velocity()), 0.05f);
}

TEST_F(VehicleWorld, AParkedCarSleepsOnItsWheelsAndDrivesOffWhenDriven) {
    floor();
    Vehicle c = car(Vec3(0, 0.6f, 0));
    seconds(5);
    // The version changes when the transform is written, so an equal value a second later means
    // physics no longer moves the car at all. Comparing positions could miss tiny movements.
    const unsigned version = c.object.transformVersion();
    seconds(1);
    ASSERT_EQ(c.object.transformVersion(), version) << "the parked car sleeps";
    EXPECT_EQ(c.wheels.wheelsOnGround(), 4) << "and still stands on its wheels";
    // Only the status and the input change here, so the vehicle's own components have to wake the
    // sleeping body.
    drive(c, 1);
    seconds(2);
    EXPECT_GT(c.kmh(), 10.0f);
}

TEST_F(VehicleWorld, GetInAndGetOutPressesAreIgnoredForThreeSecondsAfterAnAcceptedOne) {
    auto& control = make("Control").add<VehicleGameControl>();
    // Activated by hand, because no tick has run yet and the instance is looked up on the next
    // line.
    engine.scene().activate();
    ASSERT_EQ(VehicleGameControl::instance().tryGet(), &control);
    EXPECT_EQ(control.controlMode, VehicleControlMode::Touch);
    struct Press {
        float at;  // game seconds
        bool in;
        bool drivingAfter;
    };
    // Ignored presses must not restart the wait: if the one at 2.9 did, the press at 3.2 would
    // come only 0.3 s later and be refused.
    const Press presses[] = {
        {0.1f, true, true},    // accepted
        {1.0f, false, true},   // 0.9 s later: ignored
        {2.9f, false, true},   // 2.8 s after the accepted one: ignored
        {3.2f, false, false},  // 3.1 s: accepted
        {4.0f, true, false},   // ignored, counted from 3.2
        {6.3f, true, true},
    };
    // Ticks up to each press time. The small tolerance absorbs rounding, as 0.1f is slightly more
    // than 0.1 and would otherwise cost an extra step.
    for (const Press& p : presses) {
        while (Time::time() + 1e-6 < p.at) engine.tick(kFrame);
        p.in ? control.GetInVehicle() : control.GetOutVehicle();
        EXPECT_EQ(VehicleGameControl::driving(), p.drivingAfter) << "press at " << p.at;
    }
}

TEST_F(VehicleWorld, TheVehicleCameraChasesItsTargetAndSwitchesViews) {
    SceneObject& target = make("Target", Vec3(10, 0, 5));
    target.setEulerAngles(Vec3(0, 90, 0));  // heading +x
    auto& cam = make("VehicleCamera").add<VehicleCamera>();
    cam.target = Ref<SceneObject>(target);
    cam.distance = 6;
    cam.height = 2;
    cam.angle = 10;
    cam.views = {Vec3(0, 1.2f, 0.3f)};
    engine.scene().activate();
    engine.tick(kFrame);
    const Vec3 p = cam.object().position();
    // With the target at x = 10 heading +x, 6 m behind it is x = 4. Height lifts the camera to y =
    // 2, and z stays at the target's 5.
    EXPECT_NEAR(p.x, 4, 1e-3f);
    EXPECT_NEAR(p.y, 2, 1e-3f);
    EXPECT_NEAR(p.z, 5, 1e-3f);
    const Vec3 look = cam.object().rotation() * axis::forward;
    EXPECT_GT(look.x, 0.95f);
    // Looking down by 10 degrees gives a y of about -0.17 and an x of about 0.98.
    EXPECT_LT(look.y, -0.1f) << "looking down by the angle";

    cam.ChangeView();
    EXPECT_EQ(cam.currentView, 1);
    // The yaw of 90 degrees turns the seat's local z of 0.3 into world +x, giving 10.3. No tick
    // runs in between, so ChangeView has to move the camera itself.
    EXPECT_NEAR(cam.object().position().x, 10.3f, 1e-3f) << "the seat view sits in the target's space";
    EXPECT_NEAR(cam.object().position().y, 1.2f, 1e-3f);
    cam.ChangeView();
    EXPECT_EQ(cam.currentView, 0) << "back to the chase view after the last";
}

// A wall, or the leaves of a tree, behind the vehicle: the chase camera comes in front of it.
TEST_F(VehicleWorld, TheChaseCameraPullsInFrontOfAWallOrLeavesBehindTheVehicle) {
    SceneObject& target = make("Target", Vec3(0, 0, 0));  // heading +z
    auto& cam = make("VehicleCamera").add<VehicleCamera>();
    cam.target = Ref<SceneObject>(target);
    cam.distance = 6;
    cam.height = 2;
    engine.scene().activate();
    for (bool leaves : {false, true}) {
        SCOPED_TRACE(leaves ? "leaves" : "a wall");
        // The box fills z = -5 to -4, between the target at 0 and the camera's usual place at z =
        // -6. The leaves use the same volume, given by its corners, so both rounds expect the same
        // result.
        SceneObject& box = make("Behind", Vec3(0, 2, -4.5f));
        if (leaves)
            box.add<ViewBlockers>().add(Vec3(-3, -2, -0.5f), Vec3(3, 2, 0.5f));
        else
            box.add<BoxCollider>().setSize(Vec3(6, 4, 1));
        engine.tick(kFrame);
        const Vec3 p = cam.object().position();
        EXPECT_NEAR(p.z, -4 + 0.3f, 0.02f) << "short of the face at z = -4, clear of it";
        EXPECT_NEAR(p.y, 2, 1e-3f);
        box.destroy();  // at the end of the frame
        // The blocker is still there during this frame, so only the second tick lets the camera
        // see a clear way. It also clears the scene for the next round.
        engine.tick(kFrame);
        engine.tick(kFrame);
        EXPECT_NEAR(cam.object().position().z, -6, 1e-3f) << "back at its distance once the way is clear";
    }
}

TEST_F(VehicleWorld, DriveControlsSteerOnlyThePlayersVehicleAndSwapThePanels) {
    floor();
    Vehicle mine = car(Vec3(0, 0.4f, 0));
    Vehicle other = car(Vec3(20, 0.4f, 0));
    other.driver.status = VehicleStatus::AIDriven;
    SceneObject& panel = make("DrivePanel");
    panel.hide();
    SceneObject& walking = make("WalkPanel");
    SceneObject& alreadyHidden = make("Map");
    alreadyHidden.hide();
    SceneObject& throttle = make("Throttle", Vec3(0), &panel);
    auto& controls = make("Controls").add<DriveControls>();
    controls.throttleButton = Ref<Button>(throttle.add<Button>());
    controls.panel = Ref<SceneObject>(panel);
    controls.hiddenWhileDriving = {Ref<SceneObject>(walking), Ref<SceneObject>(alreadyHidden)};
    VirtualAxes::registerAxis("Horizontal");
    VirtualAxes::registerAxis("Vertical");
    // The two axes hold different values, so throttle and steering fed from the wrong axis would
    // show up below.
    VirtualAxes::set("Horizontal", 0.5f);
    VirtualAxes::set("Vertical", 1);
    engine.scene().activate();
    seconds(0.5f);
    EXPECT_FALSE(panel.shownSelf()) << "nobody drives yet";
    EXPECT_EQ(mine.controller.throttleInput(), 0);

    // Sets only the status. Going through drive() would write the input itself and hide whether
    // DriveControls passes the axes on.
    mine.driver.status = VehicleStatus::PlayerDriven;
    seconds(0.1f);
    EXPECT_TRUE(panel.shownSelf());
    EXPECT_FALSE(walking.shownSelf());
    EXPECT_FLOAT_EQ(mine.controller.throttleInput(), 1);
    EXPECT_FLOAT_EQ(mine.controller.steeringInput(), 0.5f);
    EXPECT_EQ(other.controller.throttleInput(), 0) << "an AI-driven car takes no player input";

    // Leaving the vehicle must bring back only what the controls hid themselves, which is why one
    // listed object was already hidden at the start.
    mine.driver.status = VehicleStatus::EmptyEngineOn;
    seconds(0.1f);
    EXPECT_FALSE(panel.shownSelf());
    EXPECT_TRUE(walking.shownSelf());
    EXPECT_FALSE(alreadyHidden.shownSelf()) << "what was hidden before stays hidden";
}

}  // namespace

namespace {

// A vehicle moved by hand (as traffic moves one along its path), heard through its engine sound.
class EngineSoundTest : public VehicleWorld {
protected:
    AudioSystem& audio = engine.addModule<AudioSystem>();
    // Hides the base fixture's car() builder within this class. The object has no rigid body, so
    // only driveAt() moves it, and the members below are attached to it and must stay declared
    // after it.
    SceneObject& car = make("Car");
    VehicleDriver& driver = car.add<VehicleDriver>();
    AudioSource& note = make("EngineNote", Vec3(0), &car).add<AudioSource>();
    AudioSource& screech = make("TyreScreech", Vec3(0), &car).add<AudioSource>();
    EngineSound& sound = car.add<EngineSound>();

    EngineSoundTest() {
        note.clip = AudioClip::tone("carEngine", 55, 1);
        screech.clip = AudioClip::tone("tyreScreech", 2000, 0.7f);
        sound.engine = note;
        sound.tyres = screech;
    }
    // Drives along z at `kmh` for `s` seconds.
    void driveAt(float kmh, float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s * kPerSecond)); i < n; ++i) {
            // Moves before ticking, so each frame sees a fresh step: 90 km/h is 25 m/s, or 0.5 m
            // per step.
            car.setPosition(car.position() + Vec3(0, 0, kmh / 3.6f * kFrame));
            engine.tick(kFrame);
        }
    }
};

}  // namespace

TEST_F(EngineSoundTest, TheNoteClimbsWithSpeedAndFallsSilentWithTheEngineOff) {
    driver.setStatus(VehicleStatus::AIDriven);
    float last = 0;
    for (float kmh : {0.0f, 20.0f, 50.0f, 90.0f, 120.0f}) {
        // The wait at each speed gives the measured speed time to settle before it is compared.
        driveAt(kmh, 1.5f);
        EXPECT_TRUE(note.isPlaying()) << kmh;
        EXPECT_NEAR(sound.measuredSpeed(), kmh, 1.0f);
        EXPECT_GT(note.pitch, last) << kmh << " km/h";
        last = note.pitch;
    }
    EXPECT_NEAR(note.pitch, sound.topPitch, 0.05f);
    EXPECT_NEAR(sound.pitchAt(0), sound.idlePitch, 1e-6f);
    // The player's own vehicle is louder than traffic at the same speed.
    const float traffic = note.volume;
    driver.setStatus(VehicleStatus::PlayerDriven);
    driveAt(120, 0.2f);
    EXPECT_GT(note.volume, traffic * 1.5f);
    driver.setStatus(VehicleStatus::EmptyEngineOff);
    driveAt(0, 0.1f);
    EXPECT_FALSE(note.isPlaying());
}

TEST_F(EngineSoundTest, TheTyresScreechWhenTheVehicleStopsHardFromSpeedButNotWhenItSlowsGently) {
    driver.setStatus(VehicleStatus::AIDriven);
    driveAt(70, 2);
    // Fifty rounds of 0.1 s, from 70 down to 21, so the slowdown lasts 5 s.
    for (float kmh = 70; kmh > 20; kmh -= 1) driveAt(kmh, 0.1f);  // 10 km/h a second: gently
    EXPECT_FALSE(screech.isPlaying());
    // Back up to speed first, since the gentle slowdown left the car at 21 km/h.
    driveAt(70, 2);
    // The position step shrinks from one frame to the next, and the 0.3 s lets the measured speed
    // fall far enough to count as a hard stop.
    driveAt(5, 0.3f);  // from 70 to a crawl at once: a hard stop
    EXPECT_TRUE(screech.isPlaying());
}
