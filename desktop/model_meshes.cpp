/*
 * Draws rigid and jointed models with one shader, keeping a single GPU copy of a mesh however many
 * renderers show it. A draw culls against the view, sorts what is left by distance, sets the
 * shared uniforms once, then walks the list setting transform, winding and colours before the
 * indexed draw. The GPU copies sit in a map keyed by model address and guarded by a weak pointer,
 * because an address can be reused after its model dies. init must succeed before the first draw,
 * and collect frees copies whose model is gone. The bounds functions at the end feed the culling
 * and the sort.
 */
#include "desktop/model_meshes.h"

#include <algorithm>
#include <array>

#include "engine/render/light.h"

namespace sky::desktop {
namespace {

// Must equal the length of uBones in the vertex shader below; a larger value would send poses the
// shader has no room for.
constexpr size_t kMaxBones = 16;  // uBones of the shader
constexpr const char* kEmissionKeyword = "_EMISSION";

// The four locations match the attribute numbers set in upload. The bone index travels as a float,
// so adding 0.5 before the cut to int makes 2.9999 select bone 3 and not bone 2.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in vec2 aTintBone;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
// A jointed model: each vertex placed by its bone's world transform (rigid, unscaled bones).
uniform bool uJointed;
uniform mat4 uBones[16];
out vec3 vNormal;
out vec3 vWorld;
out vec3 vColor;
out float vTint;
void main() {
    vec4 world;
    if (uJointed) {
        mat4 bone = uBones[int(aTintBone.y + 0.5)];
        world = bone * vec4(aPosition, 1.0);
        vNormal = mat3(bone) * aNormal;
    } else {
        world = uModel * vec4(aPosition, 1.0);
        vNormal = uNormalMatrix * aNormal;
    }
    vWorld = world.xyz;
    vColor = aColor;
    vTint = aTintBone.x;
    gl_Position = uViewProjection * world;
}
)";

// The vertex colour as it is, or tinted by one of the material's colours, or a lamp that glows by
// the material's lamp glow (the tints of engine/render/model_mesh.h).
const char* kFragment = R"(#version 300 es
in vec3 vNormal;
in vec3 vWorld;
in vec3 vColor;
in float vTint;
uniform vec3 uColor;
uniform vec3 uColor2;
uniform vec3 uColor3;
uniform vec3 uLampGlow;
uniform vec3 uEmission;
uniform int uPointCount;
uniform vec4 uPointPlace[4];  // xyz position, w range
uniform vec3 uPointColor[4];
out vec4 outColor;
void main() {
    vec3 n = normalize(vNormal);
    int tint = int(vTint + 0.5);
    vec3 albedo = vColor;
    vec3 glow = vec3(0.0);
    if (tint == 1) {
        albedo *= uColor;
        glow = uEmission;  // the material's glow lights its own colour's part: a suit, not a face
    } else if (tint == 2) albedo *= uColor2;
    else if (tint == 3) albedo *= uColor3;
    else if (tint >= 4) glow += vColor * (tint == 4 ? uLampGlow.r : tint == 5 ? uLampGlow.g : uLampGlow.b);
    vec3 c = lit(albedo, n);
    for (int i = 0; i < 4; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPlace[i].xyz - vWorld;
        float distance = length(d);
        float fade = clamp(1.0 - distance / uPointPlace[i].w, 0.0, 1.0);
        c += albedo * uPointColor[i] * fade * fade * max(dot(n, d / max(distance, 1e-4)), 0.0);
    }
    outColor = vec4(fogged(c + glow, vWorld), 1.0);
}
)";

Vec3 rgb(Color c) { return {c.r, c.g, c.b}; }

}  // namespace

// The attribute calls write into the bound vertex array, so they belong between uploadMesh and the
// unbind. Unbinding last keeps later buffer setup from changing this model's layout.
GlMesh ModelMeshes::upload(const ModelMesh& mesh) {
    GlMesh m = uploadMesh(mesh.vertices, mesh.indices);
    floatAttribute(0, 3, offsetof(ModelVertex, position), sizeof(ModelVertex));
    floatAttribute(1, 3, offsetof(ModelVertex, normal), sizeof(ModelVertex));
    floatAttribute(2, 3, offsetof(ModelVertex, color), sizeof(ModelVertex));
    // Reads two floats from tint onwards, so bone must stay directly behind tint in ModelVertex.
    floatAttribute(3, 2, offsetof(ModelVertex, tint), sizeof(ModelVertex));  // tint, bone
    glBindVertexArray(0);
    return m;
}

// Needs the GL context still current, since it deletes GL objects.
ModelMeshes::~ModelMeshes() {
    for (auto& [key, held] : models_) releaseMesh(held.gpu);
    glDeleteProgram(program_);
}

bool ModelMeshes::init(std::string& error) {
    program_ = buildProgram("model", kVertex, withShading(kFragment).c_str(), error);
    return program_ != 0;
}

// Finds or makes the entry for the renderer's model, which must not be null because a first use
// reads through it. The returned reference survives the adding of other models, as an
// unordered_map does not move its elements, but not a collect that erases the entry.
const GlMesh& ModelMeshes::of(const MeshRenderer& renderer) {
    const ModelMesh* model = renderer.model.get();
    auto [it, added] = models_.try_emplace(model);
    // A new model at the address of one let go of since: upload it afresh.
    if (!added && it->second.owner.expired()) {
        // Released before the assignment below overwrites the record of the old buffers.
        releaseMesh(it->second.gpu);
        added = true;
    }
    if (added) it->second = {renderer.model, upload(*model)};
    return it->second.gpu;
}

