#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "kits/path/path_follower.h"

using namespace sky;

namespace {

constexpr float kFrame = 0.1f;

class PathTest : public testing::Test {
protected:
    Engine engine;
    SceneObject& car = engine.scene().create("Car");
    PathFollower& follower = car.add<PathFollower>();

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.tick(kFrame);
    }
};

TEST_F(PathTest, DrivesAStraightPathAtItsSpeedFacingAlongItAndStopsAtTheEnd) {
    follower.points = {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}};
    follower.loop = false;
    follower.speed = 10;
    frames(1);  // starts, then moves one frame
    frames(10);
    EXPECT_NEAR(follower.distance(), 11 * kFrame * 10, 1e-3);
    EXPECT_NEAR(car.position().z, follower.distance(), 0.05f);
    EXPECT_NEAR(glm::dot(car.forward(), Vec3(0, 0, 1)), 1, 1e-4);
    EXPECT_NEAR(follower.length(), 100, 0.01f);

    frames(100);
    EXPECT_TRUE(follower.finished());
    EXPECT_NEAR(car.position().z, 100, 1e-3);
}

TEST_F(PathTest, PauseKeepsThePlaceOnThePathAndResumeGoesOnFromThere) {
    follower.points = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}};
    follower.speed = 5;
    frames(5);
    follower.pause();
    const Vec3 where = car.position();
    const float along = follower.distance();
    frames(20);
    EXPECT_EQ(car.position(), where);
    EXPECT_EQ(follower.distance(), along);
    follower.resume();
    frames(2);
    EXPECT_NEAR(follower.distance(), along + 2 * kFrame * 5, 1e-3);
}

TEST_F(PathTest, ALoopingPathCurvesThroughEveryPointAndWrapsToTheStart) {
    const std::vector<Vec3> square{{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}};
    follower.setPoints(square);
    // The curve passes through every point: each lies on the sampled curve.
    for (const Vec3& p : square) {
        float best = 1e9f;
        for (float m = 0; m < follower.length(); m += 0.25f) best = std::min(best, glm::distance(follower.pointAt(m), p));
        EXPECT_LT(best, 0.3f) << p.x << "," << p.z;
    }
    // A curve through the corners is no shorter than the square's 160 m, and it stays close to it
    // (no loops or wild swings); it wraps at both ends.
    EXPECT_GE(follower.length(), 160);
    EXPECT_LT(follower.length(), 180);
    EXPECT_NEAR(glm::distance(follower.pointAt(follower.length() + 3), follower.pointAt(3)), 0, 1e-3);
    EXPECT_NEAR(glm::distance(follower.pointAt(-3), follower.pointAt(follower.length() - 3)), 0, 1e-3);
}

TEST_F(PathTest, APathOfOnePointOrNoneLeavesTheObjectWhereItIs) {
    car.setPosition({7, 0, 7});
    frames(3);
    EXPECT_EQ(car.position(), Vec3(7, 0, 7));
    follower.setPoints({{1, 2, 3}});
    frames(3);
    EXPECT_EQ(car.position(), Vec3(1, 2, 3));
    EXPECT_EQ(follower.length(), 0);
}

}  // namespace

namespace {

TEST_F(PathTest, AShortTurnBetweenStraightRunsStaysInsideTheCornerAndTheRunsStayStraight) {
    // A street corner: 100 m east, a 6 m turn, 100 m north, each run given by its two ends and a
    // point 3 m short of the turn. The runs stay on their lines and the turn does not swing out into
    // the crossing street (beyond x = 106) or back across its own lane.
    follower.loop = false;
    follower.setPoints({{0, 0, 0}, {97, 0, 0}, {100, 0, 0}, {106, 0, 6}, {106, 0, 9}, {106, 0, 106}});
    for (float m = 0; m <= follower.length(); m += 0.5f) {
        const Vec3 p = follower.pointAt(m);
        if (p.x < 97) EXPECT_NEAR(p.z, 0, 0.05f) << m;
        if (p.z > 9) EXPECT_NEAR(p.x, 106, 0.05f) << m;
        EXPECT_LE(p.x, 106.3f) << m;
        EXPECT_GE(p.z, -0.3f) << m;
    }
    EXPECT_LT(follower.length(), 97 + 3 + 8.5f + 3 + 97 + 0.5f);
}

TEST_F(PathTest, AGrownPathDrawsTheSameCurveAsOneGivenWholeKeepsItsDistanceAndLetsGoOfWhatIsBehind) {
    // The corner of the test above, given in two pieces while the car drives the first.
    const std::vector<Vec3> first{{0, 0, 0}, {97, 0, 0}, {100, 0, 0}};
    const std::vector<Vec3> second{{106, 0, 6}, {106, 0, 9}, {106, 0, 106}};
    SceneObject& whole = engine.scene().create("Whole");
    PathFollower& reference = whole.add<PathFollower>();
    reference.loop = follower.loop = false;
    std::vector<Vec3> all = first;
    all.insert(all.end(), second.begin(), second.end());
    reference.setPoints(all);
    follower.speed = 10;
    follower.setPoints(first);
    frames(5);  // 5 m along, having started
    const float at = follower.distance();
    follower.extend(second);
    EXPECT_EQ(follower.distance(), at);
    EXPECT_NEAR(follower.length(), reference.length(), 1e-3f);
    for (float m = 0; m <= reference.length(); m += 5) EXPECT_LT(glm::distance(follower.pointAt(m), reference.pointAt(m)), 1e-3f) << m;
    EXPECT_NEAR(follower.remaining(), reference.length() - at, 1e-3f);

    // Far along the second run, the first is let go of; distances keep their meaning.
    frames(180);
    const float far = follower.distance();
    follower.forgetBehind(20);
    EXPECT_LT(follower.points.size(), all.size());
    EXPECT_EQ(follower.distance(), far);
    EXPECT_LT(glm::distance(follower.pointAt(far + 3), reference.pointAt(far + 3)), 1e-3f);
    EXPECT_LT(glm::distance(car.position(), reference.pointAt(far)), 1e-3f);
    frames(200);
    EXPECT_TRUE(follower.finished());
    EXPECT_LT(glm::distance(car.position(), Vec3(106, 0, 106)), 1e-3f);
}

}  // namespace
