/*
 * Checks the engine's angle, rotation, rounding and stepping helpers against tables and short
 * loops of worked values. Rotations are compared by the angle between them through one shared
 * helper, while results that must land on a target are compared exactly. The stepping loops feed
 * each result back in as the next start, and a cap on their steps makes a helper that never
 * arrives fail the test instead of hanging it. The tests share no state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/math/math.h"

using namespace sky;

namespace {

// Two rotations are the same when they turn every direction the same way.
void expectSameRotation(Quat a, Quat b, float toleranceDegrees = 0.01f) {
    // A quaternion and its negation are the same rotation, so comparing component by component
    // would reject equal rotations.
    EXPECT_LT(angleBetween(a, b), toleranceDegrees) << "rotations differ";
}

}  // namespace

// The round trip compares rotations, not angles, because several triples name one rotation. At a
// pitch of 90 yaw and roll turn about the same line, so {90, 30, 0} may come back with other
// numbers.
TEST(Math, EulerAnglesRoundTripThroughRotations) {
    const Vec3 cases[] = {
        {0, 0, 0},    {30, 0, 0},    {0, 45, 0},  {0, 0, 60},     {10, 20, 30},   {350, 10, 270},
        {80, 170, 5}, {89.9f, 30, 45}, {90, 30, 0}, {270, 200, 0}, {275, 120, 15}, {359, 359, 359},
    };
    for (const Vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << e.x << ", " << e.y << ", " << e.z);
        const Quat q = fromEuler(e);
        const Vec3 back = toEuler(q);
        for (int i = 0; i < 3; ++i) {
            // The range is half open: a full turn has to come back as 0, not as 360.
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        expectSameRotation(fromEuler(back), q);
    }
}

TEST(Math, EulerAxesFollowTheLeftHandedConvention) {
    // Yaw turns forward towards right; pitch turns it down; roll turns right towards up.
    const Vec3 yawed = fromEuler({0, 90, 0}) * axis::forward;
    EXPECT_NEAR(yawed.x, 1, 1e-5);
    const Vec3 pitched = fromEuler({90, 0, 0}) * axis::forward;
    EXPECT_NEAR(pitched.y, -1, 1e-5);
    const Vec3 rolled = fromEuler({0, 0, 90}) * axis::right;
    EXPECT_NEAR(rolled.y, 1, 1e-5);
    // Roll is applied first, then pitch, then yaw.
    expectSameRotation(fromEuler({20, 30, 40}),
                       angleAxis(30, axis::up) * angleAxis(20, axis::right) * angleAxis(40, axis::forward));
}

TEST(Math, AnglesFrom350To10GoThroughZero) {
    // Halfway between 350 and 10 is 0 (or 360), never 180.
    EXPECT_NEAR(normalizeAngle(lerpAngle(350, 10, 0.5f)), 0, 1e-4);
    EXPECT_NEAR(lerpAngle(350, 10, 0.25f), 355, 1e-4);
    EXPECT_NEAR(normalizeAngle(lerpAngle(350, 10, 1)), 10, 1e-4);
    EXPECT_NEAR(lerpAngle(350, 10, 7), lerpAngle(350, 10, 1), 1e-4);  // t is clamped
    EXPECT_NEAR(deltaAngle(350, 10), 20, 1e-4);
    EXPECT_NEAR(deltaAngle(10, 350), -20, 1e-4);

    float a = 350;
    std::vector<float> path;
    for (int i = 0; i < 10 && a != 10.0f; ++i) {
        a = moveTowardsAngle(a, 10, 6);
        path.push_back(normalizeAngle(a));
    }
    // The short way is 20 degrees: three full steps of 6 reach 356, 2 and 8, and a fourth covers
    // the remaining 2.
    ASSERT_EQ(path.size(), 4u);
    EXPECT_NEAR(path[0], 356, 1e-4);
    EXPECT_NEAR(path[1], 2, 1e-4);
    EXPECT_NEAR(path[2], 8, 1e-4);
    EXPECT_EQ(a, 10.0f);  // lands exactly on the target
}

TEST(Math, RoundingHalvesEvenAndAway) {
    struct Case {
        double value;
        int even;
        int away;
    };
    const Case cases[] = {
        {0.5, 0, 1},   {1.5, 2, 2},   {2.5, 2, 3},   {3.5, 4, 4},     {-0.5, 0, -1},  {-1.5, -2, -2},
        {-2.5, -2, -3}, {2.4999, 2, 2}, {2.5001, 3, 3}, {124.5, 124, 125}, {125.5, 126, 126}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundHalfEven(c.value), c.even) << c.value;
        EXPECT_EQ(roundHalfAway(c.value), c.away) << c.value;
    }
}

// 3e9 fits a 64-bit integer but not an int, and 1e19 fits neither. Converting such a double to an
// integer type is undefined in C++, so the limit has to be applied before the conversion.
TEST(Math, RoundingSaturatesOutsideTheIntRange) {
    // Values beyond what a 64-bit integer holds must not overflow on the way to int.
    const double huge[] = {3e9, 1e19, 1e300, std::numeric_limits<double>::infinity()};
    for (double v : huge) {
        EXPECT_EQ(roundHalfEven(v), INT_MAX) << v;
        EXPECT_EQ(roundHalfAway(v), INT_MAX) << v;
        EXPECT_EQ(roundHalfEven(-v), INT_MIN) << -v;
        EXPECT_EQ(roundHalfAway(-v), INT_MIN) << -v;
    }
    // NaN compares false with both limits, so a range check alone does not catch it; the rule is
    // that it becomes 0.
    EXPECT_EQ(roundHalfEven(std::nan("")), 0);
    EXPECT_EQ(roundHalfAway(std::nan("")), 0);
}

// The rows sit on both sides of the edge: INT_MAX - 5 plus 5 is still exact, plus 6 is one too
// many and stops. Operands of opposite sign can't overflow, so INT_MAX + INT_MIN is simply -1.
TEST(Math, SaturatingAddStopsAtTheLimits) {
    struct Case {
        int a, b, sum;
    };
    const Case cases[] = {
        {INT_MAX, 1, INT_MAX},       {INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, -1, INT_MIN},
        {INT_MIN, INT_MIN, INT_MIN}, {INT_MAX, INT_MIN, -1},      {INT_MAX - 5, 5, INT_MAX},
        {INT_MAX - 5, 6, INT_MAX},   {1000, -2500, -1500},        {INT_MIN + 1, -1, INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST(Math, MoveTowardsLandsExactlyOnTheTarget) {
    float f = 0;
    int steps = 0;
    while (f != 1.0f && steps < 100) f = moveTowards(f, 1.0f, 0.3f), ++steps;
    // The values go 0.3, 0.6, 0.9 and then 1, because the last step is cut short to the 0.1 that
    // is left.
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(moveTowards(5.0f, -1.0f, 2.5f), 2.5f);

    const Vec3 target{3, -4, 12};
    Vec3 v{0, 0, 0};
    steps = 0;
    while (v != target && steps < 100) v = moveTowards(v, target, 5.0f), ++steps;
    EXPECT_EQ(steps, 3);  // 13 metres at 5 a step
    EXPECT_EQ(v, target);
    // The step is a length along the line to the target, not an amount for each axis.
    EXPECT_NEAR(glm::length(moveTowards(Vec3{0, 0, 0}, target, 5.0f)), 5.0f, 1e-5);
}

TEST(Math, RotateTowardsTurnsByAtMostTheStepAndLandsExactly) {
    const Quat start = fromEuler({0, 0, 0});
    const Quat target = fromEuler({0, 100, 0});
    const Quat first = rotateTowards(start, target, 30);
    EXPECT_NEAR(angleBetween(start, first), 30, 1e-2);
    EXPECT_NEAR(angleBetween(first, target), 70, 1e-2);

    Quat q = start;
    int steps = 0;
    while (q != target && steps < 100) q = rotateTowards(q, target, 30), ++steps;
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(q, target);

    // Tiny steps, as a turn at 250 degrees a second makes at time scale 0.001, still hold.
    const Quat near = fromEuler({0, 0.02f, 0});
    // The cosine of half this angle rounds to exactly 1 in a float, so an angle taken from it
    // alone would be 0 and the turn would stall.
    EXPECT_NEAR(angleBetween(start, near), 0.02f, 1e-4);
    EXPECT_NEAR(angleBetween(start, rotateTowards(start, near, 0.005f)), 0.005f, 1e-4);
}

TEST(Math, LerpClampsItsFactor) {
    EXPECT_EQ(lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_EQ(lerp(2.0f, 4.0f, 0.5f), 3.0f);
    EXPECT_EQ(lerp(2.0f, 4.0f, 3.0f), 4.0f);
    EXPECT_EQ(lerp(Vec3{0, 0, 0}, Vec3{0, 50, 10}, 0.1f), (Vec3{0, 5, 1}));
    EXPECT_EQ(lerp(Color::black(), Color::white(), 2.0f), Color::white());
}
