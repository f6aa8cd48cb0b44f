/*
 * Runs a physics world inside a real engine and checks how a step moves bodies, which trigger and
 * 2D contact hooks it sends and what ray casts find. The shared fixture holds the engine and its
 * physics module; tests build objects, tick mainly in frames of one fixed step, so that frame
 * numbers can serve as step numbers, and compare positions, velocities or recorded hooks. What
 * happens between ticks counts too: some tests cast a ray straight after moving an object, others
 * run a frame first so that a changed collider is taken in. Parameterised suites keep their cases
 * and expected numbers in tables.
 */
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/runtime.h"
#include "tests/support/fake_field_reader.h"

using namespace sky;

namespace {

constexpr float kStep = Time::fixedStep;  // one frame of this length runs exactly one physics step

// Writes "<step> <object> <hook> <other>" for every trigger hook it gets.
struct TriggerLog : Component {
    // Borrowed from the test, and to be set before the first tick, because note() writes through
    // it without a check. Several recorders may share one vector, which then also shows the order
    // between objects.
    std::vector<std::string>* out = nullptr;
    void note(const char* hook, const Collider& other) {
        // The frame number stands for the step number only while each frame runs one step. It
        // starts at 1 with the first tick and goes on counting when the scene is replaced.
        out->push_back(std::to_string(Time::frame()) + " " + object().name() + " " + hook + " " +
                       other.object().name());
    }
    void onTriggerBegin(Collider& other) override { note("begin", other); }
    void onTriggerStay(Collider& other) override { note("stay", other); }
    void onTriggerEnd(Collider& other) override { note("end", other); }
};

// Added ahead of a TriggerLog on the same object, so that the log's entry proves the exception did
// not stop the next component.
struct ThrowOnBegin : Component {
    void onTriggerBegin(Collider&) override { throw MissingReference("empty reference to AudioSource"); }
};

// Keeps one entry per hook call, repeats included, so the length of the list counts the steps in
// contact.
struct ContactLog : Component {
    std::vector<std::string> others;
    void onContact2DStay(SceneObject& other) override { others.push_back(other.name()); }
};

class Physics : public ::testing::Test {
protected:
    // The position is in world space even under a parent: a child made at x -4 below a car at x -5
    // sits 1 m ahead of it. The parent must therefore be in its place before the child is made.
    SceneObject& make(const std::string& name, Vec3 position, SceneObject* parent = nullptr) {
        SceneObject& o = engine.scene().create(name, parent);
        o.setPosition(position);
        return o;
    }
    // Writes the fields directly, before the body has seen a step. The mass goes in as given,
    // which lets a test hand over 0 and look at how the step deals with it. Without gravity, the
    // velocity changes only by what the test does or by collisions.
    RigidBody& floatingBody(SceneObject& o, float mass = 1) {
        auto& body = o.add<RigidBody>();
        body.mass = mass;
        body.useGravity = false;
        return body;
    }
    // Ticks n frames. With the default length that is also n steps; shorter frames add up and may
    // run no step at all.
    void frames(int n, float seconds = kStep) {
        for (int i = 0; i < n; ++i) engine.tick(seconds);
    }

    // Must stay ahead of world, whose initialiser calls into the engine; members are built in the
    // order they are declared.
    Engine engine;
    PhysicsWorld& world = engine.addModule<PhysicsWorld>();
};

// Steps (frame numbers) at which `object` got `hook`, from a TriggerLog record.
std::vector<int> stepsOf(const std::vector<std::string>& log, const std::string& object, const std::string& hook) {
    std::vector<int> steps;
    for (const auto& line : log) {
        const auto space = line.find(' ');
        // The spaces make whole words match: for "16 Ball begin Trigger" the text after the first
        // space starts with "Ball begin ", while an object whose name merely begins with "Ball" is
        // left out.
        if (line.substr(space + 1).starts_with(object + " " + hook + " "))
            steps.push_back(std::stoi(line.substr(0, space)));
    }
    return steps;
}

// Test names of a table come from its cases' `name`.
const auto caseName = [](const auto& param) { return std::string(param.param.name); };

// Both ends are included, so range(16, 45) holds 30 steps; a last below first gives an empty list.
std::vector<int> range(int first, int last) {
    std::vector<int> r;
    for (int i = first; i <= last; ++i) r.push_back(i);
    return r;
}

// ---- triggers ---------------------------------------------------------------------------------

struct TriggerCase {
    const char* name;
    Vec3 ballStart;
    Vec3 ballVelocity;
    bool hideTrigger = false;
    bool ignoreLayers = false;
    int hideBallAfterStep = 0;  // 0: never
    // Step numbers at which the hooks are due, the same for the ball and for the trigger; an empty
    // list means the hook must not come at all.
    std::vector<int> begins, stays, ends;
};

class TriggerPass : public Physics, public ::testing::WithParamInterface<TriggerCase> {};

// A static trigger box 2 m wide at the origin; a ball of radius 0.5 moves along x at 0.1 m a
// step. From -3.05 it first overlaps after step 16 (x = -1.45) and has left after step 46 (1.55).
TEST_P(TriggerPass, ReportsBeginStayAndEndPerStep) {
    const TriggerCase& tc = GetParam();
    std::vector<std::string> log;
    SceneObject& trigger = make("Trigger", {0, 0, 0});
    trigger.setLayer(16);
    auto& volume = trigger.add<BoxCollider>();
    volume.setTrigger(true);
    volume.setSize({2, 2, 2});
    trigger.add<TriggerLog>().out = &log;
    if (tc.hideTrigger) trigger.hide();

    // From -3.05 the ball stands at -1.55 after step 15 and at -1.45 after step 16, on either side
    // of the touching distance 1 + 0.5 = 1.5. No step lands on the limit itself, so rounding
    // cannot shift the expected steps.
    SceneObject& ball = make("Ball", tc.ballStart);
    ball.setLayer(8);
    ball.add<SphereCollider>();
    floatingBody(ball).setVelocity(tc.ballVelocity);
    ball.add<TriggerLog>().out = &log;
    if (tc.ignoreLayers) world.ignoreLayerCollision(8, 16);

    for (int step = 1; step <= 60; ++step) {
        engine.tick(kStep);
        // Hidden after the tick, so the hooks of that step have already gone out and the first
        // step without the ball is the next one.
        if (step == tc.hideBallAfterStep) ball.hide();
    }

    EXPECT_EQ(stepsOf(log, "Ball", "begin"), tc.begins);
    EXPECT_EQ(stepsOf(log, "Ball", "stay"), tc.stays);
    EXPECT_EQ(stepsOf(log, "Ball", "end"), tc.ends);
    // The trigger's object hears the same, each side naming the other.
    EXPECT_EQ(stepsOf(log, "Trigger", "begin"), tc.begins);
    EXPECT_EQ(stepsOf(log, "Trigger", "stay"), tc.stays);
    EXPECT_EQ(stepsOf(log, "Trigger", "end"), tc.ends);
}

// The step that reports a begin reports a stay as well, and the step of the end reports none:
// begin 16, stays 16 to 45, end 46. A ball already inside begins in step 1. Hiding the ball after
// step 20 stops the stays without an end on either side.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerPass,
    ::testing::Values(
        TriggerCase{"MovingThrough", {-3.05f, 0, 0}, {5, 0, 0}, false, false, 0, {16}, range(16, 45), {46}},
        TriggerCase{"StartsInside", {0.2f, 0, 0}, {0, 0, 0}, false, false, 0, {1}, range(1, 60), {}},
        TriggerCase{"HiddenTrigger", {-3.05f, 0, 0}, {5, 0, 0}, true, false, 0, {}, {}, {}},
        TriggerCase{"IgnoredLayers", {-3.05f, 0, 0}, {5, 0, 0}, false, true, 0, {}, {}, {}},
        TriggerCase{"BallHiddenInside", {-3.05f, 0, 0}, {5, 0, 0}, false, false, 20, {16}, range(16, 20), {}}),
    caseName);

