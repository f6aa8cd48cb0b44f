#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/physics.h"
#include "engine/render/view_blockers.h"
#include "engine/runtime.h"
#include "engine/ui/graphics.h"
#include "kits/character/ai_controller.h"
#include "kits/character/health.h"
#include "kits/character/hero_animation.h"
#include "kits/character/hero_controller.h"
#include "kits/character/hero_hud.h"
#include "kits/character/item_manager.h"
#include "kits/character/motion.h"
#include "kits/character/rotator.h"
#include "kits/character/third_person_camera.h"
#include "kits/character/trigger_action.h"
#include "kits/kit_components.h"
#include "tests/support/fake_field_reader.h"

using namespace sky;

namespace {

constexpr float kFrame = Time::fixedStep;  // one physics step per test frame
// Has to agree with kFrame: with 50 steps to the second a step is 0.02 s. Counts such as 3 *
// kPerSecond and per-frame figures such as 450 / 50 = 9 degrees stop being right if only one of
// the two changes.
constexpr int kPerSecond = 50;

// Records the calls that character events make through scene bindings.
struct CallProbe : Component {
    // Holds one entry for each call in order of arrival. Tests compare the whole vector, so an
    // extra, missing or reordered call fails them.
    std::vector<std::string> calls;
    // Keeps the name of the object the event passes along, which tells a test whom the event was
    // about. The entry "-" below marks a call without an argument.
    void with(SceneObject& o) { calls.push_back(o.name()); }
    void plain() { calls.push_back("-"); }
    // These operation names are the strings that call() looks up and that scene JSON writes under
    // "op", so renaming one breaks both.
    static void describe(Schema<CallProbe>& s) { s.op("With", &CallProbe::with).op("Plain", &CallProbe::plain); }
};

// Takes the test suffix from the `name` field of the case, so each case struct used with it needs
// one. GoogleTest accepts only letters, digits and underscores there, and the names must be unique
// within a suite.
const auto caseName = [](const auto& param) { return std::string(param.param.name); };

// The tolerance holds for each axis on its own and not for the distance between the points. The
// checks are non-fatal, so a mismatch reports every axis that is off, and `what` tells apart
// several calls in one test.
void expectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// GoogleTest builds a new fixture for each test, so scene, probe and log start afresh. Members are
// constructed in the order written and destroyed in reverse: the log exists before the engine and
// outlives it, and `world` can be initialised only after `engine`.
class CharacterWorld : public testing::Test {
protected:
    CapturingLog log;
    Engine engine;
    PhysicsWorld& world = engine.addModule<PhysicsWorld>();
    CallProbe* probe = nullptr;

    CharacterWorld() {
        registerKitComponents(ComponentRegistry::global());
        registerEngineComponents(ComponentRegistry::global());
        // The global registry outlives a single test while this constructor runs for each one, so
        // the probe type is added only if it is not there yet. The kit registration above is
        // simply repeated, which the registry test at the end shows to leave the names unchanged.
        if (ComponentRegistry::global().find("CallProbe") == nullptr)
            ComponentRegistry::global().add<CallProbe>("CallProbe");
        probe = &make("Probe").add<CallProbe>();
    }

    SceneObject& make(const std::string& name, Vec3 at = Vec3(0), SceneObject* parent = nullptr) {
        SceneObject& o = engine.scene().create(name, parent);
        o.setPosition(at);
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.tick(kFrame);
    }
    void setAxis(const std::string& name, float value) {
        // Registering on each call lets a test set the same axis several times. The value then
        // holds from frame to frame until it is set again, which is why the orbit test puts "Mouse
        // X" back to 0 before it moves "Mouse Y".
        VirtualAxes::registerAxis(name);
        VirtualAxes::set(name, value);
    }
    // `op` must be one of the names registered in CallProbe::describe. The binding refers to the
    // fixture's own probe, so whatever event it is attached to ends up in probe->calls.
    Binding call(const char* op) {
        Binding b;
        b.target = Ref<Component>(*probe);
        b.operation = ComponentRegistry::global().find("CallProbe")->operation(op);
        return b;
    }

    // A floor whose top is at y = 0.
    SceneObject& floor() {
        // Centred at -0.5 with a height of 1, the box spans y = -1 to 0. It reaches 200 m each
        // way, far more than the fastest hero here covers: 10 m/s for 1.5 s is 15 m.
        SceneObject& f = make("Floor", Vec3(0, -0.5f, 0));
        f.add<BoxCollider>().setSize(Vec3(400, 1, 400));
        return f;
    }
    // An upright capsule of 2 m whose origin is at its feet.
    RigidBody& capsuleBody(SceneObject& o) {
        auto& body = o.add<RigidBody>();
        body.mass = 70;
        body.freezeRotation = true;
        auto& capsule = o.add<CapsuleCollider>();
        // Half of the 2 m height above the origin, so the lower end is at y = 0 and an object's
        // position can be read as the position of its feet. The landing and ground distance checks
        // depend on that.
        capsule.setCenter(Vec3(0, 1, 0));
        capsule.setRadius(0.4f);
        capsule.setHeight(2);
        return body;
    }

    // Bundles references to parts that live in the scene. Copying it copies no component, and it
    // is usable only while the hero object exists.
    struct Hero {
        SceneObject& object;
        RigidBody& body;
        Health& health;
        HeroController& controller;
    };
    Hero hero(Vec3 at = Vec3(0), float viewYaw = 0) {
        SceneObject& o = make("Hero", at);
        o.setTag("Player");
        RigidBody& body = capsuleBody(o);
        Health& health = o.add<Health>();
        HeroController& controller = o.add<HeroController>();
        SceneObject& view = make("View");
        // The tilt of 20 degrees is there on purpose: the walking cases expect full run speed in a
        // level direction, so only the yaw of the view may steer. Yaw 0 looks along +z and yaw 90
        // along +x.
        view.setEulerAngles(Vec3(20, viewYaw, 0));
        controller.cameraObject = Ref<SceneObject>(view);
        return {o, body, health, controller};
    }

    /// Adds a T and sets its fields from `fields` as a scene file does, then creates it.
    template <class T>
    T& load(SceneObject& o, const Json& fields) {
        return test::loadComponent<T>(engine.scene(), o, fields);
    }

