#pragma once
// Cameras: what the renderer draws from, and the projections the game asks of them.
//
// The camera looks along its object's forward (+z), with its object's up as up; scale is ignored.
// Viewport coordinates run 0..1 from the bottom-left of the camera's own viewport rectangle, screen
// coordinates are pixels of sky::Screen from its bottom-left, and the z of both is the distance in
// front of the camera measured along its forward (negative behind it).
#include <vector>

#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {

/// The part of the screen a camera draws into, as fractions 0..1 of the screen from its bottom-left.
struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
    bool operator==(const ViewportRect&) const = default;
};

/// Scene files write a viewport as [x, y, width, height], each 0..1, width and height above 0.
template <>
struct FieldCodec<ViewportRect> {
    static constexpr const char* expected = "a list of 4 numbers 0..1 [x, y, width, height] with width and height above 0";
    static bool read(const Json& j, ViewportRect& out, FieldReader& r);
};

class Camera : public Component {
public:
    float fieldOfView = 60;       // vertical, degrees
    float nearClip = 0.3f;        // metres
    float farClip = 1000;         // metres
    bool orthographic = false;
    float orthographicSize = 5;   // half the view's height in metres
    ViewportRect viewport;
    int depth = 0;                // cameras draw in increasing depth
    Color clearColor{0.19f, 0.30f, 0.47f, 1};
    /// Metres the view is drawn from off its object's position, along the object's own axes (a
    /// shake of the view that moves nothing in the world); not saved in scenes.
    Vec3 viewOffset{0, 0, 0};

    static void describe(Schema<Camera>& s);

    /// World to camera space (left-handed, looking along +z), from the object's pose moved by
    /// `viewOffset`.
    Mat4 viewMatrix() const;
    /// Camera to clip space, with the aspect of this camera's share of the screen.
    Mat4 projectionMatrix() const;
    /// Width over height of this camera's viewport in pixels.
    float aspect() const;

    /// (x, y) 0..1 across the viewport from its bottom-left, z = metres in front along forward.
    /// A point behind the camera projects mirrored, with a negative z.
    Vec3 worldToViewportPoint(Vec3 world) const;
    /// As worldToViewportPoint, with x and y in screen pixels.
    Vec3 worldToScreenPoint(Vec3 world) const;
    /// The world point at viewport (x, y) and z metres in front of the camera.
    Vec3 viewportToWorldPoint(Vec3 viewportPoint) const;
    Vec3 screenToViewportPoint(Vec3 screenPoint) const;
    Vec3 viewportToScreenPoint(Vec3 viewportPoint) const;
    /// Ray from the near plane through viewport point (x, y); the direction has unit length.
    Ray viewportPointToRay(Vec2 viewportPoint) const;
    Ray screenPointToRay(Vec2 screenPoint) const;

    /// The first active camera, in the order they were enabled, whose object is tagged
    /// "MainCamera"; nullptr when there is none.
    static Camera* main();
    /// Every active camera, by increasing depth (equal depths in the order they were enabled).
    static std::vector<Camera*> allActive();

    void onEnable() override;
    void onDisable() override;

private:
    /// Half the view's height at one metre (perspective) or in metres (orthographic).
    float halfHeightScale() const;
};

}  // namespace sky