TEST_F(Physics, TriggerHooksOfOneStepGoBeginsThenStaysBothObjectsEach) {
    std::vector<std::string> log;
    SceneObject& trigger = make("Trigger", {0, 0, 0});
    trigger.add<BoxCollider>().setTrigger(true);
    trigger.add<TriggerLog>().out = &log;
    SceneObject& ball = make("Ball", {0, 0, 0});
    ball.add<SphereCollider>();
    // A kinematic body that stands still is enough for triggers to report; neither object needs to
    // move.
    ball.add<RigidBody>().isKinematic = true;
    ball.add<TriggerLog>().out = &log;

    frames(2);
    // The first step sends begin to both objects before either gets a stay. The trigger's object
    // comes first in each pair, and the second step has stays only.
    EXPECT_EQ(log, (std::vector<std::string>{"1 Trigger begin Ball", "1 Ball begin Trigger", "1 Trigger stay Ball",
                                             "1 Ball stay Trigger", "2 Trigger stay Ball", "2 Ball stay Trigger"}));
    log.clear();
    ball.setPosition({5, 0, 0});  // moved by code: the kinematic body follows in the next step
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"3 Trigger end Ball", "3 Ball end Trigger"}));
}

TEST_F(Physics, TriggerOnABodyChildReportsAgainstAStaticSolid) {
    std::vector<std::string> log;
    SceneObject& wall = make("Wall", {0, 0, 0});
    wall.add<BoxCollider>();
    wall.add<TriggerLog>().out = &log;
    SceneObject& car = make("Car", {-5, 0, 0});
    // The car has no collider of its own and its sensor is a trigger, so the wall does not stop
    // it. It covers 0.2 m a step.
    floatingBody(car).setVelocity({10, 0, 0});
    SceneObject& sensor = make("Sensor", {-4, 0, 0}, &car);  // 1 m ahead of the car, moves with it
    auto& volume = sensor.add<BoxCollider>();
    volume.setTrigger(true);
    volume.setSize({0.5f, 0.5f, 0.5f});
    sensor.add<TriggerLog>().out = &log;

    // The sensor's front reaches the wall's face (x = -0.5) when the car is at -1.75: after step 17.
    frames(17);
    // The sensor's front is 1.25 m ahead of the car. After step 16 the car is at -1.8 and the
    // front at -0.55, still short of the wall; after step 17 they are at -1.6 and -0.35, inside
    // it.
    EXPECT_EQ(stepsOf(log, "Sensor", "begin"), std::vector<int>{17});
    EXPECT_EQ(stepsOf(log, "Wall", "begin"), std::vector<int>{17});
    // A collider without a body on its own object belongs to the body of its parent.
    EXPECT_EQ(volume.attachedRigidBody(), car.get<RigidBody>());
}

TEST_F(Physics, AnExceptionInATriggerHookIsLoggedAndTheOthersStillRun) {
    CapturingLog capture;
    std::vector<std::string> log;
    SceneObject& trigger = make("Trigger", {0, 0, 0});
    trigger.add<BoxCollider>().setTrigger(true);
    // Added before the TriggerLog, so the throwing hook runs ahead of the recording one on the
    // same object.
    trigger.add<ThrowOnBegin>();
    trigger.add<TriggerLog>().out = &log;
    SceneObject& ball = make("Ball", {0, 0, 0});
    ball.add<SphereCollider>();
    floatingBody(ball);
    ball.add<TriggerLog>().out = &log;

    frames(1);
    // The message names the object, the component and the hook, and comes once for the single
    // begin.
    EXPECT_EQ(capture.count("Trigger ThrowOnBegin.onTriggerBegin: empty reference to AudioSource"), 1);
    EXPECT_EQ(stepsOf(log, "Trigger", "begin"), std::vector<int>{1});
    EXPECT_EQ(stepsOf(log, "Ball", "begin"), std::vector<int>{1});
}

// ---- forces -------------------------------------------------------------------------------------

struct ForceCase {
    const char* name;
    ForceMode mode;
    float expectedVelocityX;  // after one step of 0.02 s, for (10, 0, 0) on a mass of 2
};