    /// Planar metres per second over the next `n` frames.
    float planarSpeedOver(SceneObject& o, int n) {
        // Uses the straight line between start and end and drops the height, so it is right only
        // for a steady heading at a settled speed. Callers run a second beforehand. For example,
        // 1.5 m over 25 frames gives 1.5 / 0.5 = 3 m/s.
        const Vec3 before = o.position();
        frames(n);
        const Vec3 d = o.position() - before;
        return glm::length(Vec2(d.x, d.z)) / (n * kFrame);
    }
};

// ---- hero movement ------------------------------------------------------------------------------

struct WalkCase {
    const char* name;
    float viewYaw;
    // Axis values from -1 to 1 as the stick would give them, before any cut to full length.
    float horizontal, vertical;
    Vec3 direction;  // expected world direction of travel
};

class HeroWalks : public CharacterWorld, public testing::WithParamInterface<WalkCase> {};

TEST_P(HeroWalks, AlongTheViewOnTheGround) {
    const WalkCase& c = GetParam();
    floor();
    Hero h = hero(Vec3(0), c.viewYaw);
    setAxis("Horizontal", c.horizontal);
    setAxis("Vertical", c.vertical);
    frames(kPerSecond);  // up to speed and turned
    const Vec3 before = h.object.position();
    const float speed = planarSpeedOver(h.object, kPerSecond / 2);
    const Vec3 travel = h.object.position() - before;

    // Each case pushes the stick at least fully, so all expect run speed. The diagonal (1, 1) has
    // length 1.41 and has to be cut to 1, giving 0.7071 on each axis, or it would be faster than
    // the straight cases.
    EXPECT_NEAR(speed, h.controller.runSpeed, 0.15f);
    // The height is removed before normalising so that settling on the floor cannot tilt the
    // direction.
    expectNear(glm::normalize(Vec3(travel.x, 0, travel.z)), c.direction, 0.02f, "direction of travel");
    expectNear(h.object.forward(), c.direction, 0.02f, "facing");
    EXPECT_NEAR(h.object.position().y, 0, 0.06f) << "stays on the floor";
    EXPECT_TRUE(h.controller.isGrounded());
}

INSTANTIATE_TEST_SUITE_P(Cases, HeroWalks,
                         testing::Values(WalkCase{"ForwardOfAViewLookingNorth", 0, 0, 1, {0, 0, 1}},
                                         WalkCase{"ForwardOfAViewLookingEast", 90, 0, 1, {1, 0, 0}},
                                         WalkCase{"RightOfAViewLookingNorth", 0, 1, 0, {1, 0, 0}},
                                         WalkCase{"BackOfAViewLookingEast", 90, 0, -1, {-1, 0, 0}},
                                         WalkCase{"DiagonalIsCutToFullStick", 0, 1, 1, {0.7071f, 0, 0.7071f}}),
                         caseName);

TEST_F(CharacterWorld, HeroWithoutAxesStandsStill) {
    floor();
    Hero h = hero();
    frames(kPerSecond);
    EXPECT_NEAR(h.object.position().x, 0, 1e-3f);
    EXPECT_NEAR(h.object.position().z, 0, 1e-3f);
    // Compared exactly: no input has to read as zero and not as a small remainder.
    EXPECT_EQ(h.controller.inputMagnitude(), 0);
}

// Half stick gives the walk speed and full stick the run speed, with a linear blend between them:
// 0.75 is halfway, so 2 + 0.5 * (3 - 2) = 2.5. With the sprint flag set, full stick gives
// sprintSpeed in place of the run speed.
struct SpeedCase {
    const char* name;
    float vertical;
    bool sprinting;
    float sprintSpeed;
    float expected;  // with walk 2 and run 3
};

class HeroSpeeds : public CharacterWorld, public testing::WithParamInterface<SpeedCase> {};

TEST_P(HeroSpeeds, FollowTheStickAndTheSprintFlag) {
    const SpeedCase& c = GetParam();
    floor();
    Hero h = hero();
    h.controller.walkSpeed = 2;
    h.controller.runSpeed = 3;
    // Set in the cases without sprinting too, which shows that the value has no effect until the
    // flag is on: FullStickRuns still expects 3 with a sprint speed of 4.
    h.controller.sprintSpeed = c.sprintSpeed;
    h.controller.isSprinting = c.sprinting;
    setAxis("Vertical", c.vertical);
    frames(kPerSecond);
    // Checks the speed twice. The distance covered shows what the body really does and gets a
    // loose tolerance, while targetSpeed() is the computed goal and must match closely.
    EXPECT_NEAR(planarSpeedOver(h.object, kPerSecond / 2), c.expected, 0.15f);
    EXPECT_NEAR(h.controller.targetSpeed(), c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeroSpeeds,
                         testing::Values(SpeedCase{"HalfStickWalks", 0.5f, false, 4, 2},
                                         SpeedCase{"FullStickRuns", 1, false, 4, 3},
                                         SpeedCase{"ThreeQuartersBlends", 0.75f, false, 4, 2.5f},
                                         SpeedCase{"SprintIsFaster", 1, true, 4, 4},
                                         SpeedCase{"SprintSpeedOfFlight", 1, true, 10, 10}),
                         caseName);

TEST_F(CharacterWorld, HeroTurnsTowardsTheMovementAtItsTurningSpeed) {
    floor();
    Hero h = hero();
    h.controller.rotationSpeed = 450;  // 9 degrees a frame
    setAxis("Horizontal", 1);
    // The very first frame already turns a full step. Ten frames make 10 * 9 = 90 degrees, which
    // is exactly the way to +x.
    frames(1);
    EXPECT_NEAR(h.object.eulerAngles().y, 9, 0.01f);
    frames(9);
    EXPECT_NEAR(h.object.eulerAngles().y, 90, 0.01f);
    EXPECT_NEAR(h.object.eulerAngles().x, 0, 0.01f) << "upright";
    // Five more steps would bring the hero to 135 degrees if the turn did not stop at the
    // direction of travel.
    frames(5);
    EXPECT_NEAR(h.object.eulerAngles().y, 90, 0.01f) << "stays facing the way it goes";
}

TEST_F(CharacterWorld, SprintButtonsSwitchTheFlag) {
    Hero h = hero();
    // Goes through the registered operations with an empty argument, the way a bound button does,
    // so the names are tested along with the effect. No frame runs in between: the flag changes
    // within the call.
    const ComponentType* type = ComponentRegistry::global().find("HeroController");
    type->operation("StartSprint")->call(h.controller, {});
    EXPECT_TRUE(h.controller.isSprinting);
    type->operation("StopSprint")->call(h.controller, {});
    EXPECT_FALSE(h.controller.isSprinting);
}

// ---- ground check and flight --------------------------------------------------------------------

struct FallCase {
    const char* name;
    bool gravity;
    bool flying;
    bool skipGroundCheck;
    float minDrop, maxDrop;  // metres over 0.4 s from 5 m up
};

class HeroInTheAir : public CharacterWorld, public testing::WithParamInterface<FallCase> {};

TEST_P(HeroInTheAir, IsPulledDownUnlessTheGroundCheckIsOff) {
    const FallCase& c = GetParam();
    floor();
    // From 5 m up even the largest permitted drop of 1.8 m leaves the hero more than 3 m above the
    // floor, so no case can land within the 20 frames and spoil the measurement.
    Hero h = hero(Vec3(0, 5, 0));
    // Two separate pulls act here: the body's own gravity and the controller's extraGravity.
    // Flying or skipping the ground check removes only the second, so a flying hero with gravity
    // still falls by about 0.8 m.
    h.body.useGravity = c.gravity;
    h.controller.extraGravity = 10;
    h.controller.isFlying = c.flying;
    h.controller.skipGroundCheck = c.skipGroundCheck;
    frames(20);
    const float drop = 5 - h.object.position().y;
    EXPECT_GE(drop, c.minDrop);
    EXPECT_LE(drop, c.maxDrop);
}

// Free fall alone drops 0.78 m in 0.4 s; the pull of 10 m/s² adds about 0.8 m.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeroInTheAir,
    testing::Values(FallCase{"GravityAndPull", true, false, false, 1.4f, 1.8f},
                    FallCase{"PullAloneAfterAFlight", false, false, false, 0.7f, 1.0f},
                    FallCase{"FlyingWithoutGravityHovers", false, true, false, 0, 1e-3f},
                    FallCase{"SkippedCheckWithoutGravityHovers", false, false, true, 0, 1e-3f},
                    FallCase{"FlyingWithGravityFallsFreely", true, true, false, 0.7f, 0.9f}),
    caseName);

TEST_F(CharacterWorld, PulledDownHeroLandsAndStandsOnTheGround) {
    floor();
    Hero h = hero(Vec3(0, 3, 0));
    // With the body's gravity off only the controller's pull can bring the hero down. It must
    // still be in the air after half a second and be standing a second later.
    h.body.useGravity = false;
    frames(kPerSecond / 2);
    EXPECT_FALSE(h.controller.isGrounded());
    frames(kPerSecond);
    EXPECT_NEAR(h.object.position().y, 0, 0.06f);
    EXPECT_TRUE(h.controller.isGrounded());
    EXPECT_LT(h.controller.groundDistance(), h.controller.groundedDistance);
}

TEST_F(CharacterWorld, GroundCheckMeasuresFromTheFeetAndIgnoresTheHerosOwnParts) {
    floor();
    Hero h = hero(Vec3(0, 2.5f, 0));
    h.body.setKinematic(true);  // held in place; the motor leaves a carried hero alone
    // The boot is centred between the feet at 2.5 and the floor, where a downward check meets it
    // first. If the hero's own children counted, the distance would come out far below 2.5.
    SceneObject& foot = make("Boot", Vec3(0, 2.3f, 0), &h.object);
    foot.add<BoxCollider>().setSize(Vec3(0.3f, 0.3f, 0.3f));
    frames(2);
    EXPECT_NEAR(h.controller.groundDistance(), 2.5f, 0.01f);
    EXPECT_FALSE(h.controller.isGrounded());
    EXPECT_NEAR(h.object.position().y, 2.5f, 1e-4f) << "a kinematic hero is not pulled";
    // The distance is measured anew in each frame, also for a kinematic body, so a single frame
    // after the move is enough for both readings to change.
    h.object.setPosition(Vec3(0, 0.05f, 0));
    frames(1);
    EXPECT_NEAR(h.controller.groundDistance(), 0.05f, 0.01f);
    EXPECT_TRUE(h.controller.isGrounded());
}

TEST_F(CharacterWorld, HookBeforeTheGroundCheckRunsEveryFrameAndCanSkipIt) {
    floor();
    Hero h = hero(Vec3(0, 5, 0));
    h.body.useGravity = false;
    bool seated = true;
    int calls = 0;
    // The way a game keeps a seated hero out of the ground check and sets its sprint speed.
    h.controller.beforeGroundCheck = [&](HeroMotor& m) {
        ++calls;
        m.skipGroundCheck = seated && !m.isFlying;
        m.sprintSpeed = m.isFlying ? 10 : 4;
    };
    frames(10);
    EXPECT_EQ(calls, 10);
    EXPECT_NEAR(h.object.position().y, 5, 1e-3f);
    EXPECT_EQ(h.controller.sprintSpeed, 4);
    h.controller.isFlying = true;
    frames(1);
    EXPECT_EQ(h.controller.sprintSpeed, 10);
    // Order matters for the last check: with flight over and `seated` false, the hook itself
    // clears skipGroundCheck in the next frame and the fall begins without further help.
    h.controller.isFlying = false;
    seated = false;
    frames(10);
    EXPECT_LT(h.object.position().y, 4.9f) << "standing up again, the pull resumes";
}

// ---- health -------------------------------------------------------------------------------------

struct HealthCase {
    const char* name;
    int start;
    bool add;  // AddHealth, else ChangeHealth
    int value;
    int expected;
    int damageEvents;
    bool dead;
};

class HealthChanges : public CharacterWorld, public testing::WithParamInterface<HealthCase> {};

TEST_P(HealthChanges, SetOrAddWithinTheRange) {
    const HealthCase& c = GetParam();
    Health& h = make("Npc").add<Health>();
    h.maxHealth = 100;
    // Written straight into the field and before any listener is attached, so the starting value
    // raises no event and both counters begin at zero.
    h.currentHealth = c.start;
    h.onDamage.calls.push_back(call("With"));
    int died = 0;
    h.died.add([&](SceneObject&) { ++died; });
    if (c.add)
        h.AddHealth(c.value);
    else
        h.ChangeHealth(c.value);
    // No frame has run since the change: the limits, the events and the death all take effect
    // inside the call.
    EXPECT_EQ(h.currentHealth, c.expected);
    EXPECT_EQ(static_cast<int>(probe->calls.size()), c.damageEvents);
    EXPECT_EQ(h.isDead(), c.dead);
    EXPECT_EQ(died, c.dead ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HealthChanges,
    testing::Values(HealthCase{"ChangeSetsTheValue", 80, false, 50, 50, 1, false},
                    HealthCase{"ChangeUpIsNoDamage", 20, false, 60, 60, 0, false},
                    HealthCase{"ChangeToZeroKills", 80, false, 0, 0, 1, true},
                    HealthCase{"ChangeBelowZeroKillsAtZero", 80, false, -5, 0, 1, true},
                    HealthCase{"ChangeAboveMaximumIsCut", 80, false, 150, 100, 0, false},
                    HealthCase{"AddDamages", 100, true, -30, 70, 1, false},
                    HealthCase{"AddHeals", 20, true, 30, 50, 0, false},
                    HealthCase{"EnergyRewardFillsUp", 20, true, 300, 100, 0, false},
                    HealthCase{"AddHugeHealingDoesNotOverflow", 10, true, 2147483647, 100, 0, false}),
    caseName);

TEST_F(CharacterWorld, DeathIsReportedOnceWithTheCharacterAndADeadCharacterIgnoresChanges) {
    Health& h = make("Officer").add<Health>();
    // Two bindings on one event, one that takes the character and one that takes nothing. The
    // expected {"Officer", "-"} shows that both run, in list order.
    h.onDead.calls = {call("With"), call("Plain")};
    int died = 0;
    h.died.add([&](SceneObject& who) {
        ++died;
        EXPECT_EQ(who.name(), "Officer");
    });
    h.ChangeHealth(0);
    // Neither a second zero nor healing may do anything to a dead character. Only ResetHealth
    // brings it back, at the maximum, which is 100 here because the test leaves maxHealth alone.
    h.ChangeHealth(0);
    h.AddHealth(50);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Officer", "-"}));
    EXPECT_EQ(died, 1);
    EXPECT_EQ(h.currentHealth, 0);
    h.ResetHealth();
    EXPECT_FALSE(h.isDead());
    EXPECT_EQ(h.currentHealth, 100);
}

TEST_F(CharacterWorld, HealthWithAMaximumBelowZeroStaysAtZero) {
    Health& h = make("Npc").add<Health>();
    // A negative maximum leaves no room above zero, so the value 5 is cut to 0, and reaching 0
    // counts as death even though the call asked for a positive amount.
    h.maxHealth = -10;
    h.ChangeHealth(5);
    EXPECT_EQ(h.currentHealth, 0);
    EXPECT_TRUE(h.isDead());
    EXPECT_EQ(h.fraction(), 0);
}

// ---- death and respawn of the hero --------------------------------------------------------------

TEST_F(CharacterWorld, DeadHeroStopsAndRespawnsAtTheSpawnPointWithFullHealthAfterThreeSeconds) {
    floor();
    Hero h = hero(Vec3(0));
    // The spawn point faces +x while the view looks along +z. This lets the test tell the turn
    // taken from the spawn point (90 degrees) from the walk that follows the view afterwards.
    SceneObject& spawn = make("Spawn", Vec3(10, 0, 5));
    spawn.setEulerAngles(Vec3(0, 90, 0));
    h.controller.spawnPoint = Ref<SceneObject>(spawn);
    frames(1);
    h.health.ChangeHealth(0);
    setAxis("Vertical", 1);
    // The delay is checked to the frame: after 149 steps the hero is still dead, and step 150, at
    // 3 s, revives it. The stick is held throughout, so staying in place shows that input is
    // ignored.
    frames(3 * kPerSecond - 1);
    EXPECT_TRUE(h.controller.isDead());
    EXPECT_NEAR(glm::length(planar(h.object.position())), 0, 1e-3f) << "ignores the stick while dead";
    frames(1);
    EXPECT_FALSE(h.controller.isDead());
    EXPECT_EQ(h.health.currentHealth, h.health.maxHealth);
    expectNear(h.object.position(), Vec3(10, 0, 5), 0.05f);
    EXPECT_NEAR(h.object.eulerAngles().y, 90, 0.01f);
    frames(kPerSecond);
    EXPECT_GT(h.object.position().z, 6) << "walks again, along the view's forward";
}

TEST_F(CharacterWorld, HeroWithoutASpawnPointRespawnsWhereItDied) {
    floor();
    Hero h = hero(Vec3(2, 0, 3));
    frames(1);
    // Far more damage than the default health, so the hero dies whatever remainder it has.
    h.health.AddHealth(-1000);
    frames(3 * kPerSecond);
    EXPECT_FALSE(h.controller.isDead());
    expectNear(h.object.position(), Vec3(2, 0, 3), 0.05f);
    // One message for the whole wait and not one per frame, so the missing spawn point is reported
    // once per respawn.
    EXPECT_EQ(log.count("no spawn point set"), 1);
}

// ---- hero animation -----------------------------------------------------------------------------

const Json kHeroAnimator = Json::parse(R"({
    "parameters": [{"name": "InputHorizontal", "type": "float"}, {"name": "InputVertical", "type": "float"},
                   {"name": "InputMagnitude", "type": "float"}, {"name": "IsGrounded", "type": "bool"},
                   {"name": "IsSprinting", "type": "bool"}, {"name": "GroundDistance", "type": "float"},
                   {"name": "isFlying", "type": "bool"}, {"name": "isDead", "type": "bool"}],
    "states": [{"name": "Free Locomotion", "length": 1, "loop": true}]
})");

TEST_F(CharacterWorld, LocomotionWritesTheMotorIntoTheAnimator) {
    floor();
    Hero h = hero(Vec3(0), 90);
    // The animator sits on a child and is in place before HeroAnimation is added to the hero. No
    // animator field is set, so HeroAnimation has to find it below its own object.
    Animator& anim = load<Animator>(make("Body", Vec3(0), &h.object), kHeroAnimator);
    h.object.add<HeroAnimation>();
    setAxis("Vertical", 0.5f);
    frames(kPerSecond);
    // The input values are relative to the hero, not to the view or the world. Within a second it
    // has turned to +x, the way it walks, so the half stick shows up entirely as forward movement
    // and nothing sideways.
    EXPECT_NEAR(anim.getFloat("InputVertical"), 0.5f, 1e-3f) << "the hero faces where it goes";
    EXPECT_NEAR(anim.getFloat("InputHorizontal"), 0, 1e-3f);
    EXPECT_NEAR(anim.getFloat("InputMagnitude"), 0.5f, 1e-4f);
    EXPECT_TRUE(anim.getBool("IsGrounded"));
    EXPECT_FALSE(anim.getBool("isFlying"));
    EXPECT_NEAR(anim.getFloat("GroundDistance"), h.controller.groundDistance(), 1e-6f);

    // Without gravity only the controller's pull can move the hero from the 4 m it is put at, and
    // one step of that fits in the 0.05 tolerance below.
    h.body.useGravity = false;
    h.object.setPosition(Vec3(0, 4, 0));
    frames(1);
    EXPECT_NEAR(anim.getFloat("GroundDistance"), 4, 0.05f);
    EXPECT_FALSE(anim.getBool("IsGrounded"));
    h.controller.isFlying = true;
    h.controller.isSprinting = true;
    // Flying, sprinting and dying are set in the same frame on purpose: death must not keep the
    // other two flags from reaching the animator.
    h.health.ChangeHealth(0);
    frames(1);
    EXPECT_TRUE(anim.getBool("isFlying"));
    EXPECT_TRUE(anim.getBool("IsSprinting"));
    EXPECT_TRUE(anim.getBool("isDead"));
    EXPECT_EQ(log.errors(), 0);
}

// ---- third-person camera ------------------------------------------------------------------------

class CameraRig : public CharacterWorld {
protected:
    // These initialisers run after the base constructor, so make() already has an engine, and
    // `camera` depends on `cameraObject` being declared first.
    SceneObject& target = make("Target");
    SceneObject& cameraObject = make("Camera");
    ThirdPersonCamera& camera = cameraObject.add<ThirdPersonCamera>();

