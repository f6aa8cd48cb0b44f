// The frame's walks: the per-hook lists keep creation order across component types, starts follow
// creation order within their stage, the animation stage's registrations behave as a walk over a
// snapshot, and cached world transforms follow every change of self, ancestors and parents.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/schema.h"
#include "engine/core/time.h"

using namespace sky;

namespace {

using Trace = std::vector<std::string>;

struct Traced : Component {
    Trace* out = nullptr;
    void note(const char* hook) { out->push_back(object().name() + "." + hook); }
};

struct FrameOnly : Traced {
    void onFrame() override { note("frame"); }
};

// No per-frame hook of its own.
struct Quiet : Traced {
    void onStart() override { note("start"); }
};

// Overrides in a base class count for the types derived from it.
struct SteppingBase : Traced {
    void onPhysicsStep() override { note("step"); }
    void onLateFrame() override { note("late"); }
};
struct SteppingDerived : SteppingBase {};

struct Everything : Traced {
    void onPhysicsStep() override { note("step"); }
    void onFrame() override { note("frame"); }
    void onLateFrame() override { note("late"); }
    static void describe(Schema<Everything>&) {}
};

// Makes a FrameOnly object in its first frame.
struct Spawner : Traced {
    bool done = false;
    void onFrame() override {
        note("frame");
        if (std::exchange(done, true)) return;
        auto& made = object().scene().create("Spawned").add<FrameOnly>();
        made.out = out;
    }
};

}  // namespace

TEST(FrameWalk, HooksRunInCreationOrderOnTheComponentsThatOverrideThem) {
    ComponentRegistry::global().add<Everything>("FrameWalkEverything");
    Trace trace;
    Engine engine;
    auto& scene = engine.scene();
    auto& a = scene.create("A").add<FrameOnly>();
    auto& b = scene.create("B").add<Quiet>();
    auto& c = scene.create("C").add<SteppingDerived>();
    // Made by a factory, as the scene loader makes components.
    auto& d = static_cast<Everything&>(
        scene.create("D").attach(ComponentRegistry::global().find("FrameWalkEverything")->make()));
    auto& e = scene.create("E").add<Spawner>();
    for (Traced* t : std::vector<Traced*>{&a, &b, &c, &d, &e}) t->out = &trace;

    EXPECT_EQ(a.frameHooks(), frame_hooks::frame);
    EXPECT_EQ(b.frameHooks(), 0u);
    EXPECT_EQ(c.frameHooks(), frame_hooks::physicsStep | frame_hooks::lateFrame);
    EXPECT_EQ(d.frameHooks(), frame_hooks::all);

    engine.tick(Time::fixedStep);
    EXPECT_EQ(trace, (Trace{"B.start", "C.step", "D.step", "A.frame", "D.frame", "E.frame", "C.late", "D.late"}));
    trace.clear();
    engine.tick(Time::fixedStep);  // the object made in the frame stage joins from the next frame
    EXPECT_EQ(trace, (Trace{"C.step", "D.step", "A.frame", "D.frame", "E.frame", "Spawned.frame", "C.late", "D.late"}));
    trace.clear();

    c.setEnabled(false);
    scene.find("A")->destroy();
    engine.tick(Time::fixedStep);
    EXPECT_EQ(trace, (Trace{"D.step", "A.frame", "D.frame", "E.frame", "Spawned.frame", "D.late"}));
    trace.clear();
    c.setEnabled(true);
    engine.tick(Time::fixedStep);  // the destroyed one is gone from every list
    EXPECT_EQ(trace, (Trace{"C.step", "D.step", "D.frame", "E.frame", "Spawned.frame", "C.late", "D.late"}));
}

TEST(FrameWalk, StartsFollowCreationOrderAndOnesBehindTheWalkWaitForTheNextPass) {
    // X comes first but is hidden; S, second, shows X and Y in its start; Y comes after S and
    // starts in the same pass, X in the frame's pass after the input.
    struct Shower : Traced {
        std::vector<SceneObject*> targets;
        void onStart() override {
            note("start");
            for (SceneObject* t : targets) t->show();
        }
    };
    Trace trace;
    Engine engine;
    auto& scene = engine.scene();
    scene.beginLoading();
    auto& x = scene.create("X");
    x.hide();
    x.add<Quiet>().out = &trace;
    auto& s = scene.create("S").add<Shower>();
    s.out = &trace;
    auto& y = scene.create("Y");
    y.hide();
    y.add<Quiet>().out = &trace;
    auto& z = scene.create("Z");
    auto& quiet = z.add<Quiet>();
    quiet.out = &trace;
    s.targets = {&y, &x};
    scene.activate();

    quiet.setEnabled(false);  // enabled and disabled again before the stage: no start yet
    quiet.setEnabled(true);
    quiet.setEnabled(false);
    // X, behind the walk of the first start stage, waits for the second one, after the input.
    engine.tick(0.01f);
    EXPECT_EQ(trace, (Trace{"S.start", "Y.start", "X.start"}));
    trace.clear();
    quiet.setEnabled(true);
    engine.tick(0.01f);
    EXPECT_EQ(trace, (Trace{"Z.start"}));
    trace.clear();
    x.hide();
    x.show();
    engine.tick(0.01f);
    EXPECT_TRUE(trace.empty());  // never a second start
}

