#include "desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "desktop/mesh_builder.h"
#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/physics/physics_world.h"
#include "engine/render/line_renderer.h"

namespace sky::desktop {
namespace {

// Has to agree with the array sizes and the loop bound written as 4 in kMeshFragment; raising it
// here alone would give the shader lights it has no room for.
constexpr int kMaxPointLights = 4;
constexpr const char* kEmissionKeyword = "_EMISSION";

// Every mesh of a shape is one instance of a draw: its transform, normal matrix, colour and
// emission come per instance (MeshInstance).
const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec3 aNormals0;
layout(location = 7) in vec3 aNormals1;
layout(location = 8) in vec3 aNormals2;
layout(location = 9) in vec4 aColor;
layout(location = 10) in vec3 aEmission;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec3 vEmission;
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(aNormals0, aNormals1, aNormals2) * aNormal;
    vColor = aColor;
    vEmission = aEmission;
    gl_Position = uViewProjection * world;
}
)";

const char* kMeshFragment = R"(#version 300 es
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec3 vEmission;
uniform int uPointCount;
uniform vec4 uPointPlace[4];  // xyz position, w range
uniform vec3 uPointColor[4];
out vec4 outColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 c = lit(vColor.rgb, n);
    for (int i = 0; i < 4; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPlace[i].xyz - vWorld;
        float distance = length(d);
        float fade = clamp(1.0 - distance / uPointPlace[i].w, 0.0, 1.0);
        c += vColor.rgb * uPointColor[i] * fade * fade * max(dot(n, d / max(distance, 1e-4)), 0.0);
    }
    outColor = vec4(fogged(c + vEmission, vWorld), vColor.a);
}
)";

// A convex piece of the screen (NDC corners, a fan), at the depth uDepth (the far plane or just in
// front of it, behind everything drawn before it); the near and far points of each pixel's view ray
// are affine across the screen, so they are worked out at the corners.
const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInverseViewProjection;
uniform vec2 uCorners[12];
uniform float uDepth;
out vec3 vNear;
out vec3 vFar;
void main() {
    vec2 ndc = uCorners[gl_VertexID];
    vec4 nearPoint = uInverseViewProjection * vec4(ndc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
    vNear = nearPoint.xyz / nearPoint.w;
    vFar = farPoint.xyz / farPoint.w;
    gl_Position = vec4(ndc, uDepth, 1.0);
}
)";

// The sky and the plane y = 0 under it, in three programs (PART 0 the sky, 1 the land, 2 the sea),
// each drawn over only its own piece of the screen (drawSky), so that a pixel works out only the
// look of what it shows.
const char* kSkyFragment = R"(#version 300 es
in vec3 vNear;
in vec3 vFar;
uniform vec3 uGround;
out vec4 outColor;
void main() {
    vec3 dir = normalize(vFar - vNear);
    vec3 color;
#if PART == 0
    color = skyAlong(dir);
#else
    // The plane y = 0, fogged like everything else all the way to the horizon's colour: ground
    // in 4 m tiles under the city (evened out where they are finer than the pixels), the sea
    // all round it out to the horizon.
    float t = vNear.y > 0.0 ? -vNear.y / min(dir.y, -1e-6) : 0.0;
    vec3 hit = vNear + dir * t;
#if PART == 1
    vec2 tiles = hit.xz / 4.0;
    vec2 w = fwidth(tiles);
    float fine = clamp(max(w.x, w.y) * 2.0 - 0.5, 0.0, 1.0);
    float tile = mix(mod(floor(tiles.x) + floor(tiles.y), 2.0), 0.5, fine);
    color = fogged(uGround * (0.9 + 0.1 * tile), hit);
#else
    // Water seen flat mirrors more of the sky, with a slow swell that calms with distance
    // (farther off its waves would be finer than the pixels).
    float swell = 0.03 * exp(-t / 400.0);
    vec3 n = normalize(vec3(swell * sin(hit.x * 0.05 + hit.z * 0.02), 1.0, swell * sin(hit.z * 0.045)));
    float facing = 1.0 - max(-dot(dir, n), 0.0);
    vec3 sky = skyAlong(reflect(dir, n));
    vec3 water = lit(vec3(0.10, 0.24, 0.33), n);
    color = fogged(mix(water, sky, 0.25 + 0.7 * pow(facing, 4.0)), hit);
#endif
#endif
    outColor = vec4(color, 1.0);
}
)";

