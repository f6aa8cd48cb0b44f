#include "engine/math/math.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace sky {
namespace {
constexpr float kDeg = 180.0f / glm::pi<float>();
constexpr float kRad = glm::pi<float>() / 180.0f;
}  // namespace

bool namedColor(std::string_view name, Color& out) {
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named table[] = {
        {"white", Color::white()},          {"black", Color::black()},   {"red", Color::red()},
        {"green", Color::green()},          {"blue", Color::blue()},     {"yellow", Color::yellow()},
        {"orange", {1.0f, 0.5f, 0.0f, 1}},  {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"clear", Color::clear()},
    };
    for (const auto& n : table) {
        if (n.name == name) {
            out = n.color;
            return true;
        }
    }
    return false;
}

Quat fromEuler(Vec3 d) {
    const Quat qx = glm::angleAxis(d.x * kRad, axis::right);
    const Quat qy = glm::angleAxis(d.y * kRad, axis::up);
    const Quat qz = glm::angleAxis(d.z * kRad, axis::forward);
    return glm::normalize(qy * qx * qz);
}

Vec3 toEuler(Quat q) {
    // With R = Ry * Rx * Rz, row 1 of R is (cos x sin z, cos x cos z, -sin x) and column 2 is
    // (sin y cos x, -sin x, cos y cos x). GLM matrices index [column][row]. Reading x through atan2
    // keeps it exact near straight up or down, where asin loses most of its digits.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto r = [&](int row, int col) { return m[col][row]; };
    const float cosX = std::sqrt(r(0, 2) * r(0, 2) + r(2, 2) * r(2, 2));
    const float x = std::atan2(-r(1, 2), cosX);
    float y, z;
    if (cosX > 1e-6f) {
        y = std::atan2(r(0, 2), r(2, 2));
        z = std::atan2(r(1, 0), r(1, 1));
    } else {
        // Looking straight up or down: z folds into y.
        y = std::atan2(-r(2, 0), r(0, 0));
        z = 0;
    }
    return {normalizeAngle(x * kDeg), normalizeAngle(y * kDeg), normalizeAngle(z * kDeg)};
}

Quat angleAxis(float degrees, Vec3 a) {
    if (glm::length(a) < 1e-9f) return identityRotation();
    return glm::angleAxis(degrees * kRad, glm::normalize(a));
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    if (glm::length(forward) < 1e-9f) return identityRotation();
    const Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.9f ? axis::up : axis::forward, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

float angleBetween(Quat a, Quat b) {
    // atan2 of the relative rotation keeps small angles exact, where acos of a dot product near 1
    // cannot tell anything below about 0.04 degrees from zero.
    const Quat rel = glm::inverse(glm::normalize(a)) * glm::normalize(b);
    const float s = glm::length(Vec3(rel.x, rel.y, rel.z));
    return 2.0f * std::atan2(s, std::abs(rel.w)) * kDeg;
}

float angleBetween(Vec3 a, Vec3 b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-9f || lb < 1e-9f) return 0;
    return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)) * kDeg;
}

float normalizeAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    return a >= 360.0f ? 0.0f : a;
}

float deltaAngle(float from, float to) {
    float d = normalizeAngle(to - from);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float lerpAngle(float from, float to, float t) { return from + deltaAngle(from, to) * clamp01(t); }

float moveTowardsAngle(float current, float target, float maxDelta) {
    const float d = deltaAngle(current, target);
    if (std::abs(d) <= maxDelta) return target;
    return current + (d > 0 ? maxDelta : -maxDelta);
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }
Color lerp(Color a, Color b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Quat slerp(Quat a, Quat b, float t) { return glm::slerp(a, b, clamp01(t)); }

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

Quat rotateTowards(Quat current, Quat target, float maxDegrees) {
    const float angle = angleBetween(current, target);
    if (angle <= maxDegrees || angle == 0.0f) return target;
    return glm::slerp(current, target, maxDegrees / angle);
}

namespace {
// Converting a double outside the range of long long is undefined; clamp first. NaN reads as 0.
int saturateRounded(double rounded) {
    if (std::isnan(rounded)) return 0;
    return static_cast<int>(std::clamp(rounded, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}
}  // namespace

int roundHalfEven(double v) { return saturateRounded(std::nearbyint(v)); }

int roundHalfAway(double v) { return saturateRounded(std::round(v)); }

int saturateToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

int saturatingAdd(int a, int b) { return saturateToInt(static_cast<long long>(a) + b); }

Mat4 composeTransform(Vec3 position, Quat rotation, Vec3 scale) {
    Mat4 m = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
    return glm::scale(m, scale);
}

}  // namespace sky
