/*
 * Works out a camera's view and projection matrices from its object's pose, converts points
 * between world, viewport and screen space, and keeps the list of enabled cameras. The point
 * conversions do not go through the matrices: they combine the object's pose with
 * halfHeightScale() and aspect(), and the screen versions add only the viewport rectangle and
 * pixel size. viewOffset enters viewMatrix() alone, so points and rays are measured from the
 * unshaken pose. onEnable() and onDisable() maintain the list that main() and allActive() read.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/engine_state.h"
#include "engine/core/screen.h"

namespace sky {
namespace {

// The engine's cameras in the order they were enabled; onDisable always runs before a camera ends.
struct ActiveCameras {
    std::vector<Camera*> cameras;
};
std::vector<Camera*>& activeCameras() { return engineState<ActiveCameras>().cameras; }

// Depth that stands in for 0 so that a point in the camera's own plane projects far off instead
// of to infinity.
constexpr float kMinDepth = 1e-6f;

bool inUnitRange(float v) { return v >= 0.0f && v <= 1.0f; }

}  // namespace

bool FieldCodec<ViewportRect>::read(const Json& j, ViewportRect& out, FieldReader& r) {
    Vec4 v;
    bool ok = j.is_array() && j.size() == 4;
    for (size_t i = 0; ok && i < 4; ++i) {
        ok = j[i].is_number();
        if (ok) v[static_cast<int>(i)] = j[i].get<float>();
    }
    // The numbers in v are looked at only when all four were read, and `out` is written only after
    // every check has passed.
    ok = ok && inUnitRange(v.x) && inUnitRange(v.y) && v.z > 0 && v.z <= 1 && v.w > 0 && v.w <= 1;
    if (!ok) return r.fail(expected), false;
    out = {v.x, v.y, v.z, v.w};
    return true;
}

void Camera::describe(Schema<Camera>& s) {
    s.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("viewport", &Camera::viewport)
        .field("depth", &Camera::depth)
        .field("clearColor", &Camera::clearColor);
}

float Camera::aspect() const {
    // A viewport half the width of a 1920 x 1080 screen gives 960 / 1080, about 0.89.
    return (viewport.width * static_cast<float>(Screen::width())) /
           (viewport.height * static_cast<float>(Screen::height()));
}

Mat4 Camera::viewMatrix() const {
    const SceneObject& o = object();
    return glm::inverse(composeTransform(o.position() + o.rotation() * viewOffset, o.rotation(), Vec3(1)));
}

Mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect();
        return glm::orthoLH(-w, w, -h, h, nearClip, farClip);
    }
    return glm::perspectiveLH(glm::radians(fieldOfView), aspect(), nearClip, farClip);
}

float Camera::halfHeightScale() const {
    // For a 60 degree field of view this is tan(30 degrees), about 0.577, so 10 m ahead half the
    // view is 5.77 m high.
    return orthographic ? orthographicSize : std::tan(glm::radians(fieldOfView) * 0.5f);
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    const SceneObject& o = object();
    const Vec3 local = glm::inverse(o.rotation()) * (world - o.position());
    float halfHeight = halfHeightScale();
    if (!orthographic) {
        // Only the divisor is kept away from 0, with its sign; the z returned is the true depth.
        // Behind the camera the negative scale flips both x and y.
        const float depthForScale = std::abs(local.z) < kMinDepth ? std::copysign(kMinDepth, local.z) : local.z;
        halfHeight *= depthForScale;
    }
    return {0.5f + local.x / (2.0f * halfHeight * aspect()), 0.5f + local.y / (2.0f * halfHeight), local.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
    const SceneObject& o = object();
    // The inverse of worldToViewportPoint(): viewport y 1 lands halfHeight above the axis and y 0
    // as far below it.
    const float halfHeight = halfHeightScale() * (orthographic ? 1.0f : v.z);
    const Vec3 local{(v.x * 2.0f - 1.0f) * halfHeight * aspect(), (v.y * 2.0f - 1.0f) * halfHeight, v.z};
    return o.position() + o.rotation() * local;
}

Vec3 Camera::viewportToScreenPoint(Vec3 v) const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // With viewport x 0.5 and width 0.5 on a screen 1920 wide, v.x 0.5 gives (0.5 + 0.25) * 1920 =
    // 1440.
    return {(viewport.x + v.x * viewport.width) * w, (viewport.y + v.y * viewport.height) * h, v.z};
}

Vec3 Camera::screenToViewportPoint(Vec3 s) const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {(s.x / w - viewport.x) / viewport.width, (s.y / h - viewport.y) / viewport.height, s.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }

Ray Camera::viewportPointToRay(Vec2 v) const {
    const Vec3 origin = viewportToWorldPoint({v.x, v.y, nearClip});
    // Perspective needs nearClip above 0: at 0 the origin would be the object's own position,
    // leaving no direction to normalize.
    const Vec3 direction = orthographic ? object().forward() : glm::normalize(origin - object().position());
    return {origin, direction};
}

Ray Camera::screenPointToRay(Vec2 s) const {
    const Vec3 v = screenToViewportPoint({s.x, s.y, 0});
    return viewportPointToRay({v.x, v.y});
}

Camera* Camera::main() {
    for (Camera* c : activeCameras())
        if (c->object().compareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allActive() {
    std::vector<Camera*> out = activeCameras();
    // Sorts a copy, because main() depends on the shared list staying in enabling order.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

// A camera that is disabled and enabled again goes to the back of the list, which can change what
// main() returns.
void Camera::onEnable() { activeCameras().push_back(this); }

void Camera::onDisable() { std::erase(activeCameras(), this); }

}  // namespace sky