// Line vertices are already in world space, so there is no model matrix. Plain lines pass a soft
// coordinate of zero at every corner, which keeps their full alpha.
const char* kLineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aSoft;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec2 vSoft;
void main() {
    vColor = aColor;
    vSoft = aSoft;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// A glow line's light falls off smoothly from its middle to its rim.
const char* kLineFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec2 vSoft;
out vec4 outColor;
void main() {
    float light = clamp(1.0 - dot(vSoft, vSoft), 0.0, 1.0);
    outColor = vec4(vColor.rgb, vColor.a * light);
}
)";

Vec3 rgb(Color c) { return {c.r, c.g, c.b}; }

// A convex polygon's corners in order; the sky's pieces of the screen have at most twelve.
using Polygon = std::vector<Vec4>;
constexpr size_t kSkyCorners = 12;

// The parts of `polygon` where the affine `side` of a corner is >= 0 and < 0, sharing the corners
// where they meet (Sutherland-Hodgman), so that no pixel falls between them.
template <class Side>
std::pair<Polygon, Polygon> split(const Polygon& polygon, Side side) {
    Polygon in, out;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vec4 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        const float sa = side(a), sb = side(b);
        (sa >= 0 ? in : out).push_back(a);
        if ((sa >= 0) != (sb >= 0)) {
            const Vec4 cut = a + (b - a) * (sa / (sa - sb));
            in.push_back(cut);
            out.push_back(cut);
        }
    }
    return {in, out};
}

// Where, on the screen, the ground plane y = 0 is seen: the whole screen with each corner's
// x, y in NDC and z the height its view ray falls by from the near plane to the far one (the
// ray looks down where it is above 0), ready to be cut along the horizon.
Polygon screenWithFall(const Mat4& inverse) {
    Polygon screen;
    for (const Vec2 c : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}}) {
        const Vec4 nearPoint = inverse * Vec4(c, -1, 1), farPoint = inverse * Vec4(c, 1, 1);
        screen.push_back({c, nearPoint.y / nearPoint.w - farPoint.y / farPoint.w, 0});
    }
    return screen;
}

// Takes 45% of the zenith colour and 55% of a pale haze; a black zenith still gives a horizon of
// about (0.48, 0.50, 0.52).
Vec3 horizonOf(Color zenith) { return glm::mix(rgb(zenith), Vec3{0.88f, 0.91f, 0.95f}, 0.55f); }

const Vec3 kGroundColor{0.36f, 0.40f, 0.33f};
// Without a directional light in the scene: a sun high in the south-west, somewhat dimmed.
const Vec3 kDefaultToSun = glm::normalize(Vec3{-0.35f, 0.85f, -0.4f});
constexpr float kDefaultSunIntensity = 0.75f;
// The fog: nothing at first, fully the horizon's colour at kFogEnd metres (or the camera's far
// clip, when nearer); the city is 2 km across, so from the street its far edge is in the fog.
// Above kOpenSkyFrom metres the picture reaches farther, kReachPerHeight metres more for every
// metre higher, past the camera's far clip, up to kFarthestReach: from high over downtown the
// city is seen out to the sea's horizon.
constexpr float kFogEnd = 700;
constexpr float kFogStartShare = 0.25f;
constexpr float kOpenSkyFrom = 60;
constexpr float kReachPerHeight = 4;
constexpr float kFarthestReach = 4000;
// How far above a map camera it still sees (the tallest towers).
constexpr float kMapHeadroom = 2000;
// The map's arrow, as a share of the map's half height.
constexpr float kMarkerSize = 0.09f;