class ForceModes : public Physics, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, OneStepChangesTheVelocityOfAMassOfTwo) {
    RigidBody& body = floatingBody(make("Body", {0, 0, 0}), 2);
    body.object().add<BoxCollider>();
    // The request is only kept here; the velocity changes when the next step runs.
    body.addForce({10, 0, 0}, GetParam().mode);
    frames(1);
    EXPECT_NEAR(body.velocity().x, GetParam().expectedVelocityX, 1e-5f);
    // If the request stayed in force, this second step would add to the velocity again.
    frames(1);  // consumed by the first step
    EXPECT_NEAR(body.velocity().x, GetParam().expectedVelocityX, 1e-5f);
}

TEST_P(ForceModes, RequestsOfTwoFramesAddUpUntilTheStep) {
    RigidBody& split = floatingBody(make("Split", {0, 0, 0}), 2);
    // Ten metres away from the other body, so that the two cannot influence each other.
    RigidBody& whole = floatingBody(make("Whole", {0, 0, 10}), 2);
    const ForceMode mode = GetParam().mode;
    // Frames of 8 ms: the first two run no step, the third runs one.
    split.addForce({4, 0, 0}, mode);
    frames(1, 0.008f);
    split.addForce({6, 0, 0}, mode);
    whole.addForce({10, 0, 0}, mode);
    frames(1, 0.008f);
    // Only 16 ms have passed, less than a step of 20 ms, so both requests are still waiting. The
    // third frame brings the sum to 24 ms and runs the step with 4 + 6 = 10.
    EXPECT_EQ(split.velocity(), Vec3(0));
    frames(1, 0.008f);
    EXPECT_NEAR(split.velocity().x, GetParam().expectedVelocityX, 1e-5f);
    EXPECT_FLOAT_EQ(split.velocity().x, whole.velocity().x);
}

// Force and Impulse are divided by the mass of 2, while Force and Acceleration are multiplied by
// the step of 0.02 s. The same request of 10 therefore gives 0.1, 0.2, 5 and 10 m/s.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.0f / 2 * kStep},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10.0f * kStep},
                                           ForceCase{"Impulse", ForceMode::Impulse, 10.0f / 2},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.0f}),
                         caseName);

TEST_F(Physics, GravitySwitchTakesEffectForTheNextStep) {
    SceneObject& o = make("Hero", {0, 100, 0});
    o.add<CapsuleCollider>();
    RigidBody& body = o.add<RigidBody>();
    frames(1);
    EXPECT_NEAR(body.velocity().y, -9.81f * kStep, 1e-5f);
    // The step changes the velocity first and moves the body with the new one, so the very first
    // step already falls by 9.81 * 0.02 * 0.02, about 0.0039 m.
    EXPECT_NEAR(o.position().y, 100 - 9.81f * kStep * kStep, 1e-4f);  // the object follows its body

    body.setUseGravity(false);
    frames(10);
    // Switching gravity off keeps the speed reached so far, about -0.196 m/s; it does not stop the
    // body.
    EXPECT_NEAR(body.velocity().y, -9.81f * kStep, 1e-5f);

    body.setUseGravity(true);
    world.setGravity({0, -20, 0});
    frames(1);
    // Only the last step used the new gravity: -0.196 from the first step and -20 * 0.02 = -0.4
    // from this one.
    EXPECT_NEAR(body.velocity().y, -9.81f * kStep - 20 * kStep, 1e-4f);
}

TEST_F(Physics, DynamicBodyMovedByCodeIsTeleportedAndKeepsItsVelocity) {
    SceneObject& o = make("Ball", {0, 0, 0});
    o.add<SphereCollider>();
    floatingBody(o).setVelocity({1, 0, 0});
    frames(1);
    EXPECT_NEAR(o.position().x, 0.02f, 1e-6f);
    // A jump by code sets the body's position but is not taken for motion: the next step adds the
    // usual 0.02 m to the new x instead of a speed worked out from the jump.
    o.setPosition({10, 3, 0});
    frames(1);
    EXPECT_NEAR(o.position().x, 10.02f, 1e-5f);
    EXPECT_NEAR(o.position().y, 3, 1e-6f);
}

TEST_F(Physics, KinematicBodyFollowsItsObjectAndPushesADynamicOne) {
    SceneObject& pusher = make("Pusher", {0, 0, 0});
    pusher.add<BoxCollider>();
    RigidBody& kinematic = pusher.add<RigidBody>();
    kinematic.isKinematic = true;
    // The boxes are 1 m wide, so a gap of 0.2 m lies between them and the pusher closes it in its
    // fourth frame.
    SceneObject& crate = make("Crate", {1.2f, 0, 0});
    crate.add<BoxCollider>();
    floatingBody(crate);

    for (int i = 1; i <= 40; ++i) {
        kinematic.movePosition({0.05f * i, 0, 0});
        frames(1);
        // Compared exactly: a kinematic body lands on the position it was given, without being
        // pushed back by the crate.
        ASSERT_EQ(pusher.position(), Vec3(0.05f * i, 0, 0)) << "frame " << i;
    }
    EXPECT_EQ(pusher.rotation(), identityRotation());
    // The velocity comes from the distance moved in a step: 0.05 m in 0.02 s is 2.5 m/s.
    EXPECT_NEAR(kinematic.velocity().x, 0.05f / kStep, 1e-3f);
    // The centres of two touching boxes are 1 m apart; 0.95 leaves room for the slight overlap a
    // push can cause.
    EXPECT_GT(crate.position().x, pusher.position().x + 0.95f);
    EXPECT_GT(crate.get<RigidBody>()->velocity().x, 2.0f);
}

struct LayerCase {
    const char* name;
    bool ignoreFromStart;
    bool ignoreAfterLanding;
    // Decides which of the two heights is checked at the end, resting on the ground or fallen well
    // below it.
    bool restsOnGround;
};

class GroundLayers : public Physics, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(GroundLayers, IgnoredLayersDoNotCollide) {
    // The box is 1 m high, so its top lies at y 0 and whatever rests on it stands at half its own
    // height.
    SceneObject& ground = make("Ground", {0, -0.5f, 0});
    ground.setLayer(16);
    ground.add<BoxCollider>().setSize({20, 1, 20});
    SceneObject& box = make("Box", {0, 2, 0});
    box.setLayer(8);
    box.add<BoxCollider>();
    box.add<RigidBody>();
    // The layers are named in the opposite order further down, so the cases also cover that the
    // order does not matter.
    if (GetParam().ignoreFromStart) world.ignoreLayerCollision(16, 8);