    CameraRig() {
        camera.target = Ref<SceneObject>(target);
        camera.distance = 4;
        camera.height = 1.5f;
        camera.startPitch = 0;
        // Zero makes the camera follow without lag, so tests can expect exact places. With a
        // distance of 4, a height of 1.5 and no pitch, a target at the origin facing +z puts the
        // camera at (0, 1.5, -4).
        camera.followSmooth = 0;
    }
};

TEST_F(CameraRig, StartsBehindTheTargetAndFollowsIt) {
    // The starting yaw comes from the target: facing +x, its back is towards -x, so the camera
    // begins at x = -4.
    target.setEulerAngles(Vec3(0, 90, 0));
    frames(1);
    expectNear(cameraObject.position(), Vec3(-4, 1.5f, 0), 1e-3f, "behind a target facing east");
    expectNear(cameraObject.forward(), Vec3(1, 0, 0), 1e-3f, "looking at the pivot");
    target.setPosition(Vec3(0, 0, 10));
    frames(1);
    expectNear(cameraObject.position(), Vec3(-4, 1.5f, 10), 1e-3f);
}

TEST_F(CameraRig, SmoothFollowApproachesTheTarget) {
    camera.followSmooth = 5;
    // Lets the camera take its starting place before the target jumps, so that the next frame
    // shows the smoothing alone.
    frames(1);
    target.setPosition(Vec3(10, 0, 0));
    frames(1);
    const float x = cameraObject.position().x;
    // Wide limits: one step must cover part of the 10 m but neither none nor all of it. The exact
    // curve is left open, and only the arrival within three seconds is fixed.
    EXPECT_GT(x, 0.5f);
    EXPECT_LT(x, 9.5f);
    frames(3 * kPerSecond);
    expectNear(cameraObject.position(), Vec3(10, 1.5f, -4), 1e-2f);
}

TEST_F(CameraRig, DisabledCameraStaysAndResumesWithANewDistance) {
    frames(1);
    camera.setEnabled(false);
    target.setPosition(Vec3(5, 0, 0));
    frames(5);
    expectNear(cameraObject.position(), Vec3(0, 1.5f, -4), 1e-4f, "left where it was");
    // Changed while the camera is off. The first frame after enabling must use the new distance
    // and the target's new place together: x = 5 and z = -6.
    camera.distance = 6;
    camera.setEnabled(true);
    frames(1);
    expectNear(cameraObject.position(), Vec3(5, 1.5f, -6), 1e-3f);
}

TEST_F(CameraRig, LookAxesOrbitWithinThePitchLimits) {
    camera.lookSpeed = 90;
    camera.maxPitch = 40;
    frames(1);
    setAxis("Mouse X", 1);
    // 90 degrees a second for one second takes the yaw from 0 to 90, which moves the camera from
    // behind on -z round to -x.
    frames(kPerSecond);
    EXPECT_NEAR(camera.yaw(), 90, 0.5f);
    expectNear(cameraObject.position(), Vec3(-4, 1.5f, 0), 0.05f);
    setAxis("Mouse X", 0);
    setAxis("Mouse Y", -1);  // down on the axis tilts the view down, the camera up
    frames(kPerSecond);
    // A full second at this speed would reach 90 degrees, so the pitch stops at maxPitch. The
    // tight tolerance shows that it rests on the limit itself.
    EXPECT_NEAR(camera.pitch(), 40, 1e-4f);
    EXPECT_GT(cameraObject.position().y, 1.5f);
}

TEST_F(CameraRig, SomethingSolidBehindPullsTheCameraInFront) {
    // One metre thick and centred at z = -2.5, the wall has its near face at z = -2. The camera
    // would stand at -4, so it is pulled to that face plus the padding.
    SceneObject& wall = make("Wall", Vec3(0, 1.5f, -2.5f));
    wall.add<BoxCollider>().setSize(Vec3(10, 10, 1));
    frames(2);
    EXPECT_NEAR(cameraObject.position().z, -2 + camera.clipPadding, 1e-3f);
}

// Walls behind, straight and at a slant, leaves behind, beside and round the pivot: the camera
// ends clear of each of them.
TEST_F(CameraRig, TheCameraStopsClearOfWallsAndLeavesItWouldEnter) {
    struct Spot {
        const char* what;
        Vec3 min, max;  // the box in the way, in its own frame about its centre
        bool leaves;    // a view blocker rather than a collider
        Vec3 expected;  // where the camera ends
        float yaw = 0;  // degrees the box (a wall only) is turned about its centre
    };
    // A wall turned 45 degrees whose face crosses the view line at z = -2: the camera stops 0.2 m
    // short of the crossing and moves off the face along its normal until it is 0.2 m off it.
    const Vec3 slantNormal{std::sqrt(0.5f), 0, std::sqrt(0.5f)};
    const Vec3 slantCentre = Vec3{0, 1.5f, -2} - slantNormal * 0.5f;
    const Vec3 offSlant = Vec3{0, 1.5f, -1.8f} + slantNormal * (0.2f - 0.2f * std::sqrt(0.5f));
    const Spot spots[] = {
        // Straight behind: stopped `clipPadding` in front of the face at z = -2.
        {"a wall behind", {-5, 0, -3}, {5, 10, -2}, false, {0, 1.5f, -2 + 0.2f}},
        {"a wall behind at a slant", slantCentre - Vec3{5, 5, 0.5f}, slantCentre + Vec3{5, 5, 0.5f}, false, offSlant, 45},
        {"leaves behind", {-5, 0, -3}, {5, 10, -2}, true, {0, 1.5f, -2 + 0.2f}},
        // Leaves 0.1 m beside the line: the camera keeps clear of them all round, touching their
        // edge sqrt(0.2^2 - 0.1^2) m before the corner.
        {"leaves beside the line", {0.1f, 0, -10}, {5, 10, -3}, true, {0, 1.5f, -3 + 0.1732f}},
        // The pivot inside a crown from 1.4 m up: out below it, from 1 m up the target.
        {"a crown round the pivot", {-3, 1.4f, -3}, {3, 4, 3}, true, {0, 1.0f, -4}},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.what);
        SceneObject& box = make("InTheWay", (s.min + s.max) * 0.5f);
        box.setEulerAngles(Vec3(0, s.yaw, 0));
        const Vec3 half = (s.max - s.min) * 0.5f;
        if (s.leaves) {
            box.add<ViewBlockers>().add(-half, half);
        } else {
            box.add<BoxCollider>().setSize(half * 2.0f);
        }
        frames(2);
        const Vec3 at = cameraObject.position();
        expectNear(at, s.expected, 0.05f);
        expectNear(cameraObject.forward(), Vec3(0, 0, 1), 1e-3f, "looking along the line");
        // Clear of it all round, in the box's own frame (the leaves' boxes are kept clear of
        // along the line, a few centimetres short of all round).
        const Vec3 local = box.inverseTransformPoint(at);
        EXPECT_GE(glm::distance(glm::clamp(local, -half, half), local), camera.clipPadding - (s.leaves ? 0.06f : 1e-3f));
        box.destroy();
        frames(1);
    }
}

