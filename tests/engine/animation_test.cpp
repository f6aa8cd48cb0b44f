/*
 * Runs Animator and AnimationPlayer inside a real Engine and checks what they do frame by frame. A
 * test builds scene objects, hands a component its fields as JSON through load(), then ticks the
 * engine with chosen frame lengths and compares states, times, transforms, event calls and log
 * lines with values worked out by hand. The fixture owns the engine, its scene and the captured
 * log, so messages can be counted as well as results. EventProbe stands at the receiving end of
 * clip events and notes the calls in order. The component registry and the time scale are global
 * and outlive a single test, which the fixture's constructor and destructor allow for.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/animation.h"
#include "engine/animation/animation_player.h"
#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "tests/support/fake_field_reader.h"

using namespace sky;

namespace {

// What animation events called, in order.
struct EventProbe : Component {
    std::vector<std::string> calls;
    // Has to be set before an event reaches StopPlayer, which dereferences it unchecked; the other
    // operations do not use it.
    AnimationPlayer* player = nullptr;

    void ping() { calls.push_back("ping"); }
    void takeInt(int v) { calls.push_back("int " + std::to_string(v)); }
    // std::to_string prints six decimals, so 0.5 becomes "0.500000" and the first four characters
    // leave "0.50".
    void takeFloat(float v) { calls.push_back("float " + std::to_string(v).substr(0, 4)); }
    void takeText(const std::string& v) { calls.push_back("text " + v); }
    void stopPlayer() {
        // Recorded before the stop, so the entry marks when the event ran, whatever stopping then
        // does to the remaining events.
        calls.push_back("stop");
        player->stop();
    }
    // Leaves nothing in `calls`; a test sees that it ran from the error logged with this message.
    void fail() { throw MissingReference("empty reference to Text"); }

    static void describe(Schema<EventProbe>& s) {
        // The quoted names are what the "op" of an event's call refers to in the JSON below, so
        // renaming one breaks those clips.
        s.op("Ping", &EventProbe::ping)
            .op("TakeInt", &EventProbe::takeInt)
            .op("TakeFloat", &EventProbe::takeFloat)
            .op("TakeText", &EventProbe::takeText)
            .op("StopPlayer", &EventProbe::stopPlayer)
            .op("Fail", &EventProbe::fail);
    }
};

// Gives each test a fresh engine and log. Components loaded here live in `scene`, and only ticking
// `engine` moves them on.
struct AnimationFixture : ::testing::Test {
    Engine engine;
    // Bound to the engine's own scene, so `engine` has to be declared, and thereby constructed,
    // before it.
    Scene& scene = engine.scene();
    CapturingLog log;

    AnimationFixture() {
        registerAnimationComponents(ComponentRegistry::global());
        // The registry is global and this constructor runs for each test, so EventProbe is added
        // only when an earlier test in the same process has not done so.
        if (ComponentRegistry::global().find("EventProbe") == nullptr)
            ComponentRegistry::global().add<EventProbe>("EventProbe");
    }
    // The time scale is static state. Resetting it here keeps a slowed clock from leaking into the
    // next test, even when a failed ASSERT leaves the test early.
    ~AnimationFixture() override { Time::setScale(1); }

    /// Adds a T to `o` and sets its fields from `fields` the way a scene file does, then creates it.
    /// Failures of the reader land in `failures`.
    template <class T>
    T& load(SceneObject& o, const Json& fields, std::vector<std::string>* failures = nullptr) {
        // Has to come before add(): the component is then not created until activate(), by which
        // time its fields are filled in.
        scene.beginLoading();
        T& c = o.add<T>();
        // The reader is given the owning object as well as the scene, so references can be written
        // relative to that object, as "@./Armature/RightArm" is further down.
        test::FakeFieldReader reader(scene, &o);
        for (auto& [name, value] : fields.items()) {
            const FieldInfo* f = c.type()->field(name);
            // A misspelt field fails the test without ending it, and the remaining fields are
            // still read.
            if (f == nullptr) {
                ADD_FAILURE() << "no field " << name;
                continue;
            }
            f->read(c, value, reader);
        }
        // Without a list to receive them, reader failures fail the test. The message calls front()
        // only when the expectation has failed, so the list is not empty then.
        if (failures != nullptr)
            *failures = reader.failures;
        else
            EXPECT_TRUE(reader.failures.empty()) << reader.failures.front();
        scene.activate();
        return c;
    }

    // Ticks `n` separate frames of `dt` seconds. This is not the same as one long tick, since
    // transitions and events are worked out frame by frame.
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) engine.tick(dt);
    }
};

// ---- Animator ----

const Json kLocomotion = Json::parse(R"({
    "parameters": [{"name": "Speed", "type": "float"}, {"name": "isFlying", "type": "bool"},
                   {"name": "Jump", "type": "trigger"}, {"name": "CarStatus", "type": "int", "default": 0}],
    "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Run", "length": 0.8, "loop": true},
               {"name": "Fly", "length": 2, "loop": true}, {"name": "Jump", "length": 0.5},
               {"name": "Drive Car", "length": 2}],
    "transitions": [
        {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "greater", "value": 0.5}]},
        {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Speed", "mode": "less", "value": 0.1}]},
        {"from": "any", "to": "Fly", "conditions": [{"parameter": "isFlying", "mode": "true"}]},
        {"from": "Fly", "to": "Idle", "conditions": [{"parameter": "isFlying", "mode": "false"}]},
        {"from": "Idle", "to": "Jump", "conditions": [{"parameter": "Jump", "mode": "true"}]},
        {"from": "Jump", "to": "Idle", "exitTime": 1},
        {"from": "any", "to": "Drive Car", "conditions": [{"parameter": "CarStatus", "mode": "equals", "value": 1}]}
    ],
    "defaultState": "Idle"
})");

}  // namespace

TEST_F(AnimationFixture, AnimatorFollowsParameterConditions) {
    Animator& a = load<Animator>(scene.create("Hero"), kLocomotion);
    EXPECT_EQ(a.currentState(), "Idle");
    // 0.7 is above the 0.5 that Idle to Run asks for, yet the state changes only at the next tick.
    a.setFloat("Speed", 0.7f);
    EXPECT_EQ(a.currentState(), "Idle");  // transitions happen in the animation stage
    engine.tick(0.02f);
    EXPECT_EQ(a.currentState(), "Run");
    EXPECT_FLOAT_EQ(a.getFloat("Speed"), 0.7f);
    a.setBool("isFlying", true);  // "any" wins over the transitions of the current state
    // Speed 0 is below 0.1, so Run to Idle could fire in the same frame; this makes the test prove
    // the order of precedence rather than a lone match.
    a.setFloat("Speed", 0);
    engine.tick(0.02f);
    EXPECT_TRUE(a.isInState("Fly"));
    engine.tick(0.02f);
    EXPECT_TRUE(a.isInState("Fly"));  // an "any" transition does not restart its own state
    // The frame that entered Fly left it at time 0. One further frame of 0.02 s in a state of 2 s
    // gives 0.01; a restart would have given 0.
    EXPECT_NEAR(a.normalizedTime(), 0.01f, 1e-5);
    a.setBool("isFlying", false);
    engine.tick(0.02f);
    EXPECT_EQ(a.currentState(), "Idle");
    a.setInteger("CarStatus", 1);
    engine.tick(0.02f);
    EXPECT_EQ(a.currentState(), "Drive Car");
    EXPECT_EQ(a.getInteger("CarStatus"), 1);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(AnimationFixture, TriggersAreUsedUpByTheTransitionTheyFire) {
    Animator& a = load<Animator>(scene.create("Hero"), kLocomotion);
    // Set once and never cleared by the test; the transition it fires has to clear it, or Idle
    // would leave for Jump again at the end.
    a.setTrigger("Jump");
    engine.tick(0.1f);
    EXPECT_EQ(a.currentState(), "Jump");
    // The first tick only enters Jump, at time 0. These four bring it to 0.4 / 0.5 = 0.8, short of
    // exit time 1, and the next one reaches it.
    frames(4, 0.1f);
    EXPECT_EQ(a.currentState(), "Jump");  // 0.4 s of 0.5
    engine.tick(0.1f);
    EXPECT_EQ(a.currentState(), "Idle");  // exit time 1 reached
    frames(3, 0.1f);
    EXPECT_EQ(a.currentState(), "Idle");  // the trigger does not fire again
}

TEST_F(AnimationFixture, ExitTimeOfAStateThatDoesNotLoop) {
    // No default state is given, so the animator starts in the first one, Open. The transition has
    // no conditions and depends on time alone.
    Animator& a = load<Animator>(scene.create("Door"), Json::parse(R"({
        "states": [{"name": "Open", "length": 2}, {"name": "Rest", "length": 1}],
        "transitions": [{"from": "Open", "to": "Rest", "exitTime": 0.75}]})"));
    // 5 * 0.25 s = 1.25 s, and 1.25 / 2 = 0.625. The sixth frame lands exactly on 1.5 / 2 = 0.75,
    // so reaching the exit time is enough; it need not be passed.
    frames(5, 0.25f);
    EXPECT_EQ(a.currentState(), "Open");
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.625f);
    engine.tick(0.25f);
    EXPECT_EQ(a.currentState(), "Rest");
    // The new state starts at 0 in the frame of the transition and gets none of that frame's time.
    EXPECT_EQ(a.normalizedTime(), 0.0f);
}

TEST_F(AnimationFixture, ExitTimeOfALoopingStateWaitsForTheNextLoopWhenConditionsComeLate) {
    Animator& a = load<Animator>(scene.create("Hero"), Json::parse(R"({
        "parameters": [{"name": "done", "type": "bool"}],
        "states": [{"name": "Spin", "length": 1, "loop": true}, {"name": "Stop", "length": 1}],
        "transitions": [{"from": "Spin", "to": "Stop", "exitTime": 0.5,
                         "conditions": [{"parameter": "done", "mode": "true"}]}]})"));
    // Spin passes its exit time 0.5 here with `done` still false, so that chance is lost for this
    // loop.
    frames(3, 0.25f);
    a.setBool("done", true);  // at 0.75, past this loop's exit time
    frames(2, 0.25f);
    EXPECT_EQ(a.currentState(), "Spin");
    // Normalized time does not wrap for a looping state: five frames of 0.25 s give 1.25. The next
    // exit point is 1.5, which the following frame reaches.
    EXPECT_FLOAT_EQ(a.normalizedTime(), 1.25f);
    engine.tick(0.25f);
    EXPECT_EQ(a.currentState(), "Stop");
}

// For the 2 s state the expected value is seconds * state speed * animator speed / 2. The fourth
// case gives 2 * 2 * 0.5 / 2 = 1.
TEST_F(AnimationFixture, NormalizedTimeFollowsLengthAndSpeeds) {
    struct Case {
        bool loop;
        float stateSpeed;
        float animatorSpeed;
        float seconds;
        float expected;
    };
    const Case cases[] = {
        {true, 1, 1, 3, 1.5f},      // halfway through the second loop
        {false, 1, 1, 3, 1.5f},     // held at its last pose, time still counts
        {true, 2, 1, 0.5f, 0.5f},   // per-state speed
        {true, 2, 0.5f, 2, 1},      // global speed multiplies
        {true, 0, 1, 2, 0},         // frozen
    };
    for (const Case& c : cases) {
        // The doubled braces around the state make "states" a list with one object in it; nlohmann
        // reads a brace list of key and value pairs as an object.
        Json fields = {{"states", {{{"name", "S"}, {"length", 2}, {"loop", c.loop}, {"speed", c.stateSpeed}}}},
                       {"speed", c.animatorSpeed}};
        Animator& a = load<Animator>(scene.create("A"), fields);
        // The durations are whole multiples of 0.25, which a float holds exactly, so the cast
        // drops nothing: 3 / 0.25 is 12 frames.
        frames(static_cast<int>(c.seconds / 0.25f), 0.25f);
        EXPECT_FLOAT_EQ(a.normalizedTime(), c.expected) << c.loop << " " << c.stateSpeed << " " << c.animatorSpeed;
        a.object().destroy();
    }
}

TEST_F(AnimationFixture, AnimatorAdvancesInGameTimeAndPausesWhileHidden) {
    SceneObject& hero = scene.create("Hero");
    Animator& a = load<Animator>(hero, kLocomotion);
    Time::setScale(0.001f);
    // 0.1 s at scale 0.001 is 0.0001 s of game time, and Idle is 1 s long, so that is also its
    // normalized time.
    engine.tick(0.1f);
    EXPECT_NEAR(a.normalizedTime(), 0.0001f, 1e-7);
    Time::setScale(1);
    hero.hide();
    // Hidden frames add nothing. After show() the next frame adds its 0.1 to the old 0.0001, so
    // the state resumes where it was and does not start over.
    frames(3, 0.1f);
    EXPECT_NEAR(a.normalizedTime(), 0.0001f, 1e-7);
    hero.show();
    engine.tick(0.1f);
    EXPECT_NEAR(a.normalizedTime(), 0.1001f, 1e-6);
}

TEST_F(AnimationFixture, PlayJumpsToAStateAndRestartsIt) {
    Animator& a = load<Animator>(scene.create("Hero"), kLocomotion);
    // The arguments are state, layer and the normalized time to start from. Unlike a transition,
    // play() takes effect at once, without a tick.
    a.play("Drive Car", 0, 0.25f);
    EXPECT_EQ(a.currentState(), "Drive Car");
    EXPECT_EQ(a.normalizedTime(), 0.25f);
    engine.tick(1.0f / 3);
    // Drive Car lasts 2 s, so a frame of 1/3 s adds 1/6 to the starting 0.25.
    EXPECT_NEAR(a.normalizedTime(), 0.25f + 1.0f / 6, 1e-5);
    a.play(a.currentState());  // restart the state
    EXPECT_EQ(a.normalizedTime(), 0.0f);

    a.play("Nowhere");
    // The repeat checks that an unknown state is reported once and not at each call.
    a.play("Nowhere");
    // Run exists, but the locomotion states are all on layer 0, so layer 1 is empty: the call is
    // reported, and asking for that layer's state gives an empty string.
    a.play("Run", 1);
    EXPECT_EQ(a.currentState(), "Drive Car");
    EXPECT_EQ(log.count("Hero Animator: play of unknown state \"Nowhere\" ignored"), 1);
    EXPECT_EQ(log.count("Hero Animator: layer 1 has no states"), 1);
    EXPECT_EQ(a.currentState(1), "");
}

TEST_F(AnimationFixture, LayersKeepTheirOwnStates) {
    Animator& a = load<Animator>(scene.create("Hero"), Json::parse(R"({
        "parameters": [{"name": "leser", "type": "bool"}],
        "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Arms Rest", "length": 1, "layer": 1},
                   {"name": "Laser", "length": 0.5, "layer": 1, "loop": true}],
        "transitions": [{"from": "Arms Rest", "to": "Laser", "conditions": [{"parameter": "leser", "mode": "true"}]}]})"));
    // Each layer starts in its own first state when no default is named.
    EXPECT_EQ(a.currentState(1), "Arms Rest");
    a.setBool("leser", true);
    engine.tick(0.25f);
    EXPECT_EQ(a.currentState(0), "Idle");
    EXPECT_EQ(a.currentState(1), "Laser");
    engine.tick(0.25f);
    // Both layers read 0.5 for different reasons: Idle has run two frames, 0.5 s of 1 s, while
    // Laser was entered in the first frame and has run one, 0.25 s of 0.5 s.
    EXPECT_EQ(a.normalizedTime(0), 0.5f);
    EXPECT_EQ(a.normalizedTime(1), 0.5f);
    // Layers do not borrow states: Laser belongs to layer 1, so playing it on layer 0 is refused
    // with a message.
    a.play("Laser", 0);
    EXPECT_EQ(log.count("play of state \"Laser\" on layer 0, where it is not, ignored"), 1);
}

TEST_F(AnimationFixture, UnknownParametersAreReportedOnceAndIgnored) {
    Animator& a = load<Animator>(scene.create("Hero"), kLocomotion);
    a.setBool("magic9", true);
    // The same call again must not log again, while the getBool below with the same name gets a
    // report of its own.
    a.setBool("magic9", true);
    EXPECT_FALSE(a.getBool("magic9"));
    // Types are not converted on writing, so the bool keeps its false.
    a.setFloat("isFlying", 1);  // a bool set as a float
    EXPECT_FALSE(a.getBool("isFlying"));
    EXPECT_EQ(a.getInteger("Speed"), 0);
    EXPECT_EQ(log.count("Hero Animator: setBool of unknown parameter \"magic9\" ignored"), 1);
    EXPECT_EQ(log.count("getBool of unknown parameter \"magic9\" ignored"), 1);
    EXPECT_EQ(log.count("setFloat of bool parameter \"isFlying\" ignored"), 1);
    EXPECT_EQ(log.count("getInteger of float parameter \"Speed\" ignored"), 1);
    // One error each for setBool, getBool, setFloat and getInteger; the repeated setBool adds
    // none. The refused getters return false and 0.
    EXPECT_EQ(log.errors(), 4);
}

TEST_F(AnimationFixture, BonesResolveToTheirObjects) {
    SceneObject& hero = scene.create("Hero");
    SceneObject& armature = scene.create("Armature", &hero);
    SceneObject& arm = scene.create("RightArm", &armature);
    // The arm and armature are made before this call so that the paths exist when they are read.
    // One path starts at the animator's own object, the other at the scene's root.
    Animator& a = load<Animator>(hero, Json::parse(R"({"states": [{"name": "Idle", "length": 1}],
        "bones": [{"bone": "RightUpperArm", "object": "@./Armature/RightArm"}, {"bone": "Hips", "object": "@Hero/Armature"}]})"));
    EXPECT_EQ(a.boneObject("RightUpperArm"), &arm);
    EXPECT_EQ(a.boneObject("Hips"), &armature);
    // A valid bone name without a mapping gives null silently; a name that is no humanoid bone, as
    // below, gives null and an error.
    EXPECT_EQ(a.boneObject("LeftUpperArm"), nullptr);  // a humanoid bone the rig does not map
    EXPECT_EQ(log.errors(), 0);
    EXPECT_EQ(a.boneObject("RightArmm"), nullptr);
    EXPECT_EQ(log.count("Hero Animator: \"RightArmm\" is not a humanoid bone name"), 1);
    arm.destroy();
    engine.tick(0.02f);
    // After the object is destroyed and a frame has passed, the lookup gives null rather than a
    // pointer to the dead object.
    EXPECT_EQ(a.boneObject("RightUpperArm"), nullptr);
}

TEST_F(AnimationFixture, FaultyTransitionsAreReportedAtCreationAndLeftOut) {
    // The first five transitions each break one rule: an unknown state, an unknown parameter, a
    // mode that does not fit, a change of layer, and an exit time from "any". The sixth is sound,
    // and the default state is unknown too.
    Animator& a = load<Animator>(scene.create("Hero"), Json::parse(R"({
        "parameters": [{"name": "Speed", "type": "float"}, {"name": "go", "type": "bool"}],
        "states": [{"name": "Idle", "length": 1}, {"name": "Run", "length": 1}, {"name": "Wave", "length": 1, "layer": 1}],
        "transitions": [
            {"from": "Idle", "to": "Jog", "conditions": [{"parameter": "go", "mode": "true"}]},
            {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Sped", "mode": "greater", "value": 1}]},
            {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "true"}]},
            {"from": "Idle", "to": "Wave", "conditions": [{"parameter": "go", "mode": "true"}]},
            {"from": "any", "to": "Run", "exitTime": 0.5},
            {"from": "Idle", "to": "Run", "conditions": [{"parameter": "go", "mode": "true"}]}],
        "defaultState": "Rest"})"));
    EXPECT_EQ(log.count("transition from \"Idle\" to \"Jog\" names a state it does not have"), 1);
    EXPECT_EQ(log.count("tests unknown parameter \"Sped\""), 1);
    EXPECT_EQ(log.count("tests float parameter \"Speed\" with a mode that does not fit it"), 1);
    EXPECT_EQ(log.count("transition from \"Idle\" to \"Wave\" crosses layers"), 1);
    EXPECT_EQ(log.count("from any state cannot have"), 1);
    EXPECT_EQ(log.count("Hero Animator: default state \"Rest\" is not one of its states"), 1);
    EXPECT_EQ(a.currentState(), "Idle");  // the first state of layer 0 instead
    // These frames take Idle to time 1 while `go` is still false. Had the "any" transition with
    // exit time 0.5 been kept, it could have fired by now.
    frames(2, 0.5f);
    EXPECT_EQ(a.currentState(), "Idle");
    // This would satisfy the faulty transitions to Jog and Wave as well, which stand earlier in
    // the list, so arriving in Run shows that they were dropped.
    a.setBool("go", true);
    engine.tick(0.02f);
    EXPECT_EQ(a.currentState(), "Run");  // the sound transition still works
}

// Each case gives a single field one malformed entry. The reader has to report it exactly once,
// with wording that names the key and, in several cases, the entry it belongs to.
TEST_F(AnimationFixture, AnimatorCodecsRejectMalformedEntries) {
    struct Case {
        const char* field;
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {"states", R"([{"name": "Run", "length": 0}])", "\"length\" as seconds above 0 in state \"Run\""},
        {"states", R"([{"name": "Run", "length": 1, "lenght": 2}])", "(not \"lenght\") in state \"Run\""},
        {"states", R"([{"name": "Run", "length": 1, "layer": -1}])", "\"layer\" as a layer number 0 or more"},
        {"states", R"([{"length": 1}])", "\"name\" as a text in state"},
        {"parameters", R"([{"name": "go", "type": "boolean"}])", "\"type\" as one of"},
        {"parameters", R"([{"name": "n", "type": "int", "default": 1.5}])", "\"default\" as a whole number in parameter \"n\""},
        {"transitions", R"([{"from": "A", "to": "B"}])", "\"conditions\" or an \"exitTime\" in transition from \"A\" to \"B\""},
        {"transitions", R"([{"from": "A", "to": "B", "conditions": [{"parameter": "x", "mode": "bigger", "value": 1}]}])",
         "\"mode\" as one of"},
        {"transitions", R"([{"from": "A", "to": "B", "conditions": [{"parameter": "x", "mode": "greater"}]}])",
         "\"value\" as a number to compare with in a condition of transition from \"A\" to \"B\""},
        {"transitions", R"([{"from": "A", "to": "B", "exitTime": -1}])", "\"exitTime\" as a normalized time"},
        {"bones", R"([{"bone": "RightArm", "object": "@Hero"}])", "a humanoid bone name"},
        {"bones", R"([{"bone": "Head", "object": "@Nobody"}])", "an object path that exists"},
        {"states", R"({"name": "Run"})", "a list of"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> failures;
        // The outer braces make an object whose one key is the case's field, so other fields
        // cannot add failures of their own.
        load<Animator>(scene.create("Hero"), Json{{c.field, Json::parse(c.json)}}, &failures);
        // An ASSERT and not an EXPECT, since the next line indexes failures[0].
        ASSERT_EQ(failures.size(), 1u) << c.json;
        EXPECT_NE(failures[0].find(c.reason), std::string::npos) << c.json << " said: " << failures[0];
    }
}

TEST_F(AnimationFixture, DataMadeInCodeOutsideItsRangesIsReportedNotTrusted) {
    SceneObject& o = scene.create("Rig");
    // Fields are set directly between beginLoading() and activate(), so no codec checks them and
    // the components have to cope by themselves.
    scene.beginLoading();
    Animator& a = o.add<Animator>();
    // The last value of each entry is the layer: Idle is on 0, Lost on -1.
    a.states = {{"Idle", 1, 1, false, 0}, {"Lost", 1, 1, false, -1}};
    AnimationPlayer& p = o.add<AnimationPlayer>();
    // The 0 is the clip's length, which the JSON codec would refuse.
    p.clips = {{"Blink", 0, true, 1, {}, {}}};
    scene.activate();
    EXPECT_EQ(log.count("Rig Animator: state \"Lost\" is on layer -1, below 0; it never plays"), 1);
    // Asks for the very layer that was reported: a negative layer number must do no harm, and
    // layer 0 stays in Idle.
    a.play("Lost", -1);
    engine.tick(0.1f);
    EXPECT_EQ(a.currentState(), "Idle");
    EXPECT_EQ(p.time(), 0.0f);  // a clip without length plays nothing
    EXPECT_FALSE(p.isPlaying());
}

// ---- AnimationPlayer ----

TEST_F(AnimationFixture, KeysInterpolatePerPropertyAndPath) {
    SceneObject& panel = scene.create("Panel");
    SceneObject& bar = scene.create("Bar", &panel);
    SceneObject& icon = scene.create("Icon", &panel);
    // Bar's scale keys are listed with time 1 before time 0, so the result also depends on keys
    // being ordered by time. Its position key forms a separate track and does not split the scale.
    AnimationPlayer& p = load<AnimationPlayer>(panel, Json::parse(R"({"clips": [{"name": "Open", "length": 2, "keys": [
        {"time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0]},
        {"time": 2, "position": [10, 0, 0], "rotation": [0, 90, 0]},
        {"path": "Bar", "time": 1, "scale": [1, 1, 1]},
        {"path": "Bar", "time": 0, "scale": [0, 1, 1]},
        {"path": "Bar", "time": 0.5, "position": [0, 3, 0]},
        {"path": "Icon", "time": 0, "shown": false},
        {"path": "Icon", "time": 1, "shown": true}]}]})"));
    // At 0.5 s of the 2 s between the panel's keys a quarter of the way is done: x = 10 * 0.25 =
    // 2.5 and y = 90 * 0.25 = 22.5 degrees. Bar's scale is halfway between its keys at 0 and 1.
    frames(2, 0.25f);  // the clip starts on the first frame
    EXPECT_TRUE(p.isPlaying());
    EXPECT_FLOAT_EQ(p.time(), 0.5f);
    EXPECT_FLOAT_EQ(panel.localPosition().x, 2.5f);
    EXPECT_NEAR(panel.localEulerAngles().y, 22.5f, 1e-3);
    EXPECT_FLOAT_EQ(bar.localScale().x, 0.5f);
    EXPECT_FLOAT_EQ(bar.localPosition().y, 3);  // a single key holds
    // Visibility has no in-between value: it keeps the key at 0 until the key at 1 s is reached,
    // which the next two frames do.
    EXPECT_FALSE(icon.shownSelf());
    frames(2, 0.25f);
    EXPECT_TRUE(icon.shownSelf());
    EXPECT_FLOAT_EQ(bar.localScale().x, 1);
    // Up to 1.75 s, still playing. The next frame reaches 2 s: the player stops, but it applies
    // the last pose first and its time stays at the clip's length.
    frames(3, 0.25f);
    EXPECT_TRUE(p.isPlaying());
    engine.tick(0.25f);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FLOAT_EQ(panel.localPosition().x, 10);
    EXPECT_NEAR(panel.localEulerAngles().y, 90, 1e-3);
    EXPECT_FLOAT_EQ(p.time(), 2);
}

namespace {

// A clip of 1 s with events at its start, its middle and its end, calling `probe`.
Json eventClip(bool loop) {
    // The raw string is cut in two to put the loop flag in. The end event is listed first, so the
    // expected order proves that events fire by time. Callers add the Probe object before loading
    // this, because the target refers to it.
    return Json::parse(std::string(R"({"clips": [{"name": "Loading", "length": 1, "loop": )") + (loop ? "true" : "false") +
                       R"(, "events": [
        {"time": 1, "call": {"target": "@Probe:EventProbe", "op": "TakeText", "arg": "end"}},
        {"time": 0, "call": {"target": "@Probe:EventProbe", "op": "TakeInt", "arg": 0}},
        {"time": 0.5, "call": {"target": "@Probe:EventProbe", "op": "TakeFloat", "arg": 0.5}}]}]})");
}

}  // namespace

TEST_F(AnimationFixture, EventsFireOncePerPassWithTheirArguments) {
    EventProbe& probe = scene.create("Probe").add<EventProbe>();
    AnimationPlayer& p = load<AnimationPlayer>(scene.create("Loading"), eventClip(false));
    // The first frame runs from 0 to 0.25 and includes the event at time 0 itself.
    engine.tick(0.25f);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"int 0"}));
    // Reaches 1 s exactly; the event at the very end still fires although the clip stops in that
    // frame.
    frames(3, 0.25f);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"int 0", "float 0.50", "text end"}));
    EXPECT_FALSE(p.isPlaying());
    // A finished clip that does not loop stays silent.
    frames(4, 0.25f);
    EXPECT_EQ(probe.calls.size(), 3u);

    probe.calls.clear();
    p.play("Loading");
    // Frames of 1/3 s step over 0.5 instead of landing on it, and their sum may miss 1 by
    // rounding. The fourth frame makes sure the end is passed, and still each event fires once.
    engine.tick(1.0f / 3);
    engine.tick(1.0f / 3);
    engine.tick(1.0f / 3);
    engine.tick(1.0f / 3);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"int 0", "float 0.50", "text end"}));
}

TEST_F(AnimationFixture, ALoopingClipFiresItsEventsAgainEachLoop) {
    EventProbe& probe = scene.create("Probe").add<EventProbe>();
    load<AnimationPlayer>(scene.create("Loading"), eventClip(true));
    frames(10, 0.25f);  // 2.5 loops
    // Two full passes of three events, then the events at 0 and 0.5 of the third. At the seam the
    // old pass's "end" comes before the new pass's "int 0".
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"int 0", "float 0.50", "text end", "int 0", "float 0.50",
                                                     "text end", "int 0", "float 0.50"}));
    probe.calls.clear();
    // The run stopped exactly on 0.5, whose event has fired. Going on to 0.75 must not fire it a
    // second time.
    frames(1, 0.25f);
    EXPECT_TRUE(probe.calls.empty());
}

TEST_F(AnimationFixture, AnEventThatStopsThePlayerEndsTheFramesEvents) {
    EventProbe& probe = scene.create("Probe").add<EventProbe>();
    AnimationPlayer& p = load<AnimationPlayer>(scene.create("Dialog"), Json::parse(R"({"clips": [{"name": "Pop",
        "length": 1, "events": [{"time": 0.1, "call": {"target": "@Probe:EventProbe", "op": "Fail"}},
                                {"time": 0.2, "call": {"target": "@Probe:EventProbe", "op": "StopPlayer"}},
                                {"time": 0.3, "call": {"target": "@Probe:EventProbe", "op": "Ping"}}]}]})"));
    // Set before the first tick, since StopPlayer goes through this pointer.
    probe.player = &p;
    // One frame of 1/3 s covers 0.1, 0.2 and 0.3. The exception at 0.1 is logged and the next
    // event still runs; the stop at 0.2 keeps Ping at 0.3 from being called.
    engine.tick(1.0f / 3);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"stop"}));
    EXPECT_EQ(log.count("EventProbe.Fail on Probe: empty reference to Text"), 1);
    EXPECT_FALSE(p.isPlaying());
    frames(3, 0.25f);
    EXPECT_EQ(probe.calls.size(), 1u);
}

TEST_F(AnimationFixture, PerClipSpeedFreezesAndResumes) {
    SceneObject& arrow = scene.create("Arrow");
    AnimationPlayer& p = load<AnimationPlayer>(arrow, Json::parse(R"({"clips": [{"name": "SliderAnimation",
        "length": 2, "loop": true, "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 2, "position": [4, 0, 0]}]}]})"));
    engine.tick(0.25f);
    // Speed 0 holds the clip without stopping it: time stays at 0.25 s and x at 4 * 0.25 / 2 =
    // 0.5.
    p.setSpeed("SliderAnimation", 0);
    frames(4, 0.25f);
    EXPECT_FLOAT_EQ(arrow.localPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(p.time(), 0.25f);
    // The new speed applies from the held position: 0.25 + 0.25 * 2 = 0.75.
    p.setSpeed("SliderAnimation", 2);
    engine.tick(0.25f);
    EXPECT_FLOAT_EQ(p.time(), 0.75f);
    EXPECT_EQ(p.speed("SliderAnimation"), 2.0f);
    // A negative speed is refused with an error, and the earlier 2 stays in force.
    p.setSpeed("SliderAnimation", -1);
    EXPECT_EQ(p.speed("SliderAnimation"), 2.0f);
    EXPECT_EQ(log.count("Arrow AnimationPlayer: cannot play clip \"SliderAnimation\" at a negative speed"), 1);
    frames(4, 0.25f);
    // The player's time() wraps within the clip, 2.75 - 2 = 0.75, whereas the Animator's
    // normalized time counts on across loops.
    EXPECT_FLOAT_EQ(p.time(), 0.75f);  // 2.75 s into a 2 s loop
}

TEST_F(AnimationFixture, PlayOnStartLeavesAClipThatCodeAlreadyPlayedOrStopped) {
    // The default clip is the second in the list, so starting it cannot be mistaken for starting
    // the first.
    const Json clips = Json::parse(R"({"defaultClip": "Appear", "clips": [{"name": "Locked Dialog Appearance", "length": 1},
        {"name": "Appear", "length": 1}]})");
    AnimationPlayer& automatic = load<AnimationPlayer>(scene.create("A"), clips);
    AnimationPlayer& played = load<AnimationPlayer>(scene.create("B"), clips);
    Json manual = clips;
    manual["playOnStart"] = false;
    AnimationPlayer& idle = load<AnimationPlayer>(scene.create("C"), manual);
    AnimationPlayer& stopped = load<AnimationPlayer>(scene.create("D"), clips);
    // Called before any frame has run, so the start on the first frame finds a clip already chosen
    // and must not replace it with Appear.
    played.play("Locked Dialog Appearance");
    stopped.stop();  // code stopped it before its first frame: it stays stopped
    engine.tick(0.1f);
    EXPECT_EQ(automatic.currentClip(), "Appear");
    EXPECT_FALSE(stopped.isPlaying());
    EXPECT_EQ(stopped.currentClip(), "");
    EXPECT_EQ(played.currentClip(), "Locked Dialog Appearance");
    EXPECT_NEAR(played.time(), 0.1f, 1e-6);
    EXPECT_FALSE(idle.isPlaying());
    // play() without a name falls back on the default clip, even with playOnStart off.
    idle.play();
    EXPECT_EQ(idle.currentClip(), "Appear");
    // An unknown name is reported once and leaves the current clip in place.
    idle.play("Closing");
    idle.play("Closing");
    EXPECT_EQ(log.count("C AnimationPlayer: no clip named \"Closing\""), 1);
    EXPECT_EQ(idle.currentClip(), "Appear");
}

TEST_F(AnimationFixture, AHiddenPlayerPausesAndAMissingChildIsReportedOnce) {
    SceneObject& panel = scene.create("Panel");
    AnimationPlayer& p = load<AnimationPlayer>(panel, Json::parse(R"({"clips": [{"name": "Fade", "length": 1,
        "keys": [{"path": "Ghost", "time": 0, "shown": true}, {"time": 1, "scale": [2, 2, 2]}]}]})"));
    // Ghost is looked for while the clip runs, so several frames pass over it; the single log line
    // below shows that it is not reported each frame.
    frames(2, 0.25f);
    panel.hide();
    frames(2, 0.25f);
    EXPECT_FLOAT_EQ(p.time(), 0.5f);
    panel.show();
    engine.tick(0.25f);
    EXPECT_FLOAT_EQ(p.time(), 0.75f);
    // The scale key lies at 1 s and the clip is only at 0.75 s: a lone key holds before its time
    // too. The missing child does not keep the other track from being applied.
    EXPECT_FLOAT_EQ(panel.localScale().x, 2);
    EXPECT_EQ(log.count("Panel AnimationPlayer: no child \"Ghost\" to animate"), 1);
}

TEST_F(AnimationFixture, ClipCodecRejectsMalformedClips) {
    // The event cases need a target that resolves; otherwise the last two would fail on the target
    // and not on the operation or its argument.
    scene.create("Probe").add<EventProbe>();
    struct Case {
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {R"([{"name": "A", "length": 0}])", "\"length\" as seconds above 0 in clip \"A\""},
        {R"([{"name": "A", "length": 1, "speed": -1}])", "\"speed\" as a number 0 or more"},
        {R"([{"name": "A", "length": 1, "keys": [{"time": 2, "scale": [1, 1, 1]}]}])",
         "\"time\" as seconds within the clip's length in a key of clip \"A\""},
        {R"([{"name": "A", "length": 1, "keys": [{"time": 0}]}])", "at least one of"},
        {R"([{"name": "A", "length": 1, "keys": [{"time": 0, "postion": [1, 1, 1]}]}])", "(not \"postion\")"},
        {R"([{"name": "A", "length": 1, "keys": [{"time": 0, "rotation": [1, 1]}]}])", "\"rotation\" as a list of 3"},
        {R"([{"name": "A", "length": 1, "events": [{"time": 0.5}]}])", "a \"call\""},
        {R"([{"name": "A", "length": 1, "events": [{"time": 0.5, "call": {"target": "@Probe:EventProbe", "op": "Nope"}}]}])",
         "an operation of EventProbe"},
        {R"([{"name": "A", "length": 1, "events": [{"time": 0.5, "call": {"target": "@Probe:EventProbe", "op": "TakeInt", "arg": "x"}}]}])",
         "a whole number as the argument of TakeInt"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> failures;
        // As in the Animator codec test, each clip list has one fault, so one failure is expected
        // and its text has to contain the case's reason.
        load<AnimationPlayer>(scene.create("Player"), Json{{"clips", Json::parse(c.json)}}, &failures);
        ASSERT_EQ(failures.size(), 1u) << c.json;
        EXPECT_NE(failures[0].find(c.reason), std::string::npos) << c.json << " said: " << failures[0];
    }
}