// The box of a built-in shape around its centre, before the object's transform.
Vec3 halfExtent(MeshShape shape) {
    // drawMeshes() culls and sorts by these boxes, so they must enclose what buildMesh() makes; a
    // box too small would drop meshes that are still in view.
    switch (shape) {
        case MeshShape::Capsule:
        case MeshShape::Cylinder: return {0.5f, 1, 0.5f};
        case MeshShape::Plane: return {5, 0, 5};
        case MeshShape::Box:
        case MeshShape::Sphere: break;
    }
    return Vec3(0.5f);
}

// An orthographic camera counts as a map when it looks down by more than about 44 degrees (the
// sine of that angle is 0.7).
bool isMap(const Camera& camera) { return camera.orthographic && camera.object().forward().y < -0.7f; }

}  // namespace

GlMesh SceneRenderer::upload(const MeshData& data) {
    GlMesh m = uploadMesh(data.vertices, data.indices);
    floatAttribute(0, 3, offsetof(MeshVertex, position), sizeof(MeshVertex));
    floatAttribute(1, 3, offsetof(MeshVertex, normal), sizeof(MeshVertex));
    for (GLuint a = 2; a <= 10; ++a) glVertexAttribDivisor(a, 1);  // the instance's attributes
    glBindVertexArray(0);
    return m;
}

SceneRenderer::~SceneRenderer() {
    for (GlMesh& m : meshes_) releaseMesh(m);
    glDeleteBuffers(1, &lineBuffer_);
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteProgram(meshProgram_);
    for (GLuint p : skyPrograms_) glDeleteProgram(p);
    glDeleteProgram(lineProgram_);
}