// ---- AI characters ------------------------------------------------------------------------------

class AiWorld : public CharacterWorld {
protected:
    // At 100 m the player is far outside the detection range that ai() sets, so an officer notices
    // nothing until a test moves one of them or widens the range.
    SceneObject& player = make("Player", Vec3(0, 0, 100));
    Health& playerHealth = player.add<Health>();

    AiWorld() { player.setTag("Player"); }

    AIController& ai(Vec3 at = Vec3(0)) {
        SceneObject& o = make("Officer", at);
        o.add<Health>();
        AIController& c = o.add<AIController>();
        // Within 3 m a target is noticed in any direction, up to 15 m only inside the cone, which
        // is 60 degrees to either side. The losing distance of 20 lies beyond both, so a target at
        // the edge of sight is not found and lost by turns.
        c.minDetectDistance = 3;
        c.maxDetectDistance = 15;
        c.fieldOfView = 120;
        c.lostTargetDistance = 20;
        return c;
    }
};

TEST_F(AiWorld, WithoutWaypointsStandsWhereItIs) {
    AIController& c = ai(Vec3(1, 0, 2));
    frames(kPerSecond);
    EXPECT_EQ(c.state(), AIState::Stand);
    // The tolerance can be this small because the officer has no rigid body here: nothing but the
    // controller could move it.
    expectNear(c.object().position(), Vec3(1, 0, 2), 1e-6f);
}

