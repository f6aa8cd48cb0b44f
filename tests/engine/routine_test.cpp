/*
 * Checks when routines start, resume and end, by letting coroutines write events into a component
 * while the test advances the engine by hand. Each event carries the frame in which it was
 * written, so one string comparison proves both that a step ran and when. A routine's first step
 * runs inside start(); the later ones run inside engine.tick().
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

using namespace sky;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Recorder : Component {
    std::vector<std::string> events;
    void record(std::string e) { events.push_back(e + "@" + std::to_string(Time::frame())); }
};

// The mark is taken by value so that it lives in the coroutine frame; the caller's temporary
// string is gone by the time the wait ends.
Routine waitThenMark(Recorder& r, float seconds, std::string mark) {
    r.record("begin");
    co_await wait(seconds);
    r.record(mark);
}

struct Fixture : testing::Test {
    Engine engine;
    // The engine has to be declared first: members initialise in order, and both references come
    // out of it.
    SceneObject& object = engine.scene().create("Thing");
    Recorder& rec = object.add<Recorder>();
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.tick(dt);
    }
};

}  // namespace

TEST_F(Fixture, RoutineRunsToFirstWaitAtOnce) {
    rec.start(waitThenMark(rec, 1.0f, "end"));
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0], "begin@0");
}

TEST_F(Fixture, WaitResumesAtTheFirstFrameWhoseGameTimeHasPassed) {
    // Frames of 0.25 s: started at t=0, wait(1) ends in frame 4 (t=1.0), not frame 3 (t=0.75).
    struct Case { float scale; float wait; float dt; long long frame; };
    // Game time per frame is dt times scale: 0.25 * 0.5 = 0.125 s, so a wait of 1 s ends in frame
    // 8. A wait of 0 still suspends and resumes in frame 1.
    for (Case c : {Case{1, 1.0f, 0.25f, 4}, Case{1, 0.0f, 0.25f, 1}, Case{0.5f, 1.0f, 0.25f, 8},
                   Case{0.001f, 0.01f, 0.25f, 40}}) {
        Engine e;
        auto& r = e.scene().create("R").add<Recorder>();
        e.setTimeScale(c.scale);
        r.start(waitThenMark(r, c.wait, "end"));
        for (int i = 0; i < 100 && r.events.size() < 2; ++i) e.tick(c.dt);
        ASSERT_EQ(r.events.size(), 2u) << "scale " << c.scale;
        EXPECT_EQ(r.events[1], "end@" + std::to_string(c.frame)) << "scale " << c.scale << " wait " << c.wait;
    }
}

TEST_F(Fixture, HidingTheObjectEndsItsRoutines) {
    rec.start(waitThenMark(rec, 0.1f, "end"));
    object.hide();
    // Twenty frames are about 0.33 s, well past the 0.1 s wait, and showing the object again does
    // not revive the routine.
    frames(20);
    object.show();
    frames(20);
    EXPECT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(engine.routineCount(), 0);
}

TEST_F(Fixture, RoutineBelongsToTheComponentItWasStartedOn) {
    auto& other = engine.scene().create("Other");
    auto& owner = other.add<Recorder>();
    owner.start(waitThenMark(rec, 0.1f, "end"));  // body writes to rec, but owner owns it
    object.hide();
    frames(10);
    EXPECT_EQ(rec.events.size(), 2u);
    rec.events.clear();
    object.show();
    owner.start(waitThenMark(rec, 0.1f, "end"));
    other.hide();
    frames(10);
    EXPECT_EQ(rec.events.size(), 1u);
}

TEST_F(Fixture, RoutineThatHidesItsOwnObjectFinishesItsStepThenEnds) {
    auto body = [](Recorder& r) -> Routine {
        co_await wait(0);
        r.object().hide();
        r.record("after-hide");
        co_await wait(0);
        r.record("never");
    };
    rec.start(body(rec));
    frames(5);
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0], "after-hide@1");
    EXPECT_EQ(engine.routineCount(), 0);
}

TEST_F(Fixture, RoutineOnHiddenObjectDoesNotStart) {
    CapturingLog log;
    object.hide();
    // Not even the part before the first wait may run, so "begin" is missing too.
    rec.start(waitThenMark(rec, 0, "end"));
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(log.errors(), 1);
}

TEST_F(Fixture, ExceptionInRoutineIsLoggedAndEndsOnlyThatRoutine) {
    CapturingLog log;
    auto failing = []() -> Routine {
        co_await wait(0);
        throw MissingReference("empty reference to Text");
    };
    rec.start(failing());
    rec.start(waitThenMark(rec, 0.05f, "end"));
    frames(10);
    EXPECT_EQ(log.count("Thing Recorder.routine: empty reference to Text"), 1);
    EXPECT_EQ(rec.events.back().substr(0, 3), "end");
}