bool SceneRenderer::init(std::string& error) {
    meshProgram_ = buildProgram("mesh", kMeshVertex, withShading(kMeshFragment).c_str(), error);
    for (size_t part = 0; part < skyPrograms_.size() && meshProgram_ != 0; ++part) {
        const std::string what = std::array{"sky", "land", "sea"}[part];
        skyPrograms_[part] = buildProgram(what.c_str(), kSkyVertex,
                                          withShading(kSkyFragment, "#define PART " + std::to_string(part) + "\n").c_str(), error);
        if (skyPrograms_[part] == 0) return false;
    }
    if (meshProgram_ != 0) lineProgram_ = buildProgram("line", kLineVertex, kLineFragment, error);
    if (lineProgram_ == 0 || !statics_.init(error) || !shadows_.init(error) || !models_.init(error)) return false;

    const MeshShape shapes[] = {MeshShape::Box, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cylinder,
                                MeshShape::Plane};
    for (MeshShape shape : shapes) meshes_[static_cast<size_t>(shape)] = upload(buildMesh(shape));

    glGenBuffers(1, &instanceBuffer_);
    glGenVertexArrays(1, &emptyVao_);
    GLint depthBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    depthStep_ = 1.0f / static_cast<float>((1u << std::clamp(depthBits, 16, 24)) - 1);
    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    glGenBuffers(1, &lineBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    floatAttribute(0, 3, offsetof(LineVertex, position), sizeof(LineVertex));
    floatAttribute(1, 4, offsetof(LineVertex, color), sizeof(LineVertex));
    floatAttribute(2, 2, offsetof(LineVertex, soft), sizeof(LineVertex));
    glBindVertexArray(0);
    return true;
}

void SceneRenderer::gather(const Scene& scene) {
    frame_.opaque.clear();
    frame_.transparent.clear();
    frame_.models.clear();
    frame_.all.clear();
    frame_.statics.clear();
    frame_.lines.clear();
    frame_.sun = nullptr;
    frame_.points.clear();
    const auto ours = [&](const Component& c) { return &c.object().scene() == &scene; };
    for (const MeshRenderer* mesh : RenderList<MeshRenderer>::active()) {
        if (!ours(*mesh)) continue;
        (mesh->model ? frame_.models : mesh->material.color().a < 1 ? frame_.transparent : frame_.opaque).push_back(mesh);
        frame_.all.push_back(mesh);
    }
    for (const StaticMesh* mesh : RenderList<StaticMesh>::active())
        if (ours(*mesh)) frame_.statics.push_back(mesh);
    for (const LineRenderer* line : RenderList<LineRenderer>::active())
        if (ours(*line)) frame_.lines.push_back(line);
    for (const Light* light : RenderList<Light>::active()) {
        if (!ours(*light)) continue;
        if (light->type == LightType::Directional) {
            if (frame_.sun == nullptr) frame_.sun = light;
        } else if (static_cast<int>(frame_.points.size()) < kMaxPointLights) {
            frame_.points.push_back(light);
        }
    }
}

void SceneRenderer::render(const Scene& scene, int width, int height) {
    Animator::poseWaiting();  // the people's bones, posed only for the picture
    gather(scene);
    models_.collect();
    counts_ = {};
    counts_.uploads = statics_.gather(frame_.statics);
    const std::vector<Camera*> cameras = Camera::allActive();
    if (!cameras.empty())
        shadows_.gather(frame_.all, Engine::current().module<PhysicsWorld>(), cameras.front()->object().position());
    glEnable(GL_SCISSOR_TEST);
    for (size_t i = 0; i < cameras.size(); ++i) drawCamera(*cameras[i], width, height, i == 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    counts_.cameras = static_cast<int>(cameras.size());
}

SceneView SceneRenderer::viewOf(const Camera& camera) const {
    SceneView v;
    Mat4 projection = camera.projectionMatrix();
    if (isMap(camera)) {
        const float h = camera.orthographicSize, w = h * camera.aspect();
        projection = glm::orthoLH(-w, w, -h, h, camera.nearClip - kMapHeadroom, camera.farClip);
        v.fogged = false;
    }
    v.eye = camera.object().position();
    v.fogEnd = std::min(kFogEnd, camera.farClip);
    if (!camera.orthographic) {
        const float above = v.eye.y - kOpenSkyFrom;
        const float reach = std::min(kFarthestReach, kFogEnd + kReachPerHeight * above);
        if (above > 0 && reach > v.fogEnd) {
            if (reach > camera.farClip)
                projection = glm::perspectiveLH(glm::radians(camera.fieldOfView), camera.aspect(), camera.nearClip, reach);
            v.fogEnd = reach;
        }
    }
    v.viewProjection = projection * camera.viewMatrix();
    v.fogStart = v.fogEnd * kFogStartShare;
    if (const Light* sun = frame_.sun) {
        v.toSun = -sun->object().forward();
        v.sunColor = rgb(sun->color) * sun->intensity;
    } else {
        v.toSun = kDefaultToSun;
        v.sunColor = Vec3(kDefaultSunIntensity);
    }
    v.zenith = rgb(camera.clearColor);
    v.horizon = horizonOf(camera.clearColor);
    // Ambient light from above takes a little of the sky's colour, from below of the ground's.
    v.skyAmbient = glm::mix(Vec3(0.45f), v.horizon, 0.3f);
    v.groundAmbient = kGroundColor * 0.6f;
    return v;
}

void SceneRenderer::drawCamera(const Camera& camera, int width, int height, bool first) {
    const ViewportRect& vp = camera.viewport;
    const auto x = static_cast<GLint>(std::lround(vp.x * static_cast<float>(width)));
    const auto y = static_cast<GLint>(std::lround(vp.y * static_cast<float>(height)));
    const auto w = static_cast<GLsizei>(std::lround(vp.width * static_cast<float>(width)));
    const auto h = static_cast<GLsizei>(std::lround(vp.height * static_cast<float>(height)));
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);

    const SceneView view = viewOf(camera);
    const bool coversScreen = x <= 0 && y <= 0 && x + w >= width && y + h >= height;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    const StaticGeometry::Drawn statics = statics_.draw(view);
    counts_.statics += statics.meshes;
    counts_.staticDraws += statics.draws;
    counts_.staticTriangles += statics.triangles;
    drawMeshes(frame_.opaque, view);
    counts_.meshes += models_.draw(frame_.models, view, frame_.points);
    if (first || !coversScreen) drawSky(view);
    counts_.shadows += shadows_.draw(view);
    drawLines(view);
    drawMeshes(frame_.transparent, view);
    if (isMap(camera)) drawMarker(camera, view);
}

void SceneRenderer::drawSky(const SceneView& view) {
    // After the opaque geometry, behind it: only the pixels nothing covers are shaded. The screen
    // is cut along the horizon (where view rays run level) into the sky above and the plane y = 0
    // below; below it the city's ground is the rectangle under the city, drawn first and just in
    // front of the far plane, so that the sea drawn after it over all the rest only shades the
    // pixels the ground left (its depth test spares them).
    const Mat4 inverse = glm::inverse(view.viewProjection);
    const Polygon screen = screenWithFall(inverse);
    const auto [sky, below] = split(screen, [](Vec4 c) { return -c.z; });
    Polygon land = below;
    const WorldBox city = statics_.extent();
    if (city.min.x < city.max.x) {
        // The ground's rectangle on the screen: in clip space cut by the near plane, then into NDC
        // and cut to the part below the horizon (its straight edges stay straight on the screen).
        Polygon ground;
        for (const Vec2 c : {Vec2{city.min.x, city.min.z}, Vec2{city.max.x, city.min.z}, Vec2{city.max.x, city.max.z},
                             Vec2{city.min.x, city.max.z}})
            ground.push_back(view.viewProjection * Vec4(c.x, 0, c.y, 1));
        ground = split(ground, [](Vec4 c) { return c.z + c.w - 1e-4f * std::abs(c.w); }).first;
        land.clear();
        for (size_t i = 0; i < below.size() && !ground.empty(); ++i) {
            const Vec4 a = below[i], b = below[(i + 1) % below.size()];
            // Each edge of the part below the horizon, as the side a point of the screen is on.
            const Vec2 edge = Vec2(b) - Vec2(a);
            ground = split(ground, [&](Vec4 c) {
                         return edge.x * (c.y - a.y * c.w) - edge.y * (c.x - a.x * c.w);  // anticlockwise corners
                     }).first;
        }
        for (const Vec4& c : ground) land.push_back({Vec2(c) / c.w, 0, 0});
    }
    struct Piece {
        const Polygon& corners;
        size_t part;
        float depth;  // in NDC
        GLenum test;
    };
    // The land's depth, and the sea's just behind it, in front of the far plane by a few steps of
    // the depth buffer: less than anything within the camera's reach but the last stretch before
    // its far clip, which is in the fog's full colour as they are.
    const float landDepth = 1 - 4 * depthStep_, seaDepth = 1 - 2 * depthStep_;
    const Piece pieces[] = {{land, 1, landDepth, GL_LEQUAL}, {below, 2, seaDepth, GL_LESS}, {sky, 0, 1, GL_LEQUAL}};
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    for (const Piece& piece : pieces) {
        if (piece.corners.size() < 3) continue;
        const GLuint p = skyPrograms_[piece.part];
        glUseProgram(p);
        view.setUniforms(p);
        glUniformMatrix4fv(uniform(p, "uInverseViewProjection"), 1, GL_FALSE, &inverse[0][0]);
        setVec3(uniform(p, "uGround"), kGroundColor);
        std::array<Vec2, kSkyCorners> corners{};
        const size_t n = std::min(piece.corners.size(), kSkyCorners);
        for (size_t i = 0; i < n; ++i) corners[i] = Vec2(piece.corners[i]);
        glUniform2fv(uniform(p, "uCorners"), static_cast<GLsizei>(kSkyCorners), &corners[0].x);
        glUniform1f(uniform(p, "uDepth"), piece.depth * 2 - 1);
        glDepthFunc(piece.test);
        glDepthMask(piece.part == 1 ? GL_TRUE : GL_FALSE);  // the land keeps the sea off it
        glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(n));
    }
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void SceneRenderer::drawMeshes(const std::vector<const MeshRenderer*>& meshes, const SceneView& view) {
    if (meshes.empty()) return;
    const bool blended = meshes.front()->material.color().a < 1;
    // Opaque ones nearest first (the depth test then spares what is behind), see-through ones
    // farthest first (each blends over what is behind it).
    std::vector<std::pair<float, const MeshRenderer*>>& order = drawOrder_;
    order.clear();
    for (const MeshRenderer* mesh : meshes) {
        const Vec3 half = halfExtent(mesh->mesh);
        const WorldBox box = transformedBox(mesh->object().localToWorld(), -half, half);
        if (!view.sees(box)) continue;
        const float d = distanceTo(box, view.eye);
        order.emplace_back(blended ? -d : d, mesh);
    }
    if (order.empty()) return;
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(blended ? GL_FALSE : GL_TRUE);
    blended ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    const GLuint p = meshProgram_;
    glUseProgram(p);
    view.setUniforms(p);
    glUniform1i(uniform(p, "uPointCount"), static_cast<GLint>(frame_.points.size()));
    for (size_t i = 0; i < frame_.points.size(); ++i) {
        const Light& light = *frame_.points[i];
        const Vec3 at = light.object().position();
        const std::string index = "[" + std::to_string(i) + "]";
        glUniform4f(uniform(p, ("uPointPlace" + index).c_str()), at.x, at.y, at.z, std::max(light.range, 1e-3f));
        setVec3(uniform(p, ("uPointColor" + index).c_str()), rgb(light.color) * light.intensity);
    }

    // Runs of one shape and one winding, each one instanced draw: opaque ones grouped so (each run
    // still nearest first), see-through ones only where neighbours in the far-to-near order share
    // them, so that they still blend in order.
    if (!blended)
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second->mesh < b.second->mesh; });
    instances_.clear();
    using Run = InstanceRun;
    std::vector<Run>& runs = runs_;
    runs.clear();
    for (const auto& [distance, mesh] : order) {
        const Mat4 m = mesh->object().localToWorld();
        const glm::mat3 linear(m);
        const float determinant = glm::determinant(linear);
        if (determinant == 0) continue;  // scaled flat to nothing
        const bool glows = mesh->material.isKeywordEnabled(kEmissionKeyword);
        instances_.push_back({m, glm::transpose(glm::inverse(linear)), mesh->material.color(),
                              glows ? rgb(mesh->material.emissionColor()) : Vec3(0)});
        // A mirroring scale turns the winding round.
        const bool mirrored = determinant < 0;
        if (runs.empty() || runs.back().shape != mesh->mesh || runs.back().mirrored != mirrored)
            runs.push_back({mesh->mesh, mirrored, instances_.size() - 1, 0});
        ++runs.back().count;
    }
    if (blended == false) {
        // Within a shape, the mirrored ones come after the others (their own runs).
        std::vector<MeshInstance> sorted;
        sorted.reserve(instances_.size());
        std::vector<Run> merged;
        for (MeshShape shape : {MeshShape::Box, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cylinder, MeshShape::Plane})
            for (bool mirrored : {false, true}) {
                const size_t first = sorted.size();
                for (const Run& r : runs)
                    if (r.shape == shape && r.mirrored == mirrored)
                        sorted.insert(sorted.end(), instances_.begin() + static_cast<long>(r.first),
                                      instances_.begin() + static_cast<long>(r.first + r.count));
                if (sorted.size() > first) merged.push_back({shape, mirrored, first, sorted.size() - first});
            }
        instances_.swap(sorted);
        runs.swap(merged);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(MeshInstance)), instances_.data(),
                 GL_STREAM_DRAW);
    for (const Run& r : runs) {
        const GlMesh& gpu = meshes_[static_cast<size_t>(r.shape)];
        glBindVertexArray(gpu.vao);
        pointInstances(r.first * sizeof(MeshInstance));
        // The meshes wind so that the face's cross product points outward, which the left-handed
        // projection shows clockwise.
        glFrontFace(r.mirrored ? GL_CCW : GL_CW);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(r.count));
        counts_.meshes += static_cast<int>(r.count);
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthMask(GL_TRUE);
}

