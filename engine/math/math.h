#pragma once
// Math conventions of the game, on GLM.
//
// Left-handed world: x right, y up, z forward. Units are metres, seconds and degrees. Euler angles
// (x, y, z) rotate about z first, then x, then y; angles read back lie in [0, 360). A positive
// rotation about y turns forward (+z) towards right (+x); a positive rotation about x turns it down.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string_view>

namespace sky {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Linear RGBA colour, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

/// Looks up "white", "black", "red", "green", "blue", "yellow", "orange", "grey", "clear";
/// returns false for any other name.
bool namedColor(std::string_view name, Color& out);

namespace axis {
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 forward{0, 0, 1};
}  // namespace axis

inline constexpr Quat identityRotation() { return Quat(1, 0, 0, 0); }

/// A half-line from `origin` along `direction` (unit length when made by the engine).
struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};
    Vec3 point(float distance) const { return origin + direction * distance; }
};

/// Rotation from Euler angles in degrees (about z, then x, then y).
Quat fromEuler(Vec3 degrees);
/// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 toEuler(Quat rotation);
/// Rotation of `degrees` about `axis` (normalised inside).
Quat angleAxis(float degrees, Vec3 axis);
/// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quat lookRotation(Vec3 forward, Vec3 up = axis::up);
/// Angle in degrees between two rotations.
float angleBetween(Quat a, Quat b);
/// Angle in degrees between two directions (0 when either is zero).
float angleBetween(Vec3 a, Vec3 b);

/// Angle in [0, 360).
float normalizeAngle(float degrees);
/// Shortest signed difference from `from` to `to`, in (-180, 180].
float deltaAngle(float from, float to);
/// Interpolates angles along the shortest way (350 to 10 passes through 0); t is clamped to 0..1.
float lerpAngle(float from, float to, float t);
/// Moves an angle towards a target by at most `maxDelta` along the shortest way; lands exactly.
float moveTowardsAngle(float current, float target, float maxDelta);

/// Linear interpolation with t clamped to 0..1.
float lerp(float a, float b, float t);
Vec3 lerp(Vec3 a, Vec3 b, float t);
Color lerp(Color a, Color b, float t);
/// Spherical interpolation of rotations with t clamped to 0..1.
Quat slerp(Quat a, Quat b, float t);
/// Moves towards `target` by at most `maxDelta`; lands exactly on it.
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
/// Turns towards `target` by at most `maxDegrees`; lands exactly on it.
Quat rotateTowards(Quat current, Quat target, float maxDegrees);

float clamp01(float v);
/// Rounds halves to the even neighbour: 0.5 -> 0, 1.5 -> 2, -2.5 -> -2.
int roundHalfEven(double v);
/// Rounds halves away from zero: 0.5 -> 1, -2.5 -> -3.
int roundHalfAway(double v);
/// Clamps a wide value into the int32 range.
int saturateToInt(long long v);
/// a + b, saturating at the int32 limits instead of overflowing.
int saturatingAdd(int a, int b);

/// Translation * rotation * scale.
Mat4 composeTransform(Vec3 position, Quat rotation, Vec3 scale);

}  // namespace sky
