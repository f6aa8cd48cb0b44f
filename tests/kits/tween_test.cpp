/*
 * Real engine frames drive tweens here, and the tests compare where objects stand, and which
 * completions ran, after a counted number of frames. Starting a tween through the module returns a
 * handle; easing, delay and completion are chained onto it before the next frame advances it.
 * Engine ticks then move the object, write the exact target at the end, drop the tween and call
 * its completion. The fixture holds the registry, log, engine and module that its tests share, and
 * their declaration order matters for teardown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "kits/tween/tweens.h"

using namespace sky;

namespace {

constexpr float kFrame = 0.1f;  // seconds per test frame: a 1 s tween takes ten frames

// What a completion binding calls.
struct Arrival : Component {
    int count = 0;
    void arrived() { ++count; }
    // The name given here is the one arrivedOn looks up, and it also appears in the error logged
    // when the component is gone.
    static void describe(Schema<Arrival>& s) { s.op("Arrived", &Arrival::arrived); }
};

// Starts a tween from inside a frame, the way game components do.
struct StartsTweenOnFrame : Component {
    // Read in onFrame, not on creation, so a test can still set it on the reference that add
    // returns before the first tick.
    float seconds = 1;
    bool done = false;
    void onFrame() override {
        // Without this guard a new tween would start in each frame and the object would keep
        // restarting.
        if (done) return;
        done = true;
        Tweens::get().move(object(), Vec3(10, 0, 0), seconds);
    }
};

// Members are built in declaration order and destroyed in reverse, so the engine goes before the
// log and the registry it uses.
class TweenTest : public testing::Test {
protected:
    // Declared before the engine: components in the scene point at its types until the engine ends.
    ComponentRegistry registry;
    CapturingLog log;
    Engine engine;
    Tweens& tweens = engine.addModule<Tweens>();

    // Only Arrival needs registering, because arrivedOn finds it by name. StartsTweenOnFrame is
    // added by its type alone.
    TweenTest() { registry.add<Arrival>("Arrival"); }

    // The position is local: under a parent, it counts from the parent and takes on its rotation
    // and scale.
    SceneObject& make(const std::string& name, Vec3 at = Vec3(0), SceneObject* parent = nullptr) {
        SceneObject& o = engine.scene().create(name, parent);
        o.setLocalPosition(at);
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.tick(kFrame);
    }
    // Builds the data form of a completion, a target and an operation, as opposed to a lambda. The
    // result of find is dereferenced at once, so both strings must match the registered names. The
    // target is held through a Ref, which lets a test destroy the component before the call comes.
    Binding arrivedOn(Arrival& a) {
        Binding b;
        b.target = Ref<Component>(a);
        b.operation = registry.find("Arrival")->operation("Arrived");
        return b;
    }
};

void expectNear(Vec3 actual, Vec3 expected, const std::string& what, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// At t = 0.5 this is 1 - 2^-5 = 0.96875. At t = 1 it gives only 1 - 2^-10, about 0.999, so the
// landing cases expect the target itself and not this formula.
float outExpo(float t) { return 1 - std::exp2(-10 * t); }

}  // namespace

// ---- easing and timing ----

TEST_F(TweenTest, EasedPositionOverFramesAndExactLanding) {
    // One axis rises, one falls and one stands still, so a wrong sign or a mixed-up axis shows.
    // Linear at 10% gives (2, 1, 3).
    const Vec3 from(1, 2, 3), to(11, -8, 3);
    struct Case {
        const char* what;
        bool linear;  // else the default, exponential ease-out
        int frames;
        // Exactly 1 means the tween has landed, which selects the strict branch below.
        float fraction;
    };
    const Case cases[] = {
        {"linear, 0%", true, 0, 0},
        {"linear, 10%", true, 1, 0.1f},
        {"linear, 50%", true, 5, 0.5f},
        {"linear, 90%", true, 9, 0.9f},
        {"linear, 100%", true, 10, 1},
        {"linear, after the end", true, 13, 1},
        {"expo-out, 10%", false, 1, outExpo(0.1f)},
        {"expo-out, 50%: far ahead of linear", false, 5, 0.96875f},
        {"expo-out, 90%", false, 9, outExpo(0.9f)},
        {"expo-out, 100%", false, 10, 1},
    };
    for (const Case& c : cases) {
        SceneObject& o = make(c.what, from);
        Tween t = tweens.move(o, to, 1.0f);
        // The easing is set through the handle after the move was made but before any frame has
        // advanced it, so it holds for the whole move.
        if (c.linear) t.ease(Ease::Linear);
        frames(c.frames);
        // Comparing floats for equality works because the landing rows hold a literal 1, while the
        // largest computed value, outExpo(0.9), is about 0.998.
        if (c.fraction == 1) {
            EXPECT_EQ(o.position(), to) << c.what;  // exactly, not nearly
            EXPECT_FALSE(tweens.isTweening(o)) << c.what;
        } else {
            expectNear(o.position(), from + (to - from) * c.fraction, c.what);
            EXPECT_TRUE(tweens.isTweening(o)) << c.what;
        }
        o.destroy();
    }
}

// The first frame already reaches 100 * (1 - 2^-1) = 50 and the ninth about 99.8. The curve alone
// would end near 99.9, so standing on exactly 100 after the tenth frame shows that the last step
// writes the target.
TEST_F(TweenTest, ExpoOutStaysShortOfTheTargetUntilTheLastFrame) {
    SceneObject& o = make("Hand");
    tweens.move(o, Vec3(100, 0, 0), 1.0f);
    float last = 0;
    for (int f = 1; f < 10; ++f) {
        frames(1);
        EXPECT_GT(o.position().x, last) << "frame " << f;
        EXPECT_LT(o.position().x, 100) << "frame " << f;
        EXPECT_GT(o.position().x, 10.0f * f) << "ahead of linear at frame " << f;
        last = o.position().x;
    }
    frames(1);
    EXPECT_EQ(o.position().x, 100);
}

// Adding up float frame times can end a hair under the duration, which must not cost an extra
// frame. The 0.3 s case does not divide evenly: three frames make 0.9 s, so the fourth lands.
TEST_F(TweenTest, LandsOnTheFrameItsTimeIsUpDespiteFloatFrameTimes) {
    struct Case {
        float frame;
        int frames;  // frames of a 1 s move
    };
    for (const Case& c : {Case{0.02f, 50}, Case{1.0f / 60, 60}, Case{0.1f, 10}, Case{0.3f, 4}}) {
        SceneObject& o = make("Hand");
        int landedAt = 0;
        tweens.move(o, Vec3(1, 0, 0), 1.0f).onComplete([&] { landedAt = static_cast<int>(Time::frame()); });
        // The frame that will advance the tween first. Counting from it inclusively, a landing in
        // frame first + 49 makes 50 frames.
        const long long first = Time::frame() + 1;
        // One frame more than expected, so a late landing is reported as one too many instead of
        // leaving landedAt at 0.
        for (int i = 0; i < c.frames + 1; ++i) engine.tick(c.frame);
        EXPECT_EQ(landedAt - first + 1, c.frames) << "frame time " << c.frame;
        o.destroy();
    }
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenItEnds) {
    SceneObject& o = make("Strip", Vec3(0, 0, 0));
    // Frame 3 ends the delay and frame 13 ends the move. Five frames after the delay the object is
    // halfway from 4 to 10, at 7; a start read when the tween was made would give 5.
    Tween t = tweens.move(o, Vec3(10, 0, 0), 1.0f).ease(Ease::Linear).delay(0.3f);
    frames(2);
    EXPECT_EQ(o.position(), Vec3(0, 0, 0));
    EXPECT_TRUE(tweens.isTweening(t));  // waiting counts as tweening
    o.setPosition(Vec3(4, 0, 0));       // moved by something else during the delay
    frames(1);                          // the delay ends: the start is read now
    expectNear(o.position(), Vec3(4, 0, 0), "start read after the delay");
    frames(5);
    expectNear(o.position(), Vec3(7, 0, 0), "halfway from where it stood when it started");
    frames(4);
    EXPECT_TRUE(tweens.isTweening(o));
    frames(1);  // 0.3 s + 1 s
    EXPECT_EQ(o.position(), Vec3(10, 0, 0));
    EXPECT_FALSE(tweens.isTweening(o));
}

// NaN has its own row because every ordered comparison with it is false, so a plain test for "zero
// or less" would let it through.
TEST_F(TweenTest, ZeroOrBrokenTimesLandOnTheNextAdvanceThenComplete) {
    const float times[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float seconds : times) {
        SceneObject& o = make("Jump");
        int completed = 0;
        // The completion refers to a local of this loop turn, so it has to run, or be dropped with
        // the object, before the turn is over.
        tweens.moveLocal(o, Vec3(5, 6, 7), seconds).onComplete([&] { ++completed; });
        EXPECT_EQ(o.localPosition(), Vec3(0)) << seconds;  // not at once
        frames(1);
        EXPECT_EQ(o.localPosition(), Vec3(5, 6, 7)) << seconds;
        EXPECT_EQ(completed, 1) << seconds;
        o.destroy();
    }
}

TEST_F(TweenTest, ATweenMadeDuringAFrameFirstAdvancesInTheNextFrame) {
    SceneObject& o = make("Hand");
    // With a duration of zero the tween lands on its first advance, so the landing frame shows
    // exactly when that advance happened.
    o.add<StartsTweenOnFrame>().seconds = 0;
    frames(1);  // made in onFrame: its own frame does not count
    EXPECT_EQ(o.position(), Vec3(0));
    EXPECT_TRUE(tweens.isTweening(o));
    frames(1);
    EXPECT_EQ(o.position(), Vec3(10, 0, 0));
}

TEST_F(TweenTest, TimeScaleSlowsTweens) {
    SceneObject& o = make("Strip");
    tweens.moveLocalX(o, 10, 1.0f).ease(Ease::Linear);
    // Ten frames now add 10 * 0.1 * 0.001 = 0.001 s to the tween, which is 0.01 of the 10 units.
    Time::setScale(0.001f);
    frames(10);  // one real second is a thousandth of the move
    EXPECT_NEAR(o.localPosition().x, 0.01f, 1e-5f);
    // Back at full speed, nine frames bring the total to 0.901 s, still short of the end, and the
    // tenth passes 1 s.
    Time::setScale(1);
    frames(9);
    EXPECT_TRUE(tweens.isTweening(o));
    frames(1);
    EXPECT_EQ(o.localPosition().x, 10);
}

TEST_F(TweenTest, HiddenObjectsKeepMoving) {
    SceneObject& o = make("Hand");
    o.hide();
    tweens.move(o, Vec3(3, 0, 0), 0.5f);
    frames(5);
    EXPECT_EQ(o.position(), Vec3(3, 0, 0));
}

// ---- spaces ----

TEST_F(TweenTest, WorldAndLocalMovesUnderAMovedRotatedParent) {
    struct Case {
        const char* what;
        bool world;
    };
    for (const Case& c : {Case{"world", true}, Case{"local", false}}) {
        SceneObject& parent = make(std::string("Parent ") + c.what, Vec3(10, 0, 0));
        parent.setLocalEulerAngles(Vec3(0, 90, 0));
        parent.setLocalScale(Vec3(2, 2, 2));
        SceneObject& child = make("Child", Vec3(1, 0, 0), &parent);
        const Vec3 target(0, 3, 4);
        const Vec3 worldStart = child.position(), localStart = child.localPosition();
        Tween t = c.world ? tweens.move(child, target, 1.0f) : tweens.moveLocal(child, target, 1.0f);
        t.ease(Ease::Linear);

        // The world move is expected at (5, 1.5, 1) and the local one at (0.5, 1.5, 2).
        frames(5);  // halfway along a straight line in its own space
        if (c.world)
            expectNear(child.position(), (worldStart + target) * 0.5f, c.what);
        else
            expectNear(child.localPosition(), (localStart + target) * 0.5f, c.what);

        // This drags the child along. A world move must make up for the shift in the frames that
        // remain, while a local move must keep its local line and ignore it.
        parent.setPosition(Vec3(-20, 0, 0));  // the parent moves during the tween
        frames(5);
        if (c.world) {
            // Compared with a tolerance, since a world position passes through the parent's
            // rotation and scale. The local target is compared exactly.
            expectNear(child.position(), target, "a world move lands on its world target");
        } else {
            EXPECT_EQ(child.localPosition(), target) << c.what;
            expectNear(child.position(), parent.transformPoint(target), "a local move goes along with its parent");
        }
        parent.destroy();
    }
}

TEST_F(TweenTest, MoveLocalXLeavesYAndZToOthers) {
    SceneObject& parent = make("Panel", Vec3(0, 5, 0));
    SceneObject& strip = make("Strip", Vec3(100, 1, 2), &parent);
    tweens.moveLocalX(strip, strip.localPosition().x - 970, 0.5f).ease(Ease::Linear);
    for (int f = 1; f <= 5; ++f) {
        // Only x is handed back unchanged. A tween that wrote the whole vector from its own start
        // would undo the new y and z in the same frame.
        strip.setLocalPosition(Vec3(strip.localPosition().x, 1.0f + f, 2.0f * f));  // someone else moves y and z
        frames(1);
        EXPECT_NEAR(strip.localPosition().x, 100 - 970 * (f / 5.0f), 1e-3f) << "frame " << f;
        EXPECT_EQ(strip.localPosition().y, 1.0f + f) << "frame " << f;
        EXPECT_EQ(strip.localPosition().z, 2.0f * f) << "frame " << f;
    }
    EXPECT_EQ(strip.localPosition().x, -870);
    EXPECT_FALSE(tweens.isTweening(strip));
}

// ---- completion ----

TEST_F(TweenTest, CompletionRunsOnceAfterTheFinalPosition) {
    SceneObject& o = make("Strip");
    SceneObject& panel = make("Panel");
    Arrival& arrival = panel.add<Arrival>();
    std::vector<Vec3> seenAt;
    std::vector<bool> stillTweening;
    tweens.move(o, Vec3(0, -970, 0), 0.5f).onComplete([&] {
        seenAt.push_back(o.position());
        stillTweening.push_back(tweens.isTweening(o));
    });
    tweens.move(panel, Vec3(0, -970, 0), 0.5f).onComplete(arrivedOn(arrival));
    frames(4);
    EXPECT_TRUE(seenAt.empty());
    EXPECT_EQ(arrival.count, 0);
    frames(1);
    EXPECT_EQ(seenAt, std::vector<Vec3>{Vec3(0, -970, 0)});
    EXPECT_EQ(stillTweening, std::vector<bool>{false});
    EXPECT_EQ(arrival.count, 1);
    // Time enough for a completion that wrongly repeats to show in both counters.
    frames(10);
    EXPECT_EQ(seenAt.size(), 1u);
    EXPECT_EQ(arrival.count, 1);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(TweenTest, AThrowingCompletionIsOneErrorLineAndTheOthersGoOn) {
    SceneObject& a = make("A");
    SceneObject& b = make("B");
    int heard = 0;
    // This tween is made first, so its exception comes up before the completion of the other one
    // has had its turn.
    tweens.move(a, Vec3(1, 0, 0), 0.2f).onComplete([] { throw std::runtime_error("bad call"); });
    tweens.move(b, Vec3(2, 0, 0), 0.2f).onComplete([&] { ++heard; });
    frames(2);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(b.position(), Vec3(2, 0, 0));
    EXPECT_EQ(log.errors(), 1);
    EXPECT_TRUE(log.contains("A tween completion: bad call"));
}

TEST_F(TweenTest, ACompletionBindingToAGoneComponentIsOneErrorLine) {
    SceneObject& o = make("Strip");
    SceneObject& panel = make("Panel");
    Arrival& arrival = panel.add<Arrival>();
    tweens.move(o, Vec3(1, 0, 0), 0.2f).onComplete(arrivedOn(arrival));
    // An empty binding on the same object is the second kind of failure. Each of the two
    // completions is expected to log one line, which makes the two errors below.
    tweens.move(o, Vec3(1, 0, 0), 0.2f).onComplete(Binding{});
    // The panel goes at the end of the next frame and the tweens land in the second, so the
    // component is gone when its completion is called.
    panel.destroy();
    frames(2);
    EXPECT_EQ(o.position(), Vec3(1, 0, 0));
    EXPECT_EQ(log.errors(), 2);
    EXPECT_TRUE(log.contains("call of Arrived on a destroyed component"));
    EXPECT_TRUE(log.contains("Strip tween completion: the completion call names no operation"));
}

TEST_F(TweenTest, ACompletionMayStartTweensOnTheSameObjectDuringTheWalk) {
    SceneObject& hand = make("Hand");
    SceneObject& other = make("Other");
    std::vector<SceneObject*> crowd;
    for (int i = 0; i < 40; ++i) crowd.push_back(&make("Crowd" + std::to_string(i)));
    int otherDone = 0, secondDone = 0;
    // Runs inside the first frame's walk, after the hand has landed. Its own tween has ended by
    // then, so isTweening is true below only because of the one just added.
    tweens.move(hand, Vec3(1, 0, 0), 0.1f).onComplete([&] {
        // Enough new tweens that the list must grow while it is being walked.
        for (SceneObject* c : crowd) tweens.move(*c, Vec3(0, 1, 0), 0.1f);
        tweens.move(hand, Vec3(1, 1, 0), 0.2f).ease(Ease::Linear).onComplete([&] { ++secondDone; });
        EXPECT_TRUE(tweens.isTweening(hand));
    });
    // Made after the hand's tween, so it shows whether the walk still reaches later entries once
    // the list has grown.
    tweens.move(other, Vec3(5, 0, 0), 0.1f).onComplete([&] { ++otherDone; });
    frames(1);
    EXPECT_EQ(hand.position(), Vec3(1, 0, 0));  // the new tween waits for the next frame
    EXPECT_EQ(otherDone, 1);
    // The crowd's 0.1 s moves land in this frame, while the hand has done 0.1 s of its 0.2 s.
    frames(1);
    expectNear(hand.position(), Vec3(1, 0.5f, 0), "second move halfway");
    for (SceneObject* c : crowd) EXPECT_EQ(c->position(), Vec3(0, 1, 0));
    frames(1);
    EXPECT_EQ(hand.position(), Vec3(1, 1, 0));
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(log.errors(), 0);
}

// ---- several tweens, cancelling, destruction ----

TEST_F(TweenTest, TwoTweensOnOneObjectBothRunAndTheLaterWinsEachFrame) {
    SceneObject& o = make("Strip");
    std::vector<std::string> ended;
    tweens.moveLocalX(o, 10, 1.0f).ease(Ease::Linear).onComplete([&] { ended.push_back("first"); });
    frames(2);
    EXPECT_NEAR(o.localPosition().x, 2, 1e-4f);
    tweens.moveLocalX(o, -10, 0.5f).ease(Ease::Linear).onComplete([&] { ended.push_back("second"); });
    // Frame 3: the first moves to 3, then the second reads 3 as its start and goes 1/5 of the way.
    frames(1);
    EXPECT_NEAR(o.localPosition().x, 3 + (-10 - 3) * 0.2f, 1e-4f);
    // The second tween lands in frame 7. The first also writes 7 in that frame, but it goes
    // earlier in the walk and is overwritten with -10.
    frames(4);
    EXPECT_EQ(o.localPosition().x, -10);
    EXPECT_EQ(ended, std::vector<std::string>{"second"});
    EXPECT_TRUE(tweens.isTweening(o));
    // The first is still running and takes the object back onto its own line.
    frames(1);
    // Eight frames of the first move from 0 to 10: it works from its own start and elapsed time,
    // not from where the object was left.
    EXPECT_NEAR(o.localPosition().x, 8, 1e-4f);
    frames(2);
    EXPECT_EQ(o.localPosition().x, 10);
    EXPECT_EQ(ended, (std::vector<std::string>{"second", "first"}));
}

TEST_F(TweenTest, CancelStopsWhereItIsWithoutCompletion) {
    SceneObject& a = make("A");
    SceneObject& b = make("B");
    int completed = 0;
    auto count = [&] { ++completed; };
    // The handle is kept as a plain TweenId, which is enough to cancel or query the tween later.
    TweenId first = tweens.move(a, Vec3(10, 0, 0), 1.0f).ease(Ease::Linear).onComplete(count);
    // Still waiting out its delay when the first is cancelled, so it is the one tween that
    // cancelAll finds and counts.
    tweens.move(a, Vec3(0, 10, 0), 1.0f).delay(5).onComplete(count);
    tweens.move(b, Vec3(0, 0, 10), 1.0f).onComplete(count);
    frames(3);
    EXPECT_TRUE(tweens.cancel(first));
    EXPECT_FALSE(tweens.cancel(first));
    EXPECT_FALSE(tweens.isTweening(first));
    EXPECT_TRUE(tweens.isTweening(a));  // the delayed one
    EXPECT_EQ(tweens.cancelAll(a), 1);
    EXPECT_FALSE(tweens.isTweening(a));
    const Vec3 stoppedAt = a.position();
    expectNear(stoppedAt, Vec3(3, 0, 0), "where it was cancelled");
    // Ten seconds, well past the 5 s delay and 1 s move, so a delayed tween that survived would
    // move the object.
    frames(100);
    EXPECT_EQ(a.position(), stoppedAt);
    EXPECT_EQ(b.position(), Vec3(0, 0, 10));
    EXPECT_EQ(completed, 1);  // b only
    // A default id names no tween, so there is nothing to cancel.
    EXPECT_FALSE(tweens.cancel(TweenId{}));
}

TEST_F(TweenTest, ADestroyedObjectEndsItsTweenSilently) {
    struct Case {
        const char* what;
        // Zero also selects the delay case: the tween then gets a 0.5 s delay and has not begun to
        // move.
        int framesBefore;  // frames run before the destruction is requested
    };
    const Case cases[] = {{"destroyed mid-move", 3}, {"destroyed in the frame it would land", 9}, {"destroyed during the delay", 0}};
    for (const Case& c : cases) {
        SceneObject& parent = make(c.what);
        SceneObject& o = make("Hand", Vec3(0), &parent);
        SceneObject& bystander = make("Bystander");
        int completed = 0;
        TweenId id = tweens.move(o, Vec3(1, 0, 0), 1.0f).delay(c.framesBefore == 0 ? 0.5f : 0).onComplete([&] {
            ++completed;
        });
        // Needs 15 of the 20 later frames, so it shows that ending one tween does not disturb the
        // walk over the others.
        tweens.move(bystander, Vec3(2, 0, 0), 1.5f);
        frames(c.framesBefore);
        // Only the parent is destroyed directly. The tween on its child has to count as ended at
        // once, although the objects stay until the next frame is over.
        parent.destroy();  // the tree goes at the end of the next frame
        EXPECT_FALSE(tweens.isTweening(id)) << c.what;
        frames(20);
        EXPECT_EQ(completed, 0) << c.what;
        EXPECT_FALSE(tweens.isTweening(id)) << c.what;
        EXPECT_EQ(bystander.position(), Vec3(2, 0, 0)) << c.what;
        bystander.destroy();
    }
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(TweenTest, OptionsGivenAfterTheEndAreIgnored) {
    SceneObject& o = make("Hand");
    Tween t = tweens.move(o, Vec3(1, 0, 0), 0);
    frames(1);
    int completed = 0;
    // The handle outlives its tween. Options on it must neither run the callback nor bring the
    // tween back with a new delay.
    t.onComplete([&] { ++completed; }).delay(1).ease(Ease::Linear);
    frames(5);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(o.position(), Vec3(1, 0, 0));
}

// Uses no fixture because TweenTest adds the module itself. Here the lookup has to fail first and
// then find the very module that was added.
TEST(TweensModule, IsReportedMissingWhenTheEngineHasNone) {
    Engine engine;
    EXPECT_THROW(Tweens::get(), MissingReference);
    Tweens& added = engine.addModule<Tweens>();
    EXPECT_EQ(&Tweens::get(), &added);
}