    // Sixty steps are 1.2 s; falling 1.5 m to rest at y 0.5 takes about 0.55 s, so the box has
    // landed by now.
    frames(60);
    if (GetParam().ignoreAfterLanding) world.ignoreLayerCollision(8, 16);
    // Forty steps more are 0.8 s, in which a box let go at 0.5 falls about 3 m, far past the limit
    // of -1.
    frames(40);
    if (GetParam().restsOnGround)
        EXPECT_NEAR(box.position().y, 0.5f, 0.05f);
    else
        EXPECT_LT(box.position().y, -1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroundLayers,
                         ::testing::Values(LayerCase{"NotIgnored", false, false, true},
                                           LayerCase{"IgnoredFromStart", true, false, false},
                                           LayerCase{"IgnoredWhileResting", false, true, false}),
                         caseName);

TEST_F(Physics, LayerMatrixIsSymmetricAndRejectsLayersOutOfRange) {
    CapturingLog capture;
    world.ignoreLayerCollision(16, 9);
    EXPECT_TRUE(world.layersIgnored(9, 16));
    // Ignoring 16 against 9 leaves layer 16 against itself as it was.
    EXPECT_FALSE(world.layersIgnored(16, 16));
    // The third argument set to false undoes the pair, here with the layers the other way round.
    world.ignoreLayerCollision(9, 16, false);
    EXPECT_FALSE(world.layersIgnored(16, 9));
    // Layer 31 is the last one. A call with 32 is reported and changes nothing, and asking about
    // it afterwards answers false.
    world.ignoreLayerCollision(16, 32);
    EXPECT_EQ(capture.count("cannot ignore layers 16 and 32: layers are 0..31"), 1);
    EXPECT_FALSE(world.layersIgnored(16, 32));
}

TEST_F(Physics, ChildCollidersWithoutTheirOwnBodyMoveAndCollideWithTheBody) {
    SceneObject& ground = make("Ground", {0, -0.5f, 0});
    ground.add<BoxCollider>().setSize({20, 1, 20});
    SceneObject& car = make("Car", {0, 3, 0});
    // The body has no collider on its own object and stands on the child's box alone; with its
    // rotation frozen it cannot tip over, so the wheel stays straight below it.
    car.add<RigidBody>().freezeRotation = true;
    SceneObject& wheel = make("Wheel", {0, 2, 0}, &car);  // 1 m below the car's origin
    wheel.add<BoxCollider>();

    frames(100);
    EXPECT_NEAR(car.position().y, 1.5f, 0.05f);  // the wheel's bottom rests on y = 0
    EXPECT_NEAR(wheel.position().y, 0.5f, 0.05f);
}

TEST_F(Physics, InvalidMassIsReportedAndReplaced) {
    CapturingLog capture;
    SceneObject& o = make("Ghost", {0, 0, 0});
    o.add<SphereCollider>();
    // The mass of 0 is accepted here and only looked at when the body takes part in a step.
    RigidBody& body = floatingBody(o, 0);
    body.addForce({1, 0, 0}, ForceMode::Impulse);
    frames(1);
    EXPECT_EQ(capture.count("Ghost RigidBody: mass 0 is not above 0; the body uses 0.001"), 1);
    // The impulse is divided by the replacement mass: 1 / 0.001 = 1000 m/s.
    EXPECT_NEAR(body.velocity().x, 1000, 0.5f);
}

TEST_F(Physics, SceneChangeDropsTheOldSceneAndTheNewOneSimulates) {
    SceneObject& old = make("Old", {0, 0, 0});
    old.add<BoxCollider>();
    old.add<RigidBody>();
    frames(1);
    engine.replaceScene("Next");
    SceneObject& fresh = make("Fresh", {0, 10, 0});
    fresh.add<SphereCollider>();
    RigidBody& body = fresh.add<RigidBody>();
    frames(1);
    EXPECT_NEAR(body.velocity().y, -9.81f * kStep, 1e-5f);
    // The ray starts at y 5, below the new sphere at about y 10, so only the old box at the origin
    // could have been hit.
    EXPECT_FALSE(world.raycast({0, 5, 0}, {0, -1, 0}, 100).has_value());  // the old box is gone
}

// A kept car (a body with a child box and a riding trigger) crosses a scene change while the old
// scene's wall, crate, zone and box of the interface go; the zone was inside the car's trigger,
// and the crate rested on the wall.
TEST_F(Physics, SceneChangeDropsTheOldSceneTogetherAndKeptObjectsGoOnAsBefore) {
    std::vector<std::string> log;
    SceneObject& car = make("Car", {0, 0, 0});
    // Marks the car to survive the scene change. Its children, the box and the handle, go along
    // with it.
    car.keepAcrossScenes();
    RigidBody& carBody = floatingBody(car);
    make("Body", {0, 0, 0}, &car).add<BoxCollider>();
    SceneObject& handle = make("Handle", {0, 0, 3}, &car);
    handle.add<BoxCollider>().setTrigger(true);
    handle.add<TriggerLog>().out = &log;
    make("Wall", {0, 0, 20}).add<BoxCollider>().setSize({4, 2, 1});
    SceneObject& crate = make("Crate", {0, 1.6f, 20});
    crate.add<BoxCollider>();
    // The wall's top is at y 1 and the crate's bottom at 1.1, so it drops onto the wall during the
    // frames below and is in contact when the scene goes.
    crate.add<RigidBody>().mass = 1;
    make("Zone", {0, 0, 3}).add<BoxCollider>().setTrigger(true);
    SceneObject& panel = make("Panel", {0, 0, 0});
    // Stands where the slider of the next scene will be, so a 2D box left behind would show up as
    // a contact there.
    panel.add<BoxCollider2D>();
    frames(60);
    ASSERT_EQ(stepsOf(log, "Handle", "begin"), std::vector<int>{1});

    engine.replaceScene("Next");
    log.clear();
    SceneObject& slider = make("Slider", {0, 0, 0});
    slider.add<BoxCollider2D>();
    auto& contacts = slider.add<ContactLog>();
    SceneObject& gate = make("Gate", {3, 0, 3});
    gate.add<BoxCollider>().setTrigger(true);
    // The handle moves with the car from x 0. In frame 62 it is at x 2 and its side at 2.5 meets
    // the side of the gate, which is at x 3 and 1 m wide. The sixty frames before the change are
    // still counted.
    carBody.setVelocity({50, 0, 0});  // a metre a step: the handle touches the gate after the second
    frames(3);
    EXPECT_EQ(stepsOf(log, "Handle", "end"), std::vector<int>{}) << "the zone went without an end";
    EXPECT_EQ(stepsOf(log, "Handle", "begin"), std::vector<int>{62}) << "the riding trigger rides on to the new gate";
    EXPECT_FALSE(world.raycast({0, 0.5f, 30}, {0, 0, -1}, 8).has_value()) << "wall and crate are gone";
    // The car has moved to x 3 by now, so a ray at that x meets its child box only if the collider
    // has followed the body.
    const auto hit = world.raycast({3, 0, -10}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->object().name(), "Body") << "the car's own box is still on its body";
    EXPECT_NEAR(car.position().x, 3.0f, 1e-3f) << "the kept body still moves";
    EXPECT_TRUE(contacts.others.empty()) << "the old panel's box is gone";
}

// ---- ray casts ----------------------------------------------------------------------------------

struct RayCase {
    const char* name;
    Vec3 origin, direction;
    float maxDistance;
    // One bit per layer: bit n lets the ray hit colliders on layer n.
    unsigned mask;
    bool hitTriggers;
    const char* expected;  // nullptr: no hit
    // Measured in metres along the direction whatever its length. Not looked at when no hit is
    // expected, and neither is the normal.
    float distance;
    Vec3 normal;
};

class Rays : public Physics, public ::testing::WithParamInterface<RayCase> {
protected:
    // Along +z from the origin: a trigger (front face 2.5), a box stretched to 2 m deep (face 4),
    // a box on layer 3 (face 9.5) and a body's sphere 1 m ahead of its object (face 13.5).
    void SetUp() override {
        SceneObject& trigger = make("Trigger", {0, 0, 3});
        trigger.add<BoxCollider>().setTrigger(true);
        SceneObject& near = make("Near", {0, 0, 5});
        // The scale applies to the collider as well: a depth of 1 m becomes 2 m, with faces at z 4
        // and z 6.
        near.setLocalScale({1, 1, 2});
        near.add<BoxCollider>();
        SceneObject& mid = make("Mid", {0, 0, 10});
        mid.setLayer(3);
        mid.add<BoxCollider>();
        SceneObject& far = make("Far", {0, 0, 15});
        // The offset puts the sphere's centre at z 14 while its object stays at z 15, so a ray
        // that went by the object's position would give the wrong distance.
        far.add<SphereCollider>().setCenter({0, 0, -1});
        floatingBody(far);
    }
};

TEST_P(Rays, HitTheNearestAllowedCollider) {
    const RayCase& rc = GetParam();
    auto hit = world.raycast(rc.origin, rc.direction, rc.maxDistance, rc.mask, rc.hitTriggers);
    if (rc.expected == nullptr) {
        // The message is built only if the check fails, which is when there is a hit to name.
        EXPECT_FALSE(hit.has_value()) << hit->object->name();
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), rc.expected);
    EXPECT_EQ(hit->collider, hit->object->get<Collider>());
    EXPECT_NEAR(hit->distance, rc.distance, 1e-3f);
    // The direction is normalised here because a case may pass one of another length: (0, 0, 7)
    // must still give the point 4 m away.
    const Vec3 expectedPoint = rc.origin + glm::normalize(rc.direction) * rc.distance;
    EXPECT_NEAR(glm::length(hit->point - expectedPoint), 0, 1e-3f);
    EXPECT_NEAR(glm::length(hit->normal - rc.normal), 0, 1e-3f);
}