TEST_F(AiWorld, PatrolsItsWaypointsInALoopWaitingAtEach) {
    AIController& c = ai();
    // The officer counts as arrived 0.5 m short, so it stops at x = 4.5 after 4.5 / 2 = 2.25 s. It
    // sets out for B from there and not from A itself.
    c.waypoints = {Ref<SceneObject>(make("A", Vec3(5, 0, 0))), Ref<SceneObject>(make("B", Vec3(5, 0, 5)))};
    c.patrolSpeed = 2;
    c.waypointReachDistance = 0.5f;
    c.waypointWaitTime = 1;
    frames(kPerSecond);
    EXPECT_EQ(c.state(), AIState::Patrol);
    expectNear(c.object().position(), Vec3(2, 0, 0), 0.05f, "2 m/s towards A");
    expectNear(c.object().forward(), Vec3(1, 0, 0), 1e-3f);
    frames(2 * kPerSecond);  // reached A at 2.25 s, waits until 3.25 s
    expectNear(c.object().position(), Vec3(4.5f, 0, 0), 0.05f, "waiting at A");
    frames(kPerSecond);  // at 4 s: 0.75 s on the way to B
    EXPECT_NEAR(c.object().position().z, 1.5f, 0.1f);
    frames(3 * kPerSecond);  // at B by 5.6 s, waits, heads back to A
    // It waited near z = 4.5 at B and would stop near z = 0.5 at A, so a value between the two
    // means it is under way.
    EXPECT_LT(c.object().position().z, 4.5f);
    EXPECT_GT(c.object().position().z, 0.5f);
    EXPECT_LT(c.object().forward().z, -0.9f) << "back to A";
}

