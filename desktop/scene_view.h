#pragma once
// What every part of a camera's picture shares: where it is seen from, which boxes it can see, the
// sun, the ambient light and the distance fog, and the GLSL that lights and fogs a pixel the same
// way in every shader of the 3D picture.
#include <string>

#include "desktop/gl.h"
#include "engine/math/math.h"

namespace sky::desktop {

/// An axis-aligned box in world space.
struct WorldBox {
    Vec3 min{0}, max{0};
};

/// The world box around the object-space box from `min` to `max` placed by `model`.
WorldBox transformedBox(const Mat4& model, Vec3 min, Vec3 max);
/// Metres from `point` to the nearest point of `box` (0 inside it).
float distanceTo(const WorldBox& box, Vec3 point);

/// One camera's view of the scene for a frame.
struct SceneView {
    Mat4 viewProjection{1};
    Vec3 eye{0};             // the camera's position
    bool fogged = true;      // false for a map's top-down view, which shows everything crisp
    float fogStart = 0, fogEnd = 1;  // metres: no fog before, only fog from there on
    // The sun and the sky's light.
    Vec3 toSun{0, 1, 0};
    Vec3 sunColor{1};
    Vec3 skyAmbient{0.45f}, groundAmbient{0.2f};
    Vec3 zenith{0.2f, 0.3f, 0.5f}, horizon{0.8f};  // the fog takes the horizon's colour

    /// False when `box` is wholly outside the view volume, or (fogged) wholly beyond the fog.
    bool sees(const WorldBox& box) const;
    /// Sets the uniforms that kSceneShading reads on the bound `program`.
    void setUniforms(GLuint program) const;
};

/// GLSL ES 3.00 (highp) functions for the shaders of the 3D picture, after the #version line:
/// `vec3 lit(vec3 albedo, vec3 normal)` (sun and ambient; `vec3 lightOn(vec3 normal)` the light
/// alone, which lit multiplies the albedo by), `vec3 fogged(vec3 color, vec3 world)`
/// and `vec3 skyAlong(vec3 direction)` (the sky's colour seen along a unit direction).
extern const char* const kSceneShading;

/// `source` with `defines` (lines of "#define ...") and `kSceneShading` after its #version line.
std::string withShading(const char* source, const std::string& defines = "");

}  // namespace sky::desktop