void ModelMeshes::collect() {
    for (auto it = models_.begin(); it != models_.end();) {
        if (it->second.owner.expired()) {
            releaseMesh(it->second.gpu);
            it = models_.erase(it);
        } else {
            ++it;
        }
    }
}

int ModelMeshes::draw(const std::vector<const MeshRenderer*>& models, const SceneView& view,
                      const std::vector<const Light*>& points) {
    // Kept as a member so that its storage is reused from frame to frame.
    order_.clear();
    for (const MeshRenderer* r : models) {
        const WorldBox box = worldBounds(*r);
        if (view.sees(box)) order_.emplace_back(distanceTo(box, view.eye), r);
    }
    // With nothing in view no GL state is touched.
    if (order_.empty()) return 0;
    // Near models fill the depth buffer first, so the depth test can reject the hidden pixels of
    // farther ones.
    std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const GLuint p = program_;
    glUseProgram(p);
    view.setUniforms(p);
    // The shader's arrays and loop stop at four lights, so points beyond the fourth add no light.
    glUniform1i(uniform(p, "uPointCount"), static_cast<GLint>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        const Light& light = *points[i];
        const Vec3 at = light.object().position();
        const std::string index = "[" + std::to_string(i) + "]";
        // The shader divides by the range; the floor keeps a light of range 0 from dividing by
        // zero.
        glUniform4f(uniform(p, ("uPointPlace" + index).c_str()), at.x, at.y, at.z, std::max(light.range, 1e-3f));
        setVec3(uniform(p, ("uPointColor" + index).c_str()), rgb(light.color) * light.intensity);
    }
    const GLint model = uniform(p, "uModel"), normalMatrix = uniform(p, "uNormalMatrix");
    const GLint color = uniform(p, "uColor"), color2 = uniform(p, "uColor2"), color3 = uniform(p, "uColor3");
    const GLint lampGlow = uniform(p, "uLampGlow"), emission = uniform(p, "uEmission");
    const GLint jointed = uniform(p, "uJointed"), bones = uniform(p, "uBones");
    int drawn = 0;
    for (const auto& [distance, r] : order_) {
        const Mat4 m = r->object().localToWorld();
        const glm::mat3 linear(m);
        const float determinant = glm::determinant(linear);
        // A zero determinant has no inverse for the normal matrix and no sign to choose the
        // winding by.
        if (determinant == 0) continue;  // scaled flat to nothing
        const bool isJointed = !r->bones.empty();
        if (isJointed) {
            std::array<Mat4, kMaxBones> poses;
            // Bones past the sixteenth are left out, so no vertex may refer to them.
            const size_t count = std::min(r->bones.size(), poses.size());
            for (size_t b = 0; b < count; ++b) {
                const SceneObject* bone = r->bones[b].tryGet();
                // A bone whose object is gone falls back to the renderer's own transform, which
                // keeps its vertices near the model.
                poses[b] = bone != nullptr ? bone->localToWorld() : m;
            }
            glUniformMatrix4fv(bones, static_cast<GLsizei>(count), GL_FALSE, &poses[0][0][0]);
        } else {
            // The inverse transpose keeps normals upright on stretched surfaces: with a scale of
            // (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), which the shader then
            // normalizes.
            const glm::mat3 normals = glm::transpose(glm::inverse(linear));
            glUniformMatrix4fv(model, 1, GL_FALSE, &m[0][0]);
            glUniformMatrix3fv(normalMatrix, 1, GL_FALSE, &normals[0][0]);
        }
        glUniform1i(jointed, isJointed ? 1 : 0);
        // The models wind so that the face's cross product points outward, which the left-handed
        // projection shows clockwise; a mirroring scale turns that round (bones never mirror).
        glFrontFace(isJointed || determinant > 0 ? GL_CW : GL_CCW);
        setVec3(color, rgb(r->material.color()));
        setVec3(color2, rgb(r->material.getColor(kSecondColorProperty)));
        setVec3(color3, rgb(r->material.getColor(kThirdColorProperty)));
        setVec3(lampGlow, rgb(r->material.getColor(kLampGlowProperty)));
        setVec3(emission, r->material.isKeywordEnabled(kEmissionKeyword) ? rgb(r->material.emissionColor()) : Vec3(0));
        // May upload the mesh, which ends with no vertex array bound, so the bind has to follow
        // it.
        const GlMesh& gpu = of(*r);
        glBindVertexArray(gpu.vao);
        glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawn;
    }
    // Culling and winding go back to GL's defaults for whatever draws next.
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    return drawn;
}

// A model brings its own bounds. The built-in shapes use half extents about the origin: 0.5 each
// way for box and sphere, 1 in height for the tall ones, and no height for the plane.
void localBounds(const MeshRenderer& renderer, Vec3& min, Vec3& max) {
    if (const ModelMesh* model = renderer.model.get()) {
        min = model->boundsMin;
        max = model->boundsMax;
        return;
    }
    Vec3 half(0.5f);
    if (renderer.mesh == MeshShape::Capsule || renderer.mesh == MeshShape::Cylinder) half = {0.5f, 1, 0.5f};
    if (renderer.mesh == MeshShape::Plane) half = {5, 0, 5};
    min = -half;
    max = half;
}

WorldBox worldBounds(const MeshRenderer& renderer) {
    Vec3 min, max;
    localBounds(renderer, min, max);
    return transformedBox(renderer.object().localToWorld(), min, max);
}

}  // namespace sky::desktop