TEST_F(AiWorld, DestroyedWaypointsArePassedOver) {
    AIController& c = ai();
    SceneObject& gone = make("Gone", Vec3(-5, 0, 0));
    c.waypoints = {Ref<SceneObject>(gone), Ref<SceneObject>(make("B", Vec3(0, 0, 5)))};
    gone.destroy();
    // A tick of zero length finishes the destruction without giving the patrol any time to walk.
    engine.tick(0);  // the destruction takes effect at the end of a frame
    frames(kPerSecond);
    EXPECT_GT(c.object().position().z, 0.5f);
    // The destroyed waypoint lay towards -x and the remaining one straight ahead on +z, so even
    // one step towards the lost one would show in x.
    EXPECT_NEAR(c.object().position().x, 0, 1e-4f);
    EXPECT_EQ(log.errors(), 0);
}

struct DetectCase {
    const char* name;
    Vec3 target;  // the AI stands at the origin facing +z
    bool wall;    // a wall across z = 1.5
    bool hidden;
    bool noticed;
};

class AiDetects : public AiWorld, public testing::WithParamInterface<DetectCase> {};

TEST_P(AiDetects, NearInAnyDirectionOrFarInSight) {
    const DetectCase& c = GetParam();
    AIController& officer = ai();
    officer.onDetectTarget.calls.push_back(call("With"));
    if (c.wall) make("Wall", Vec3(0, 1, 1.5f)).add<BoxCollider>().setSize(Vec3(20, 4, 0.5f));
    player.setPosition(c.target);
    if (c.hidden) player.hide();
    // Two frames, yet one recorded call at most: the event marks the moment of noticing and does
    // not repeat while the target stays in view.
    frames(2);
    EXPECT_EQ(officer.currentTarget() == &player, c.noticed);
    EXPECT_EQ(probe->calls, c.noticed ? std::vector<std::string>{"Player"} : std::vector<std::string>{});
    EXPECT_NE(officer.state(), AIState::Chase) << "not aggressive: no chase";
}

// The two cone cases lie within range and differ in angle: (5, 10) is about 27 degrees off the
// front and (10, 1) about 84, against a limit of 60. The wall blocks the long-range look but not
// the near rule, so the target 2.5 m away is noticed through it. A hidden target goes unnoticed
// even at 1 m.
INSTANTIATE_TEST_SUITE_P(Cases, AiDetects,
                         testing::Values(DetectCase{"BehindWithinTheMinimum", {0, 0, -2.9f}, false, false, true},
                                         DetectCase{"BehindBeyondTheMinimum", {0, 0, -3.1f}, false, false, false},
                                         DetectCase{"AheadWithinTheMaximum", {0, 0, 14.9f}, false, false, true},
                                         DetectCase{"AheadBeyondTheMaximum", {0, 0, 15.1f}, false, false, false},
                                         DetectCase{"InsideTheViewCone", {5, 0, 10}, false, false, true},
                                         DetectCase{"OutsideTheViewCone", {10, 0, 1}, false, false, false},
                                         DetectCase{"BehindAWall", {0, 0, 10}, true, false, false},
                                         DetectCase{"NearThroughAWall", {0, 0, 2.5f}, true, false, true},
                                         DetectCase{"Hidden", {0, 0, 1}, false, true, false}),
                         caseName);

TEST_F(AiWorld, KeepsANoticedTargetUntilItIsBeyondTheLoseDistance) {
    AIController& c = ai();
    c.onLoseTarget.calls.push_back(call("With"));
    player.setPosition(Vec3(0, 0, 10));
    frames(1);
    ASSERT_EQ(c.currentTarget(), &player);
    // Exactly at the losing distance the target is kept, since it has to be beyond it, as the step
    // to 20.1 shows. The peaceful officer never leaves the origin, which keeps these distances
    // exact.
    player.setPosition(Vec3(0, 0, -20));  // behind and beyond sight, but not lost
    frames(1);
    EXPECT_EQ(c.currentTarget(), &player);
    EXPECT_TRUE(probe->calls.empty());
    player.setPosition(Vec3(0, 0, -20.1f));
    frames(1);
    EXPECT_EQ(c.currentTarget(), nullptr);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Player"});
}

TEST_F(AiWorld, AggressiveAtFirstSightChasesAndAttacksAtItsRate) {
    AIController& c = ai();
    c.aggressiveAtFirstSight = true;
    c.chaseSpeed = 4;
    c.attackDistance = 1.5f;
    c.attackDamage = 10;
    c.attackInterval = 1;
    player.setPosition(Vec3(0, 0, 10));
    frames(1);
    EXPECT_EQ(c.state(), AIState::Chase);
    int n = 0;
    // The limit of five seconds ends the loop if the attack never comes. The check after it then
    // fails the test instead of letting it hang.
    while (c.state() != AIState::Attack && n < 5 * kPerSecond) {
        frames(1);
        ++n;
    }
    ASSERT_EQ(c.state(), AIState::Attack);
    EXPECT_NEAR(n * kFrame, 8.5f / 4, 0.05f) << "chased at 4 m/s up to 1.5 m";
    EXPECT_EQ(playerHealth.currentHealth, 90) << "the first hit at once";
    // The next hit is due a full interval after the first: 49 steps later nothing has changed, and
    // the 50th takes another 10.
    frames(kPerSecond - 1);
    EXPECT_EQ(playerHealth.currentHealth, 90);
    frames(1);
    EXPECT_EQ(playerHealth.currentHealth, 80);
    // The officer stands near z = 8.5, so the target is now about 3.5 m off, beyond the attack
    // distance but still within sight.
    player.setPosition(Vec3(0, 0, 12));
    frames(1);
    EXPECT_EQ(c.state(), AIState::Chase) << "follows when the target steps away";
}

TEST_F(AiWorld, AlertedFromAfarItComesForATargetBehindIt) {
    AIController& c = ai();
    player.setPosition(Vec3(0, 0, -150));
    frames(1);
    EXPECT_EQ(c.currentTarget(), nullptr);
    // What police dispatch writes into an officer it calls.
    c.minDetectDistance = 200;
    c.maxDetectDistance = 200;
    c.lostTargetDistance = 200;
    c.aggressiveAtFirstSight = true;
    frames(kPerSecond);
    EXPECT_EQ(c.state(), AIState::Chase);
    EXPECT_LT(c.object().position().z, -2);
}

TEST_F(AiWorld, PeacefulCharacterTurnsOnTheTargetOnceDamaged) {
    AIController& c = ai();
    player.setPosition(Vec3(0, 0, -10));  // behind: not noticed
    frames(5);
    EXPECT_EQ(c.currentTarget(), nullptr);
    EXPECT_FALSE(c.isAggressive());
    // Damage alone turns the officer: the player is 10 m behind, outside both detection rules, and
    // is hunted all the same.
    c.health().AddHealth(-5);
    frames(kPerSecond);
    EXPECT_TRUE(c.isAggressive());
    EXPECT_EQ(c.state(), AIState::Chase);
    EXPECT_LT(c.object().position().z, -1);
}