// Every bit except that of layer 0, where the objects without a set layer are.
constexpr unsigned kAllButLayer0 = ~1u;
// A ray that starts inside a collider does not report that collider: from z 5 inside Near, the
// first hit is Mid at 9.5 - 5 = 4.5, and from z 14 inside the sphere, going back, it is Mid's far
// side at 14 - 10.5 = 3.5. A zero direction gives no hit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rays,
    ::testing::Values(
        RayCase{"Nearest", {0, 0, 0}, {0, 0, 1}, 100, ~0u, false, "Near", 4, {0, 0, -1}},
        RayCase{"UnnormalisedDirection", {0, 0, 0}, {0, 0, 7}, 100, ~0u, false, "Near", 4, {0, 0, -1}},
        RayCase{"WithTriggers", {0, 0, 0}, {0, 0, 1}, 100, ~0u, true, "Trigger", 2.5f, {0, 0, -1}},
        RayCase{"MaskSkipsLayer0", {0, 0, 0}, {0, 0, 1}, 100, kAllButLayer0, false, "Mid", 9.5f, {0, 0, -1}},
        RayCase{"StartsInsideNear", {0, 0, 5}, {0, 0, 1}, 100, ~0u, false, "Mid", 4.5f, {0, 0, -1}},
        RayCase{"StartsInsideBodySphere", {0, 0, 14}, {0, 0, -1}, 100, ~0u, false, "Mid", 3.5f, {0, 0, 1}},
        RayCase{"BodySphereFromTheSide", {3, 0, 14}, {-1, 0, 0}, 100, ~0u, false, "Far", 2.5f, {1, 0, 0}},
        RayCase{"TooShort", {0, 0, 0}, {0, 0, 1}, 3.9f, ~0u, false, nullptr, 0, {}},
        RayCase{"MaskWithoutColliders", {0, 0, 0}, {0, 0, 1}, 100, 1u << 5, false, nullptr, 0, {}},
        RayCase{"ZeroDirection", {0, 0, 0}, {0, 0, 0}, 100, ~0u, false, nullptr, 0, {}}),
    caseName);