// The per-instance attributes of the bound shape's vertex array, from `offset` bytes into the
// instance buffer (bound).
void SceneRenderer::pointInstances(size_t offset) {
    constexpr size_t stride = sizeof(MeshInstance);
    for (GLuint c = 0; c < 4; ++c)
        floatAttribute(2 + c, 4, offset + offsetof(MeshInstance, model) + c * sizeof(Vec4), stride);
    for (GLuint c = 0; c < 3; ++c)
        floatAttribute(6 + c, 3, offset + offsetof(MeshInstance, normals) + c * sizeof(Vec3), stride);
    floatAttribute(9, 4, offset + offsetof(MeshInstance, color), stride);
    floatAttribute(10, 3, offset + offsetof(MeshInstance, emission), stride);
}

// The arrow stands for the map camera's parent object; a map camera without a parent gets none.
void SceneRenderer::drawMarker(const Camera& map, const SceneView& view) {
    const SceneObject* hero = map.object().parent();
    if (hero == nullptr) return;
    Vec3 ahead = hero->forward();
    // Only the heading counts, so the vertical part is removed. Looking straight up or down leaves
    // nothing to normalize, and the arrow then points along +z.
    ahead.y = 0;
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : Vec3{0, 0, 1};
    // A quarter turn in the ground plane: heading (0, 0, 1) gives the side (1, 0, 0).
    const Vec3 side{ahead.z, 0, -ahead.x};
    const Vec3 at = hero->position();
    // Tied to the map's zoom, so the arrow keeps its share of the picture: a half height of 100 m
    // gives a size of 9 m and a tip 10.8 m ahead.
    const float size = map.orthographicSize * kMarkerSize;
    lineVertices_.clear();
    // A white arrow with a red one inside it.
    for (const auto& [scale, color] : {std::pair{1.0f, Color::white()}, std::pair{0.68f, Color{0.95f, 0.2f, 0.1f, 1}}}) {
        const float s = size * scale;
        // The notch lies nearer the middle than the two back corners, so the outline is concave
        // and is split into two triangles along the line from tip to notch.
        const Vec3 tip = at + ahead * s * 1.2f, left = at - ahead * s * 0.8f - side * s * 0.8f,
                   right = at - ahead * s * 0.8f + side * s * 0.8f, notch = at - ahead * s * 0.35f;
        lineVertices_.insert(lineVertices_.end(), {{tip, color}, {left, color}, {notch, color},
                                                   {tip, color}, {notch, color}, {right, color}});
    }
    // Without the depth test no roof above the object can hide the arrow, and the red one, coming
    // later in the buffer, paints over the white.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(lineProgram_);
    glUniformMatrix4fv(uniform(lineProgram_, "uViewProjection"), 1, GL_FALSE, &view.viewProjection[0][0]);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineVertices_.size() * sizeof(LineVertex)),
                 lineVertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVertices_.size()));
}