namespace {

// Records its advances; `then` runs inside its advance.
struct Ticker : Animated {
    Ticker(std::string n, Trace& t) : name(std::move(n)), trace(&t) {}
    void advance(float) override {
        trace->push_back(name);
        if (then) std::exchange(then, nullptr)();
    }
    std::string name;
    Trace* trace;
    std::function<void()> then;
};

}  // namespace

TEST(FrameWalk, TheAnimationStageAdvancesThoseRegisteredWhenItBegins) {
    Trace trace;
    Engine engine;
    Ticker a("a", trace), b("b", trace), c("c", trace), d("d", trace), e("e", trace), late("late", trace);
    for (Ticker* t : {&a, &b, &c, &d, &e}) engine.addAnimated(t);
    engine.addAnimated(&b);  // registering again changes nothing
    // b drops c before its turn, takes d off and on again (d keeps its turn this frame, then
    // comes last), drops a (which had its turn) and registers a newcomer for the next frame.
    // In the next frame, e takes b off and on again after b's turn: b does not advance twice.
    b.then = [&] {
        engine.removeAnimated(&c);
        engine.removeAnimated(&d);
        engine.addAnimated(&d);
        engine.removeAnimated(&a);
        engine.addAnimated(&late);
    };
    engine.tick(0.01f);
    EXPECT_EQ(trace, (Trace{"a", "b", "d", "e"}));
    trace.clear();
    e.then = [&] {
        engine.removeAnimated(&b);
        engine.addAnimated(&b);
    };
    engine.tick(0.01f);
    EXPECT_EQ(trace, (Trace{"b", "e", "d", "late"}));
    trace.clear();
    engine.addAnimated(&a);
    engine.removeAnimated(&e);
    engine.tick(0.01f);
    EXPECT_EQ(trace, (Trace{"d", "late", "b", "a"}));
    for (Ticker* t : {&a, &b, &d, &late}) engine.removeAnimated(t);
}

namespace {

// The world values worked out from scratch through the parent chain.
Mat4 composed(const SceneObject& o) {
    const Mat4 local = composeTransform(o.localPosition(), o.localRotation(), o.localScale());
    return o.parent() ? composed(*o.parent()) * local : local;
}
Quat composedRotation(const SceneObject& o) {
    return o.parent() ? composedRotation(*o.parent()) * o.localRotation() : o.localRotation();
}
Vec3 composedScale(const SceneObject& o) {
    return o.parent() ? composedScale(*o.parent()) * o.localScale() : o.localScale();
}

}  // namespace

TEST(FrameWalk, CachedWorldTransformsFollowEveryChangeAboveAndAtAnObject) {
    Engine engine;
    auto& scene = engine.scene();
    auto& root = scene.create("Root");
    auto& mid = scene.create("Mid", &root);
    auto& leaf = scene.create("Leaf", &mid);
    auto& other = scene.create("Other");
    root.setLocalPosition({1, 2, 3});
    mid.setLocalEulerAngles({0, 90, 0});
    mid.setLocalPosition({0, 0, 2});
    leaf.setLocalPosition({1, 0, 0});
    other.setLocalPosition({-5, 0, 0});
    other.setLocalEulerAngles({30, 0, 0});

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"root moves", [&] { root.setLocalPosition({4, 0, 0}); }},
        {"root turns", [&] { root.setLocalEulerAngles({0, 45, 10}); }},
        {"root scales", [&] { root.setLocalScale({2, 1, 0.5f}); }},
        {"mid moves in world space", [&] { mid.setPosition({0, 1, 0}); }},
        {"leaf turns in world space", [&] { leaf.setRotation(fromEuler({0, 0, 90})); }},
        {"leaf takes a pose", [&] { leaf.setPose({3, 3, 3}, fromEuler({10, 20, 30})); }},
        {"mid moves under other, keeping its world pose", [&] { mid.setParent(&other); }},
        {"other moves", [&] { other.setPosition({0, -2, 7}); }},
        {"mid back to root, keeping its local pose", [&] { mid.setParent(&root, false); }},
        {"root moves again", [&] { root.translate({0, 0, -1}); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        (void)leaf.position();  // read before, so that a stale cache would show
        const unsigned version = leaf.worldVersion();
        change.apply();
        EXPECT_NE(leaf.worldVersion(), version);
        EXPECT_EQ(leaf.localToWorld(), composed(leaf));
        EXPECT_EQ(leaf.position(), Vec3(composed(*leaf.parent()) * Vec4(leaf.localPosition(), 1)));
        EXPECT_EQ(leaf.rotation(), composedRotation(leaf));
        EXPECT_EQ(leaf.lossyScale(), composedScale(leaf));
        EXPECT_EQ(mid.localToWorld(), composed(mid));
        const unsigned read = leaf.worldVersion();
        (void)leaf.rotation();
        EXPECT_EQ(leaf.worldVersion(), read);  // reading changes nothing
    }
    const unsigned otherVersion = other.worldVersion();
    leaf.setLocalPosition({9, 9, 9});
    root.setLocalPosition({0, 0, 0});
    EXPECT_EQ(other.worldVersion(), otherVersion);  // changes elsewhere leave it alone
}