TEST_F(Rays, RaycastAllIsSortedAndSeesObjectsMovedByCode) {
    auto names = [this](bool triggers) {
        std::vector<std::string> out;
        for (const RayHit& h : world.raycastAll({0, 0, 0}, {0, 0, 1}, 100, ~0u, triggers))
            out.push_back(h.object->name());
        return out;
    };
    EXPECT_EQ(names(false), (std::vector<std::string>{"Near", "Mid", "Far"}));
    EXPECT_EQ(names(true), (std::vector<std::string>{"Trigger", "Near", "Mid", "Far"}));

    engine.scene().find("Near")->setPosition({0, 0, 20});  // a static collider moved by code
    // No frame runs between the move and this ray, so the cast itself has to take the new position
    // in.
    auto hit = world.raycast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), "Mid");
}

TEST_F(Rays, SizeLayerAndTriggerChangesAreTakenInAtTheNextStep) {
    auto nearest = [this](unsigned mask) {
        auto hit = world.raycast({0, 0, 0}, {0, 0, 1}, 100, mask);
        return hit ? hit->object->name() + " " + std::to_string(hit->distance) : std::string("none");
    };
    SceneObject& near = *engine.scene().find("Near");
    auto* box = near.get<BoxCollider>();
    // The size is still multiplied by the object's scale: 2 * 2 = 4 m deep, which brings the front
    // face from 4 to 3.
    box->setSize({1, 1, 2});
    frames(1);
    EXPECT_EQ(nearest(~0u), "Near 3.000000");
    near.setLayer(4);
    frames(1);
    // Near has left layer 0, so a mask of layers 0 and 3 passes it by and finds Mid.
    EXPECT_EQ(nearest(1u << 0 | 1u << 3), "Mid 9.500000");
    EXPECT_EQ(nearest(1u << 4), "Near 3.000000");
    box->setTrigger(true);
    frames(1);
    // A ray leaves triggers out unless it asks for them, so turning the box into one uncovers Mid.
    EXPECT_EQ(nearest(~0u), "Mid 9.500000");
}

// The world looks again only at what changed: a field written as a scene file or a script writes
// it, the object's scale, a parent's scale and a reparenting each reach it by another way than a
// collider's setter, and each is taken in at the next step. A collider nobody touched stays put.
TEST_F(Rays, ChangesByEveryWayAreTakenInAtTheNextStepAndOnlyThose) {
    auto nearest = [this] {
        auto hit = world.raycast({0, 0, 0}, {0, 0, 1}, 100);
        return hit ? hit->object->name() + " " + std::to_string(hit->distance) : std::string("none");
    };
    SceneObject& near = *engine.scene().find("Near");  // 1 m box at z 5, scaled 2 along z
    BoxCollider& box = *near.get<BoxCollider>();
    frames(1);
    EXPECT_EQ(nearest(), "Near 4.000000");
    ComponentRegistry registry;
    registerEngineComponents(registry);
    test::FakeFieldReader reader(engine.scene());
    // Writes the size through the registered field, going past setSize(), and the step must notice
    // all the same: 3 * 2 = 6 m deep puts the front at 5 - 3 = 2.
    ASSERT_TRUE(registry.find("BoxCollider")->field("size")->read(box, Json::parse("[1, 1, 3]"), reader));
    frames(1);
    EXPECT_EQ(nearest(), "Near 2.000000");

    near.setLocalScale({1, 1, 1});
    frames(1);
    // With the scale back to 1 the box is 3 m deep, so its front is at 5 - 1.5 = 3.5.
    EXPECT_EQ(nearest(), "Near 3.500000");

    SceneObject& holder = make("Holder", {0, 0, 5});
    // Keeps the world transform, so the distance must not change.
    near.setParent(&holder);
    frames(1);
    EXPECT_EQ(nearest(), "Near 3.500000");
    // The holder stands exactly where the box does, so its scale deepens the box to 6 m without
    // shifting its centre.
    holder.setLocalScale({1, 1, 2});
    frames(1);
    EXPECT_EQ(nearest(), "Near 2.000000");

    SceneObject& squeezer = make("Squeezer", {0, 0, 5});
    squeezer.setLocalScale({1, 1, 0.5f});
    near.setParent(&squeezer, false);  // the local scale kept: half of 3 m deep
    near.setLocalPosition({0, 0, 0});
    frames(1);
    // Half of 3 m is a depth of 1.5 m, which puts the front at 5 - 0.75 = 4.25.
    EXPECT_EQ(nearest(), "Near 4.250000");

    // The far body's sphere changed by its setter while nothing else did.
    engine.scene().find("Far")->get<SphereCollider>()->setRadius(2);
    frames(1);
    const auto hit = world.raycast({3, 0, 14}, {-1, 0, 0}, 100);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), "Far");
    // From x 3 towards the sphere's centre at x 0, a radius of 2 leaves 1 m; the old radius of 0.5
    // would give 2.5.
    EXPECT_NEAR(hit->distance, 1, 1e-3f);
}

// ---- 2D contacts --------------------------------------------------------------------------------

struct BoxPlacement {
    Vec3 position;
    // In degrees, about the axis that points out of the plane.
    float angleZ = 0;
    Vec3 scale{1, 1, 1};
    Vec2 offset{0, 0};
    Vec2 size{2, 2};
};

struct OverlapCase {
    const char* name;
    BoxPlacement b;  // against a 2 x 2 box at the origin
    bool overlaps;
};

class Overlap2D : public Physics, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(Overlap2D, UsesTheBoxesInTheWorldPlane) {
    auto place = [this](const std::string& name, const BoxPlacement& p) -> BoxCollider2D& {
        SceneObject& o = make(name, p.position);
        o.setLocalEulerAngles({0, 0, p.angleZ});
        o.setLocalScale(p.scale);
        auto& box = o.add<BoxCollider2D>();
        // No frame runs in this test: overlap2D() works from the fields and the objects'
        // transforms as they are at the call.
        box.offset = p.offset;
        box.size = p.size;
        return box;
    };
    BoxCollider2D& a = place("A", {{0, 0, 0}});
    BoxCollider2D& b = place("B", GetParam().b);
    EXPECT_EQ(overlap2D(a, b), GetParam().overlaps);
    // Asked both ways round, since the answer must not depend on which box comes first.
    EXPECT_EQ(overlap2D(b, a), GetParam().overlaps);
}