// Rebuilt for each camera, because the quads are turned towards that camera's eye.
void SceneRenderer::drawLines(const SceneView& view) {
    // Plain lines first, then the glowing ones over them: light adds up in any order.
    lineVertices_.clear();
    for (const LineRenderer* line : frame_.lines)
        if (!line->glow) appendLine(*line, view.eye);
    // Both kinds share one upload; vertices before this index are plain and those from it on are
    // glowing.
    const size_t plain = lineVertices_.size();
    for (const LineRenderer* line : frame_.lines)
        if (line->glow) appendLine(*line, view.eye);
    if (lineVertices_.empty()) return;
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineVertices_.size() * sizeof(LineVertex)),
                 lineVertices_.data(), GL_STREAM_DRAW);
    drawLineVertices(0, plain, view, false);
    drawLineVertices(plain, lineVertices_.size() - plain, view, true);
    // Undoes the depth mask and blend function that drawLineVertices() changed.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Turns a polyline into flat quads at the end of lineVertices_. The first loop measures the total
// length, which the second needs to place each point between start and end.
void SceneRenderer::appendLine(const LineRenderer& line, Vec3 eye) {
    const int count = line.positionCount();
    if (count < 2) return;
    std::vector<Vec3> points(static_cast<size_t>(count));
    float length = 0;
    for (int i = 0; i < count; ++i) {
        points[static_cast<size_t>(i)] = line.worldPosition(i);
        if (i > 0) length += glm::distance(points[static_cast<size_t>(i - 1)], points[static_cast<size_t>(i)]);
    }
    // Width and colour blend along the length of the line, from the first point to the last.
    auto widthAt = [&](float t) { return line.startWidth + (line.endWidth - line.startWidth) * t; };
    auto colorAt = [&](float t) { return lerp(line.startColor, line.endColor, t); };
    // One quad from a to b, `wa` and `wb` wide, its soft coordinate along it from `va` to `vb`.
    auto quad = [&](Vec3 a, Vec3 b, float wa, float wb, Color ca, Color cb, float va, float vb) {
        // This direction is at right angles to both the segment and the line of sight, so the quad
        // shows its full width to the eye.
        const Vec3 side = glm::cross(b - a, eye - (a + b) * 0.5f);
        // A segment pointing straight at the eye has no such direction, and normalizing it would
        // divide by zero.
        if (glm::length(side) < 1e-9f) return;
        const Vec3 across = glm::normalize(side) * 0.5f;
        const float rim = line.glow ? 1.0f : 0.0f;  // a plain line is as bright at its sides
        const LineVertex a0{a - across * wa, ca, {-rim, va}}, a1{a + across * wa, ca, {rim, va}};
        const LineVertex b0{b - across * wb, cb, {-rim, vb}}, b1{b + across * wb, cb, {rim, vb}};
        // Two triangles that share the edge from a0 to b1.
        lineVertices_.insert(lineVertices_.end(), {a0, b0, b1, a0, b1, a1});
    };
    float travelled = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const Vec3 a = points[i - 1], b = points[i];
        const float segment = glm::distance(a, b);
        // Shares go by distance, not by point number: points at 0, 3 and 12 m get 0, 0.25 and 1,
        // so the second segment blends from 0.25 to 1.
        const float t0 = length > 0 ? travelled / length : 0, t1 = length > 0 ? (travelled + segment) / length : 1;
        travelled += segment;
        // Repeated points make no quad, and skipping them also protects the division by `segment`
        // below.
        if (segment <= 0) continue;
        const float w0 = widthAt(t0), w1 = widthAt(t1);
        const Color c0 = colorAt(t0), c1 = colorAt(t1);
        // The coordinate along the line stays 0 here, so a glowing body fades only towards its
        // sides.
        quad(a, b, w0, w1, c0, c1, 0, 0);
        if (!line.glow) continue;
        // The round ends, half the width long, past the first and the last point.
        const Vec3 along = (b - a) / segment;
        // The end quad runs from -1 to 0 along the line and from -1 to 1 across it. The light
        // reaches zero at distance 1 from the end point, which rounds the square quad to a half
        // disc.
        if (i == 1) quad(a - along * (w0 * 0.5f), a, w0, w0, c0, c0, -1, 0);
        if (i + 1 == points.size()) quad(b, b + along * (w1 * 0.5f), w1, w1, c1, c1, 0, 1);
    }
    // Counted once per camera, so a line drawn for two cameras adds 2.
    ++counts_.lines;
}

// Draws a range of the buffer that drawLines() has just uploaded. Lines are hidden by nearer
// geometry but write no depth, so overlapping ones do not cut each other off.
void SceneRenderer::drawLineVertices(size_t first, size_t count, const SceneView& view, bool glow) {
    if (count == 0) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Glow adds its light to what is behind it; a plain line covers by its alpha.
    glBlendFunc(GL_SRC_ALPHA, glow ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(lineProgram_);
    glUniformMatrix4fv(uniform(lineProgram_, "uViewProjection"), 1, GL_FALSE, &view.viewProjection[0][0]);
    glBindVertexArray(lineVao_);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
}

}  // namespace sky::desktop
