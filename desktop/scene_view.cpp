/*
 * Supplies what the 3D shaders and the drawing code share about one camera's view. withShading
 * splices the common GLSL into a shader's source, and setUniforms later fills the uniforms which
 * that GLSL declares, so the names in both must stay in step. transformedBox, distanceTo and sees
 * work on the CPU and decide whether a mesh needs drawing, using the same fog end as the shader.
 */
#include "desktop/scene_view.h"

#include <algorithm>
#include <array>

namespace sky::desktop {

// Fog eases in smoothly: with start 100 and end 300, uFog is (100, 0.005), so a point 200 m away
// gets t = 0.5 and an even mix with the horizon.
const char* const kSceneShading = R"(
uniform vec3 uEye;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec2 uFog;  // start, 1 / (end - start); (1e9, 0) for none
vec3 lightOn(vec3 n) {
    return mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uSunColor * max(dot(n, uToSun), 0.0);
}
vec3 lit(vec3 albedo, vec3 n) {
    return albedo * lightOn(n);
}
vec3 fogged(vec3 color, vec3 world) {
    float t = clamp((distance(world, uEye) - uFog.x) * uFog.y, 0.0, 1.0);
    return mix(color, uHorizon, t * t * (3.0 - 2.0 * t));
}
vec3 skyAlong(vec3 dir) {
    vec3 sky = mix(uHorizon, uZenith, sqrt(max(dir.y, 0.0)));
    float toward = max(dot(dir, uToSun), 0.0);
    return sky + uSunColor * (0.25 * pow(toward, 8.0) + 2.0 * pow(toward, 900.0));
}
)";

// GLSL wants #version on the first line, so the insertion follows it; the defines precede the
// functions.
std::string withShading(const char* source, const std::string& defines) {
    std::string s = source;
    const size_t lineEnd = s.find('\n') + 1;  // after the #version line
    return s.insert(lineEnd, defines + "precision highp float;\n" + kSceneShading);
}

// The box starts inside out, so that the first corner replaces both ends.
WorldBox transformedBox(const Mat4& model, Vec3 min, Vec3 max) {
    WorldBox box{Vec3(1e30f), Vec3(-1e30f)};
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
        const Vec3 world = Vec3(model * Vec4(corner, 1));
        box.min = glm::min(box.min, world);
        box.max = glm::max(box.max, world);
    }
    return box;
}

float distanceTo(const WorldBox& box, Vec3 point) {
    return glm::length(point - glm::clamp(point, box.min, box.max));
}

bool SceneView::sees(const WorldBox& box) const {
    if (fogged && distanceTo(box, eye) > fogEnd) return false;
    // Each side of the clip volume is a plane in world space: the box is out when all eight
    // corners lie beyond one of them.
    std::array<Vec4, 8> clip;
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                          (i & 4) ? box.max.z : box.min.z};
        clip[static_cast<size_t>(i)] = viewProjection * Vec4(corner, 1);
    }
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            // Comparing with w avoids a division, which would mislead for corners behind the eye.
            const bool allOut = std::all_of(clip.begin(), clip.end(), [&](const Vec4& c) { return side * c[axis] > c.w; });
            if (allOut) return false;
        }
    return true;
}

void SceneView::setUniforms(GLuint p) const {
    setVec3(uniform(p, "uEye"), eye);
    setVec3(uniform(p, "uToSun"), toSun);
    setVec3(uniform(p, "uSunColor"), sunColor);
    setVec3(uniform(p, "uSkyAmbient"), skyAmbient);
    setVec3(uniform(p, "uGroundAmbient"), groundAmbient);
    setVec3(uniform(p, "uZenith"), zenith);
    setVec3(uniform(p, "uHorizon"), horizon);
    if (fogged) {
        // The floor of 1e-3 keeps the division finite when start and end coincide.
        glUniform2f(uniform(p, "uFog"), fogStart, 1 / std::max(fogEnd - fogStart, 1e-3f));
    } else {
        glUniform2f(uniform(p, "uFog"), 1e9f, 0);
    }
    glUniformMatrix4fv(uniform(p, "uViewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
}

}  // namespace sky::desktop