// The box at the origin reaches 1 m each way. Edges that only touch at 1 + 1 = 2 do not overlap,
// and a box of no size does not overlap even in the middle. Turned by 45 degrees, a box reaches
// 1.41 m along x, so from 2.3 its corner comes in to 0.89. Scaled by 3 it reaches from 3.5 in to
// 0.5, and an offset of 2 moves the near edge from 0.5 out to 2.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, Overlap2D,
    ::testing::Values(OverlapCase{"Overlapping", {{1.5f, 0, 0}}, true},
                      OverlapCase{"EdgesTouching", {{2, 0, 0}}, false}, OverlapCase{"Apart", {{5, 1, 0}}, false},
                      OverlapCase{"DepthDoesNotCount", {{1.5f, 0, 40}}, true},
                      // A diamond whose bounding box overlaps the box but whose nearest corner misses it.
                      OverlapCase{"TurnedNearMiss", {{2.3f, 2.3f, 0}, 45}, false},
                      OverlapCase{"TurnedTouching", {{2.3f, 0, 0}, 45}, true},
                      OverlapCase{"ScaledReaches", {{3.5f, 0, 0}, 0, {3, 1, 1}}, true},
                      OverlapCase{"OffsetMovesAway", {{1.5f, 0, 0}, 0, {1, 1, 1}, {2, 0}}, false},
                      OverlapCase{"ZeroSize", {{0, 0, 0}, 0, {1, 1, 1}, {0, 0}, {0, 0}}, false}),
    caseName);

TEST_F(Physics, OverlappingBoxesReportContact2DStayEveryStep) {
    auto makeBox = [this](const std::string& name, Vec3 position) -> SceneObject& {
        SceneObject& o = make(name, position);
        // These objects have no rigid body; the 2D boxes alone are enough for contacts.
        o.add<BoxCollider2D>().size = {2, 2};
        o.add<ContactLog>();
        return o;
    };
    SceneObject& arrow = makeBox("Arrow", {0, 0, 0});
    SceneObject& green = makeBox("GreenStop", {1.5f, 0, 0});
    SceneObject& red = makeBox("RedStop", {6, 0, 0});

    frames(3);
    // One entry per step for as long as the boxes overlap, the first step included.
    EXPECT_EQ(arrow.get<ContactLog>()->others, (std::vector<std::string>{"GreenStop", "GreenStop", "GreenStop"}));
    EXPECT_EQ(green.get<ContactLog>()->others, (std::vector<std::string>{"Arrow", "Arrow", "Arrow"}));
    EXPECT_TRUE(red.get<ContactLog>()->others.empty());

    arrow.get<BoxCollider2D>()->setEnabled(false);  // the arrow's box is off while it sweeps
    arrow.setPosition({6, 0, 0});
    frames(2);
    // Still the three entries from before the move: a disabled box gives no contacts, though the
    // arrow now stands right on RedStop.
    EXPECT_EQ(arrow.get<ContactLog>()->others.size(), 3u);
    EXPECT_TRUE(red.get<ContactLog>()->others.empty());
    arrow.get<BoxCollider2D>()->setEnabled(true);
    frames(1);
    EXPECT_EQ(red.get<ContactLog>()->others, std::vector<std::string>{"Arrow"});
}

// ---- registration -------------------------------------------------------------------------------

TEST(PhysicsRegistry, RegistersEveryTypeWithItsFields) {
    ComponentRegistry registry;
    registerEngineComponents(registry);
    // The order counts as well as the names, since whole lists are compared; a field added to one
    // of these types needs its place here.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"RigidBody", {"mass", "useGravity", "isKinematic", "drag", "angularDrag", "freezeRotation"}},
        {"BoxCollider", {"isTrigger", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height"}},
        {"BoxCollider2D", {"offset", "size", "isTrigger"}},
    };
    for (const auto& [name, fields] : expected) {
        const ComponentType* type = registry.find(name);
        ASSERT_NE(type, nullptr) << name;
        std::vector<std::string> names;
        for (const auto& f : type->fields) names.push_back(f.name);
        EXPECT_EQ(names, fields) << name;
    }
    // Checks that the entry makes the concrete type. The new component lives only until the end of
    // this statement.
    EXPECT_NE(dynamic_cast<CapsuleCollider*>(registry.find("CapsuleCollider")->make().get()), nullptr);
}

}  // namespace

TEST_F(Rays, SeeWhatMovedSinceTheLastRayOrStepWhereverItSits) {
    // "<name> <distance to a centimetre>" of the nearest hit along +z.
    auto nearest = [this](Vec3 from) {
        auto hit = world.raycast(from, {0, 0, 1}, 100);
        if (!hit) return std::string("none");
        // Rounded to whole centimetres, so the text can be compared without small float errors
        // showing.
        return hit->object->name() + " " + std::to_string(static_cast<int>(std::lround(hit->distance * 100)));
    };
    SceneObject& base = make("Base", {20, 0, 0});
    SceneObject& post = make("Post", {20, 0, 6}, &base);  // a static collider under a parent
    post.add<BoxCollider>();
    EXPECT_EQ(nearest({20, 0, 0}), "Post 550");
    // The post's own local position is untouched, yet its front goes from 5.5 to 7.5. The ray has
    // to see this before a step has run.
    base.setPosition({20, 0, 2});  // only the parent moves
    EXPECT_EQ(nearest({20, 0, 0}), "Post 750");
    frames(1);
    EXPECT_EQ(nearest({20, 0, 0}), "Post 750");
    // The post's 6 m ahead now point along +x, which puts it at (26, 0, 2).
    base.setEulerAngles({0, 90, 0});  // turns the post off the ray
    EXPECT_EQ(nearest({20, 0, 0}), "none");

    SceneObject& far = *engine.scene().find("Far");
    far.setPosition({0, 0, 30});  // a body's object, moved by code in the same frame
    // The sphere's centre is 1 m before its object, at z 29, and its front at 28.5, which is 16.5
    // m from the ray's start.
    EXPECT_EQ(nearest({0, 0, 12}), "Far 1650");
    frames(1);
    far.setPosition({0, 0, 40});
    EXPECT_EQ(nearest({0, 0, 12}), "Far 2650");
}