TEST_F(AiWorld, DiesAtZeroHealthStopsAndTellsTheAnimator) {
    floor();
    AIController& c = ai();
    capsuleBody(c.object());
    Animator& anim = load<Animator>(c.object(), Json::parse(R"({
        "parameters": [{"name": "InputMagnitude", "type": "float"}, {"name": "isDead", "type": "bool"},
                       {"name": "Attack", "type": "trigger"}],
        "states": [{"name": "Move", "length": 1, "loop": true}]})"));
    c.aggressiveAtFirstSight = true;
    c.chaseSpeed = 3;
    c.health().onDead.calls.push_back(call("With"));
    player.setPosition(Vec3(0, 0, 14));
    frames(kPerSecond);
    ASSERT_EQ(c.state(), AIState::Chase);
    // For an AI character this parameter carries the speed in metres per second, here chaseSpeed,
    // whereas the hero writes its stick magnitude from 0 to 1.
    EXPECT_NEAR(anim.getFloat("InputMagnitude"), 3, 1e-6f);
    c.health().ChangeHealth(0);  // what the laser does to an AI character it touches
    // The state changes inside the call to ChangeHealth, before any frame runs.
    EXPECT_EQ(c.state(), AIState::Dead);
    // Gives the body two steps to lose its chasing speed before the resting place is recorded.
    // Only the planar distance is compared, so settling on the floor does not count.
    frames(2);
    const Vec3 at = c.object().position();
    frames(kPerSecond);
    EXPECT_NEAR(glm::distance(planar(c.object().position()), planar(at)), 0, 1e-3f);
    EXPECT_TRUE(anim.getBool("isDead"));
    EXPECT_EQ(anim.getFloat("InputMagnitude"), 0);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Officer"});
    EXPECT_EQ(playerHealth.currentHealth, 100);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(AiWorld, StopsHuntingADeadTarget) {
    AIController& c = ai();
    c.aggressiveAtFirstSight = true;
    player.setPosition(Vec3(0, 0, 1));
    frames(1);
    ASSERT_EQ(c.state(), AIState::Attack);
    playerHealth.ChangeHealth(0);
    // The death is noticed in the next frame. With no target and no waypoints left, the officer
    // falls back to standing.
    frames(1);
    EXPECT_EQ(c.currentTarget(), nullptr);
    EXPECT_EQ(c.state(), AIState::Stand);
}

TEST_F(AiWorld, SceneFieldsSetTheDetectionAndPatrol) {
    SceneObject& o = make("Civilian");
    o.add<Health>();
    // "@Player" refers to a scene object by name and "@Probe:CallProbe" to a component on one, so
    // both objects must already exist. The player at 100 m is within the 200 set here, and the
    // first frame therefore fires the loaded event.
    AIController& c = load<AIController>(o, Json::parse(R"({
        "minDetectDistance": 200, "maxDetectDistance": 200, "lostTargetDistance": 200,
        "aggressiveAtFirstSight": true, "patrolSpeed": 0.55, "waypoints": ["@Player"],
        "onDetectTarget": [{"target": "@Probe:CallProbe", "op": "Plain"}]})"));
    EXPECT_EQ(c.lostTargetDistance, 200);
    EXPECT_TRUE(c.aggressiveAtFirstSight);
    EXPECT_FLOAT_EQ(c.patrolSpeed, 0.55f);
    ASSERT_EQ(c.waypoints.size(), 1u);
    frames(1);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"-"});
}

// ---- items --------------------------------------------------------------------------------------

TEST_F(CharacterWorld, ItemManagerAddsAtOnceStacksAndRemoves) {
    ItemManager& items = make("Hero").add<ItemManager>();
    items.addItem({7, "Golden Can", 1});
    items.addItem({3, "Key", 2});
    // Items stack by id: the amount goes from 1 to 5, the first name stays and "renamed" is
    // dropped. The list keeps the order in which ids first arrived.
    items.addItem({7, "renamed", 4});
    EXPECT_EQ(items.items, (std::vector<InventoryItem>{{7, "Golden Can", 5}, {3, "Key", 2}}));
    // Removing is all or nothing: asking for 3 of 2 takes none, which is why removing 2 still
    // works afterwards. Unknown ids and an amount of 0 are refused, and a record that reaches 0
    // leaves the list.
    EXPECT_FALSE(items.removeItem(3, 3));
    EXPECT_FALSE(items.removeItem(9, 1));
    EXPECT_FALSE(items.removeItem(3, 0));
    EXPECT_TRUE(items.removeItem(3, 2));
    EXPECT_EQ(items.amountOf(3), 0);
    EXPECT_EQ(items.amountOf(7), 5);
    EXPECT_EQ(items.items.size(), 1u);
    items.addItem({8, "Nothing", 0});
    EXPECT_EQ(items.amountOf(8), 0);
    EXPECT_EQ(log.count("Hero: cannot add 0 of item 8 \"Nothing\""), 1);
    // 5 more than the largest int would overflow, so the amount stays at that largest value.
    items.addItem({7, "Golden Can", 2147483647});
    EXPECT_EQ(items.amountOf(7), 2147483647) << "saturates";
}

TEST_F(CharacterWorld, ItemRecordsReadFromSceneFiles) {
    struct Case {
        const char* json;
        bool ok;
        InventoryItem expected;
    };
    // The amount may be left out and is then 1, but an explicit 0 is an error. The id is required
    // and must be a number, not text, and the record must be an object.
    const std::vector<Case> cases = {
        {R"({"id": 4, "name": "Medal", "amount": 2})", true, {4, "Medal", 2}},
        {R"({"id": 4, "name": "Medal"})", true, {4, "Medal", 1}},
        {R"({"id": 4, "name": "Medal", "amount": 0})", false, {}},
        {R"({"id": "4", "name": "Medal"})", false, {}},
        {R"({"name": "Medal"})", false, {}},
        {R"([4, "Medal"])", false, {}},
    };
    for (const Case& c : cases) {
        // A new reader for each case keeps the failures of one from showing up in the next. A
        // failed read has to return false and record a failure, and the item is compared only
        // after a success.
        test::FakeFieldReader reader(engine.scene());
        InventoryItem item;
        EXPECT_EQ(test::readField(reader, Json::parse(c.json), item), c.ok) << c.json;
        EXPECT_EQ(reader.failures.empty(), c.ok) << c.json;
        if (c.ok) {
            EXPECT_EQ(item, c.expected) << c.json;
        }
    }
}

// ---- trigger actions ----------------------------------------------------------------------------

class TriggerWorld : public CharacterWorld {
protected:
    SceneObject& button = make("ActionButton");
    SceneObject& place = make("Lever", Vec3(0, 0, 20));
    TriggerAction& action = place.add<TriggerAction>();
    std::vector<std::string> events;

    TriggerWorld() {
        // Hidden from the start, so a button that shows later can only have been shown by the
        // action.
        button.hide();
        auto& volume = place.add<BoxCollider>();
        volume.setTrigger(true);
        // Reaches from z = 18 to 22 around the lever, so a visitor at the origin is well outside
        // and one at z = 20 is in the middle.
        volume.setSize(Vec3(4, 4, 4));
        action.actionButton = Ref<SceneObject>(button);
    }
    // A body that floats where it is put.
    SceneObject& visitor(const std::string& tag) {
        SceneObject& o = make("Visitor");
        o.setTag(tag);
        RigidBody& body = capsuleBody(o);
        // These tests have no floor, so with gravity on the visitor would fall out of the volume.
        body.useGravity = false;
        return o;
    }
};

