/*
 * Builds small scenes, ticks the engine and checks which component hooks run and in what order,
 * and what the scene and the component registry report afterwards. Recording components append a
 * word per hook to a vector the test owns, so an expected list pins the order as well as the
 * presence of a call. Where the first hooks matter, beginLoading() holds them back until
 * activate(), which leaves time to connect the recorders. The later tests cover transforms through
 * parents, clashes between registrations and the list of watched objects that have moved.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/schema.h"

using namespace sky;

namespace {

// Records "<label>.<hook>" in a vector borrowed from the test. While out is null a hook leaves no
// trace, so a test that needs the early hooks must set out before they run, and one that only
// needs a component can leave it null.
struct Hooks : Component {
    std::vector<std::string>* out = nullptr;
    std::string label;
    void note(const char* h) {
        if (out) out->push_back(label + "." + h);
    }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void onFrame() override { note("frame"); }
    void onDestroy() override { note("destroy"); }
};

struct Thrower : Component {
    void onFrame() override { throw MissingReference("empty reference to SceneObject"); }
};

}  // namespace

TEST(SceneObject, LifecycleOrderAcrossShowHideAndDestroy) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still calls hooks
    Engine engine;
    auto& scene = engine.scene();
    // Hooks wait for activate(), so out and label are in place before create runs. Without the
    // wait, a.create and a.enable would meet a null out and be missing below.
    scene.beginLoading();
    auto& a = scene.create("A");
    auto& b = scene.create("B");
    b.hide();
    auto& ha = a.add<Hooks>();
    ha.out = &log, ha.label = "a";
    auto& hb = b.add<Hooks>();
    hb.out = &log, hb.label = "b";
    scene.activate();
    // B is hidden when the scene goes live, so it gets neither create nor enable yet.
    EXPECT_EQ(log, (std::vector<std::string>{"a.create", "a.enable"}));
    log.clear();
    engine.tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.frame"}));
    log.clear();
    b.show();  // first show creates
    a.hide();
    a.show();  // never replays create or start
    engine.tick(0.1f);
    // Show and hide call their hooks at once, before the tick. Within the tick, starts go before
    // frames across the whole scene: b.start comes ahead of a.frame although A was created first.
    EXPECT_EQ(log, (std::vector<std::string>{"b.create", "b.enable", "a.disable", "a.enable", "b.start", "a.frame",
                                             "b.frame"}));
    log.clear();
    a.destroy();
    EXPECT_TRUE(Ref<Hooks>(ha).valid());  // destruction waits for the end of the frame
    Ref<Hooks> ref(ha);
    engine.tick(0.1f);
    // A was destroyed before this tick and still gets its frame hook; disable and destroy follow
    // after B's frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a.frame", "b.frame", "a.disable", "a.destroy"}));
    EXPECT_FALSE(ref.valid());
    // Once the component is gone, access through the reference throws, while tryGet() gives null
    // for callers that want to test first.
    EXPECT_THROW(ref->label, MissingReference);
    EXPECT_EQ(ref.tryGet(), nullptr);
}

TEST(SceneObject, AComponentShownDuringAFrameStartsBeforeAnyOfItsFrameHooks) {
    struct Revealer : Component {
        SceneObject* target = nullptr;
        void onFrame() override {
            // The exchange clears target before the call, so the object is shown in one frame
            // only.
            if (SceneObject* t = std::exchange(target, nullptr)) t->show();
        }
    };
    struct Late : Component {
        std::vector<std::string>* out = nullptr;
        void onStart() override { out->push_back("start"); }
        void onPhysicsStep() override { out->push_back("step"); }
        void onFrame() override { out->push_back("frame"); }
        void onLateFrame() override { out->push_back("late"); }
    };
    std::vector<std::string> log;
    Engine engine;
    auto& scene = engine.scene();
    scene.beginLoading();
    auto& hidden = scene.create("Hidden");
    hidden.hide();
    hidden.add<Late>().out = &log;
    scene.create("Revealer").add<Revealer>().target = &hidden;
    scene.activate();
    engine.tick(0.01f);  // shown in the frame stage: its late frame waits for its start
    EXPECT_TRUE(log.empty());
    // The two ticks add up to 0.03 s, enough for one physics step of 0.02 s, which is why exactly
    // one "step" is expected. It too has to wait for the start.
    engine.tick(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "step", "frame", "late"}));
}

TEST(SceneObject, ExceptionInOneHookIsLoggedAndTheNextComponentRuns) {
    CapturingLog capture;
    std::vector<std::string> log;
    Engine engine;
    auto& o = engine.scene().create("Bad");
    // The throwing object is created first, so the hook expected from "Good" shows that the frame
    // stage went on past the exception.
    o.add<Thrower>();
    auto& h = engine.scene().create("Good").add<Hooks>();
    h.out = &log, h.label = "good";
    engine.tick(0.1f);
    EXPECT_EQ(capture.count("Bad Thrower.onFrame: empty reference to SceneObject"), 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "good.frame"), log.end());
}

TEST(SceneObject, HidingAParentDisablesTheTree) {
    Engine engine;
    auto& parent = engine.scene().create("P");
    auto& child = engine.scene().create("C", &parent);
    auto& h = child.add<Hooks>();
    parent.hide();
    EXPECT_FALSE(h.active());
    // Hiding the parent leaves the child's own flag alone; only the state combined over its
    // ancestors changes. That is why showing the parent brings the child back without a call on
    // the child.
    EXPECT_TRUE(child.shownSelf());
    EXPECT_FALSE(child.shownInTree());
    parent.show();
    EXPECT_TRUE(h.active());
    EXPECT_EQ(engine.scene().find("P/C"), &child);
    EXPECT_EQ(child.path(), "P/C");
}

TEST(SceneObject, WorldTransformsComposeThroughParents) {
    Engine engine;
    auto& parent = engine.scene().create("P");
    auto& child = engine.scene().create("C", &parent);
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    child.setLocalPosition({0, 0, 1});  // one metre ahead of the parent, whose forward is +x
    // A yaw of 90 degrees turns the child's local +z into world +x, so it stands at 10 + 1 = 11 on
    // x and 0 on z.
    const Vec3 p = child.position();
    EXPECT_NEAR(p.x, 11, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    const Vec3 back = parent.inverseTransformPoint(p);
    EXPECT_NEAR(back.z, 1, 1e-5);
    // Detaching keeps the world transform: position and yaw are taken over from the lost parent
    // into the child's own values.
    child.setParent(nullptr);
    EXPECT_NEAR(child.position().x, 11, 1e-5);
    EXPECT_NEAR(child.eulerAngles().y, 90, 1e-3);
}

TEST(ComponentRegistry, RegisteringAgainChangesNothingAndAClashKeepsTheFirst) {
    struct First : Component {
        static void describe(Schema<First>&) {}
    };
    struct Second : Component {
        static void describe(Schema<Second>&) {}
    };
    ComponentRegistry registry;
    CapturingLog log;
    registry.add<First>("Probe");
    const ComponentType* type = registry.find("Probe");
    // The same type under the same name is accepted silently and keeps the existing entry, so a
    // pointer found earlier stays the right one.
    registry.add<First>("Probe");
    EXPECT_EQ(registry.find("Probe"), type);
    EXPECT_EQ(log.errors(), 0);

    registry.add<Second>("Probe");  // a name taken by another type
    registry.add<First>("Other");   // a type registered under another name
    EXPECT_EQ(registry.find("Probe"), type);
    EXPECT_EQ(registry.find("Other"), nullptr);
    // The refused type cannot be found by its type index either, so a clash leaves no half-made
    // entry behind.
    EXPECT_EQ(registry.find(std::type_index(typeid(Second))), nullptr);
    EXPECT_EQ(log.count("\"Probe\" cannot be registered: the name is taken by another type"), 1);
    EXPECT_EQ(log.count("\"Other\" cannot be registered: the type is registered as \"Probe\""), 1);
}

namespace {

// The watched objects a scene lists as moved, by name.
std::vector<std::string> takeMovedNames(Scene& scene, bool* complete = nullptr) {
    std::vector<const SceneObject*> moved;
    // The call also empties the scene's list, so each check below sees only what moved since the
    // one before.
    const bool all = scene.takeMoved(moved);
    if (complete != nullptr) *complete = all;
    std::vector<std::string> names;
    for (const SceneObject* o : moved) names.push_back(o->name());
    return names;
}

}  // namespace

TEST(SceneMoves, TheSceneListsWatchedObjectsWhoseWorldChangedOwnOrAncestorsMove) {
    Engine engine;
    Scene& scene = engine.scene();
    SceneObject& parent = scene.create("Parent");
    SceneObject& child = scene.create("Child", &parent);
    SceneObject& other = scene.create("Other");
    child.watchMoves(true);
    other.watchMoves(true);
    (void)child.position();
    (void)other.position();
    // Drops whatever the set-up listed. The positions were read just above because an object is
    // listed again only after its world has been read.
    takeMovedNames(scene);

    parent.setPosition({1, 0, 0});
    EXPECT_EQ(takeMovedNames(scene), std::vector<std::string>{"Child"}) << "moved with its parent";
    other.setPosition({0, 2, 0});
    other.setPosition({0, 3, 0});
    EXPECT_EQ(takeMovedNames(scene), std::vector<std::string>{"Other"}) << "listed once until its world is read again";
    (void)other.position();
    other.watchMoves(false);
    other.setPosition({0, 4, 0});
    EXPECT_TRUE(takeMovedNames(scene).empty()) << "watched no more";

    // Moves nobody asks for pile up only so far: then the list says it is not complete.
    bool complete = true;
    // Each round moves the child and reads it, which makes it ready to be listed again, so a
    // thousand entries would be due.
    for (int i = 0; i < 1000; ++i) {
        child.setLocalPosition({0, 0, static_cast<float>(i)});
        (void)child.position();
    }
    // An overfull list comes back empty and marked incomplete, so a caller must then look at its
    // objects itself. Taking it also starts afresh: the single move that follows is listed and
    // complete.
    EXPECT_TRUE(takeMovedNames(scene, &complete).empty());
    EXPECT_FALSE(complete);
    child.setLocalPosition({0, 0, -1});
    EXPECT_EQ(takeMovedNames(scene, &complete), std::vector<std::string>{"Child"});
    EXPECT_TRUE(complete);
}