TEST_F(Physics, RaysFindABodyWhereTheLastStepLeftItWithNoTriggerAround) {
    SceneObject& dart = make("Dart", {0, 0, 0});
    dart.add<BoxCollider>();
    floatingBody(dart).setVelocity({100, 0, 0});  // 2 m a step: far out of its bounds of before
    for (int step = 1; step <= 3; ++step) {
        frames(1);
        const float x = dart.position().x;
        // Cast straight down at the object's present x: from y 5 to the box's top at 0.5 is 4.5 m.
        // A body still looked up at its place of one step earlier, 2 m back, would be missed.
        auto hit = world.raycast({x, 5, 0}, {0, -1, 0}, 10);
        ASSERT_TRUE(hit.has_value()) << "step " << step << " at x " << x;
        EXPECT_EQ(hit->object, &dart);
        EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    }
}

// A crate at rest on a floor falls asleep: the step stops moving its object. Each case then wakes
// it a way of its own, and the crate moves again at once.
struct WakeCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // three objects handed in; a case leaves those it does not need unnamed.
    void (*wake)(SceneObject& crate, SceneObject& floor, SceneObject& pusher);
    // Compares the crate's position from just before the wake with that of 30 steps later.
    bool (*moved)(Vec3 before, Vec3 after);
};

class Sleepers : public Physics, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(Sleepers, ARestingBodySleepsUntilSomethingWakesIt) {
    SceneObject& floor = make("Floor", {0, -0.5f, 0});
    floor.add<BoxCollider>().setSize({20, 1, 20});
    // Placed exactly on the floor, whose top is at y 0, so it has no fall to settle from.
    SceneObject& crate = make("Crate", {0, 0.5f, 0});
    crate.add<BoxCollider>();
    crate.add<RigidBody>().mass = 10;
    SceneObject& pusher = make("Pusher", {-3, 0.5f, 0});
    pusher.add<BoxCollider>();
    pusher.add<RigidBody>().isKinematic = true;

    frames(240);  // two seconds of rest put it to sleep
    // The version changes when the object's transform is written. Equal values 30 frames apart
    // therefore show that the steps left the object alone, which an unchanged position would not
    // prove.
    const unsigned version = crate.transformVersion();
    frames(30);
    // Stops the test here if the crate is awake, because the wake below would then prove nothing.
    ASSERT_EQ(crate.transformVersion(), version) << "a sleeping body's object is left alone";

    const Vec3 before = crate.position();
    GetParam().wake(crate, floor, pusher);
    frames(30);
    EXPECT_TRUE(GetParam().moved(before, crate.position())) << "now at " << crate.position().x << ", "
                                                            << crate.position().y;
}

// Thirty steps are 0.6 s, in which a free fall covers about 1.8 m, so the limits of 0.1 to 0.2 m
// are passed clearly by a crate that wakes and not by one that merely settles.
INSTANTIATE_TEST_SUITE_P(
    Physics, Sleepers,
    ::testing::Values(
        WakeCase{"Pushed", [](SceneObject& c, SceneObject&, SceneObject&) {
                     // A velocity change does not depend on the mass, so the crate's 10 kg do not
                     // weaken the push.
                     c.get<RigidBody>()->addForce({2, 0, 0}, ForceMode::VelocityChange);
                 }, [](Vec3 b, Vec3 a) { return a.x > b.x + 0.2f; }},
        WakeCase{"GivenAVelocity", [](SceneObject& c, SceneObject&, SceneObject&) {
                     c.get<RigidBody>()->setVelocity({0, 0, 2});
                 }, [](Vec3 b, Vec3 a) { return a.z > b.z + 0.2f; }},
        WakeCase{"LiftedByCode", [](SceneObject& c, SceneObject&, SceneObject&) { c.setPosition({0, 3, 0}); },
                 [](Vec3, Vec3 a) { return a.y < 2.9f; }},
        WakeCase{"ItsFloorGoes", [](SceneObject&, SceneObject& f, SceneObject&) { f.get<BoxCollider>()->setEnabled(false); },
                 [](Vec3 b, Vec3 a) { return a.y < b.y - 0.2f; }},
        WakeCase{"ItsFloorIsMovedByCode", [](SceneObject&, SceneObject& f, SceneObject&) { f.setPosition({0, -2, 0}); },
                 [](Vec3 b, Vec3 a) { return a.y < b.y - 0.2f; }},
        WakeCase{"AKinematicBodyRunsIntoIt", [](SceneObject&, SceneObject&, SceneObject& p) {
                     // The pusher's front ends at x 0, half a metre past the crate's near side at
                     // -0.5, so the crate has to give way.
                     p.get<RigidBody>()->movePosition({-0.5f, 0.5f, 0});
                 }, [](Vec3 b, Vec3 a) { return a.x > b.x + 0.1f; }},
        WakeCase{"GravityChanges", [](SceneObject&, SceneObject&, SceneObject&) {
                     // The lambda has no fixture to ask, so it reaches the world through get().
                     PhysicsWorld::get().setGravity({0, 9.81f, 0});
                 }, [](Vec3 b, Vec3 a) { return a.y > b.y + 0.2f; }}),
    caseName);

TEST_F(Physics, ABodyAsleepInATriggerStaysInIt) {
    std::vector<std::string> log;
    make("Floor", {0, -0.5f, 0}).add<BoxCollider>().setSize({20, 1, 20});
    SceneObject& zone = make("Zone", {0, 1, 0});
    auto& volume = zone.add<BoxCollider>();
    // Spans y 0 to 2, so the crate standing on the floor is inside from the first step.
    volume.setSize({4, 2, 4});
    volume.setTrigger(true);
    zone.add<TriggerLog>().out = &log;
    SceneObject& crate = make("Crate", {0, 0.5f, 0});
    crate.add<BoxCollider>();
    crate.add<RigidBody>().mass = 10;

    frames(300);
    const unsigned version = crate.transformVersion();
    // Drops the begin and the stays from before the crate fell asleep, so only the ten steps below
    // are counted.
    log.clear();
    frames(10);
    // Makes sure the stays counted next come from a sleeping body, not from one still settling.
    ASSERT_EQ(crate.transformVersion(), version) << "the crate sleeps";
    EXPECT_EQ(stepsOf(log, "Zone", "stay").size(), 10u);
    EXPECT_TRUE(stepsOf(log, "Zone", "end").empty());
}