TEST_F(TriggerWorld, PlayerInsideShowsTheButtonAndLeavingHidesIt) {
    action.onPlayerStay.calls.push_back(call("With"));
    action.onPlayerExit.calls.push_back(call("Plain"));
    SceneObject& hero = visitor("Player");
    frames(1);
    EXPECT_FALSE(button.shownSelf());
    hero.setPosition(Vec3(0, 0, 20));
    frames(3);
    EXPECT_TRUE(button.shownSelf());
    // Three steps inside give three calls, and leaving adds a single exit call, which makes the
    // total of 4 below.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Visitor", "Visitor", "Visitor"})) << "a stay every step";
    hero.setPosition(Vec3(0, 0, 0));
    frames(1);
    EXPECT_FALSE(button.shownSelf());
    EXPECT_EQ(probe->calls.back(), "-");
    EXPECT_EQ(probe->calls.size(), 4u);
}

TEST_F(TriggerWorld, OthersDoNotCount) {
    SceneObject& other = visitor("Untagged");
    other.setPosition(Vec3(0, 0, 20));
    frames(3);
    EXPECT_FALSE(button.shownSelf());
    // Asked for directly with only an untagged visitor inside, the action must not be carried out,
    // so it remains unspent.
    action.PerformAction();
    frames(2);
    EXPECT_FALSE(action.spent());
}

TEST_F(TriggerWorld, ActionAfterItsDelayCallsHidesAndDestroysAfterItsOwn) {
    action.actionDelay = 0.5f;
    action.destroyAfterAction = true;
    action.destroyDelay = 1;
    action.onAction.calls.push_back(call("With"));
    SceneObject& hero = visitor("Player");
    HeroController& controller = hero.add<HeroController>();
    controller.skipGroundCheck = true;  // floats where it is put
    controller.PerformAction();  // outside: nothing offered
    hero.setPosition(Vec3(0, 0, 20));
    frames(1);
    controller.PerformAction();
    // The second request must neither start another run nor restart the delay: 24 further steps
    // bring nothing, and the 25th, at 0.5 s, makes the one call.
    controller.PerformAction();  // under way: ignored
    frames(kPerSecond / 2 - 1);
    EXPECT_TRUE(probe->calls.empty());
    EXPECT_TRUE(button.shownSelf());
    frames(1);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Visitor"});
    EXPECT_FALSE(button.shownSelf());
    EXPECT_TRUE(action.spent());
    frames(5);
    EXPECT_FALSE(button.shownSelf()) << "spent: stays quiet";
    // Shown again by hand so that the destruction can be seen to hide it: the button was already
    // hidden when the action took place.
    button.show();
    // `place` and `action` are plain references and must not be used once the lever is destroyed.
    // This reference can still be asked whether its object exists.
    const Ref<SceneObject> lever(place);
    // With the 5 frames above this makes 51 since the action, one more than the 50 of the
    // one-second delay.
    frames(kPerSecond - 4);
    EXPECT_FALSE(button.shownSelf());
    EXPECT_EQ(log.count("object Destroy"), 1);
    EXPECT_FALSE(lever.valid());
    EXPECT_EQ(probe->calls.size(), 1u);
}

// ---- HUD and rotator ----------------------------------------------------------------------------

TEST_F(CharacterWorld, HudHealthBarFillsWithTheShareOfHealth) {
    SceneObject& heroObject = make("Hero");
    Health& health = heroObject.add<Health>();
    Image& bar = make("Bar").add<Image>();
    HeroHud& hud = make("HUD").add<HeroHud>();
    hud.health = Ref<Health>(health);
    hud.healthBar = Ref<Image>(bar);
    // Zero has to come last: it kills the character, and a dead one ignores further changes.
    for (auto [value, fill] : std::vector<std::pair<int, float>>{{100, 1}, {25, 0.25f}, {0, 0}}) {
        health.ChangeHealth(value);
        frames(1);
        EXPECT_FLOAT_EQ(bar.fillAmount, fill) << value;
    }
}

TEST_F(CharacterWorld, RotatorSpinsAboutItsOwnAxesWhileRotating) {
    struct Case {
        const char* name;
        Vec3 speed;
        bool rotating;
        Quat expected;  // after 0.5 s from a parent turned 90 degrees
    };
    const std::vector<Case> cases = {
        {"Yaw", {0, 90, 0}, true, angleAxis(45, axis::up)},
        {"Wheel", {180, 0, 0}, true, angleAxis(90, axis::right)},
        {"Stopped", {180, 0, 0}, false, identityRotation()},
    };
    // The parent is turned so that spinning about world axes would give another result for the
    // wheel. The check reads the local rotation, which leaves the car's own 90 degrees out: 180
    // degrees a second for 0.5 s is 90 about the wheel's right axis.
    SceneObject& car = make("Car");
    car.setEulerAngles(Vec3(0, 90, 0));
    for (const Case& c : cases) {
        SceneObject& wheel = make(c.name, Vec3(0), &car);
        Rotator& r = wheel.add<Rotator>();
        r.rotationSpeed = c.speed;
        r.isRotating = c.rotating;
        frames(kPerSecond / 2);
        EXPECT_LT(angleBetween(wheel.localRotation(), c.expected), 0.05f) << c.name;
        // Removes the wheel before the next case, so that only one rotator is meant to be turning
        // at a time.
        wheel.destroy();
    }
}

// ---- registration -------------------------------------------------------------------------------

TEST(CharacterRegistry, RegistersEveryTypeOnceWithTheFieldsGamesWrite) {
    // A registry of its own instead of the global one, so the names are those of the kit alone and
    // no engine is needed. Registering a second time must leave the list of names as it was.
    ComponentRegistry registry;
    registerKitComponents(registry);
    const std::vector<std::string> once = registry.names();
    registerKitComponents(registry);
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"HeroController", {"walkSpeed", "sprintSpeed", "isFlying", "skipGroundCheck", "spawnPoint"}},
        {"HeroAnimation", {"animator"}},
        {"ThirdPersonCamera", {"target", "distance"}},
        {"LookDragArea", {"horizontalAxisName", "verticalAxisName", "sensitivity"}},
        {"Health", {"maxHealth", "currentHealth", "onDead", "onDamage"}},
        {"HeroHud", {"health", "healthBar"}},
        {"AIController",
         {"minDetectDistance", "maxDetectDistance", "lostTargetDistance", "aggressiveAtFirstSight", "patrolSpeed"}},
        {"ItemManager", {"items"}},
        {"TriggerAction", {"actionButton", "onAction"}},
        {"Rotator", {"rotationSpeed", "isRotating"}},
    };
    EXPECT_EQ(registry.names(), once);
    for (const auto& [type, fields] : expected) {
        const ComponentType* t = registry.find(type);
        // Fatal, unlike the field checks, because the next line goes through the pointer. The
        // table holds only a selection of fields, the ones that scene files rely on by name.
        ASSERT_NE(t, nullptr) << type;
        for (const auto& f : fields) EXPECT_NE(t->field(f), nullptr) << type << "." << f;
    }
    // The argument kind is part of what is promised: a binding that passes a health value has to
    // find an operation that takes an int.
    EXPECT_EQ(registry.find("Health")->operation("ChangeHealth")->arg, ArgKind::Int);
    EXPECT_EQ(registry.find("Health")->operation("AddHealth")->arg, ArgKind::Int);
    EXPECT_NE(registry.find("HeroController")->operation("PerformAction"), nullptr);
}

}  // namespace
