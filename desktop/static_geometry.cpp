/*
 * Keeps a GPU copy of each static mesh and draws the copies by surface kind, in a full form nearby
 * and a reduced one far off. init builds one program per surface and form and must succeed before
 * anything is drawn. gather then matches the copies with the frame's meshes, uploading new or
 * changed ones and releasing those no longer listed. draw works from the list that gather left and
 * does not alter it, so one gather can serve several views. The meshes must outlive those draws,
 * as the list holds plain pointers.
 */
#include "desktop/static_geometry.h"

#include <algorithm>

#include "engine/core/log.h"

namespace sky::desktop {
namespace {

// The text begins with #version right after the opening bracket because withShading inserts after
// the first line. For a wall facing +z the normal is (0, 0, 1), so the distance along it is
// world.x; with 3 m cells, x = 6 gives vCells.x = 2, the start of a new cell. The fragment shader
// takes the whole part as the cell and the texture's repeat takes the fraction.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
// One normal, colour and light per triangle: static geometry is flat faces in one colour each, so
// the sun and the sky light a face alike all over and that is worked out once, at its last corner.
flat out vec3 vNormal;
flat out vec3 vColor;
flat out vec3 vLight;
#ifdef CELLS
// Window cells of a wall: metres along the wall and up it over the cell's size. They are affine in
// the world position, so the rasterizer interpolates them exactly.
uniform vec2 uCell;
out vec2 vCells;
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vec3 n = normalize(uNormalMatrix * aNormal);
    vNormal = n;
    vColor = aColor.rgb;
    vLight = lightOn(n);
#ifdef CELLS
    vCells = vec2(world.x * n.z - world.z * n.x, world.y) / uCell;
#endif
    gl_Position = uViewProjection * world;
}
)";

// SURFACE is the Surface kind's number; each kind compiles only its own branch.
const char* kFragment = R"(#version 300 es
in vec3 vWorld;
flat in vec3 vNormal;
flat in vec3 vColor;
flat in vec3 vLight;
#ifdef CELLS
in vec2 vCells;
// One window cell: r the pane inside its frame on a facade, g the mullions of a curtain wall.
// Mipmapped and filtered, so that far and slanting walls average out instead of shimmering.
uniform sampler2D uCellMask;
#endif
out vec4 outColor;

float hash(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}
// 1 where a pattern of cells `scale` across is too fine for the pixels and should be averaged.
float tooFine(vec2 cells) {
    vec2 w = fwidth(cells);
    return clamp(max(w.x, w.y) * 2.0 - 0.5, 0.0, 1.0);
}
vec3 mirrored(vec3 albedo, vec3 n, float share) {
    vec3 view = normalize(vWorld - uEye);
    float t = 1.0 - max(dot(-view, n), 0.0);
    t *= t;
    vec3 r = reflect(view, n);
    vec3 sky = mix(uHorizon, uZenith, sqrt(max(r.y, 0.0)));
    return mix(lit(albedo, n), sky, share + (1.0 - share) * t * t);
}

void main() {
    vec3 n = vNormal;
    vec3 c;
#if SURFACE == 1
    // Facade: windows in rows (floors of 3.4 m) and columns (3 m), some panes mirroring the sky,
    // some dark, a few lit from inside, chosen by a hash of the cell and of the wall.
    if (abs(n.y) > 0.5) {
        c = vColor * vLight;
    } else {
#ifdef FAR
        // Far off, the cells are finer than the pixels: the wall and its panes' mean colours in
        // the share the panes cover.
        vec3 mean = 0.45 * mix(vec3(0.08, 0.10, 0.14), uZenith, 0.25) + 0.45 * mix(uHorizon, uZenith, 0.6) * 0.85 +
                    0.1 * vec3(0.9, 0.765, 0.495);
        c = mix(vColor * vLight, mean, 0.41);
#else
        float wall = floor(dot(vWorld.xz, n.xz));
        float h = hash(floor(vCells) + wall * 7.13);
        vec2 edge = fwidth(vCells) + 0.02;
        // Where cells are finer than the pixels each pane's own colour gives way to their mean.
        float fine = clamp(max(edge.x, edge.y) * 2.0 - 0.54, 0.0, 1.0);
        vec3 dark = mix(vec3(0.08, 0.10, 0.14), uZenith, 0.25);
        vec3 sky = mix(uHorizon, uZenith, 0.6) * 0.85;
        vec3 warm = vec3(1.0, 0.85, 0.55) * (0.75 + 0.3 * fract(h * 17.0));
        vec3 pane = h > 0.9 ? warm : (h > 0.45 ? sky : dark);
        pane = mix(pane, 0.45 * sky + 0.45 * dark + 0.1 * warm, fine);
        float window = texture(uCellMask, vCells).r;
        c = mix(vColor * vLight, pane, window);
#endif
    }
#elif SURFACE == 2
    // Road: asphalt with a fine grain that evens out with distance.
    vec2 cells = vWorld.xz * 6.0;
    float grain = mix(hash(floor(cells)), 0.5, tooFine(cells));
    c = vColor * (0.95 + 0.08 * grain) * vLight;
#elif SURFACE == 3
    // Marking: bright paint that stays bright in shade.
    c = vColor * vLight * 1.1 + vColor * 0.15;
#elif SURFACE == 4
    // Sidewalk: 1.2 m paving slabs with dark joints, each slab a little different.
    vec2 cells = vWorld.xz / 1.2;
    vec2 f = fract(cells);
    float fine = tooFine(cells);
    float joint = mix(max(step(f.x, 0.05), step(f.y, 0.05)), 0.1, fine);
    float slab = mix(hash(floor(cells)), 0.5, fine);
    c = vColor * (0.94 + 0.1 * slab) * (1.0 - 0.25 * joint) * vLight;
#elif SURFACE == 5
    // Grass: mottled in patches of two sizes.
    float m = 0.5 * hash(floor(vWorld.xz * 0.7)) + 0.5 * hash(floor(vWorld.xz * 0.19 + 0.5));
    c = vColor * (0.8 + 0.35 * m) * vLight;
#elif SURFACE == 6
    // Water: bluish, mirroring more of the sky the flatter it is seen, with slow ripples.
    vec3 rippled = normalize(n + 0.04 * vec3(sin(vWorld.x * 0.9 + vWorld.z * 0.3), 0.0, sin(vWorld.z * 1.1)));
    c = mirrored(vColor * vec3(0.8, 0.95, 1.1), rippled, 0.3);
#elif SURFACE == 7
    // Glass: curtain walls mirroring the sky between thin mullions.
#ifdef FAR
    float mullion = 0.116;  // the share of the cell the mullions cover
#else
    float mullion = texture(uCellMask, vCells).g;
#endif
    c = mix(mirrored(vColor, n, 0.45), vColor * 0.5 * vLight, mullion * (1.0 - abs(n.y)));
#elif SURFACE == 8
    // Emissive: its own light, no shading.
    c = vColor;
#else
    c = vColor * vLight;
#endif
    outColor = vec4(fogged(c, vWorld), 1.0);
}
)";

// The window cell's picture, kCellTexels square: a facade's pane (red) from 16% to 84% of the
// cell across and 26% to 86% up, a curtain wall's mullions (green) along the cell's low 6%.
constexpr int kCellTexels = 128;

// Samples the cell at texel centres. The pane fills columns 20 to 107 and rows 33 to 109, which is
// 88 * 77 of 16384 texels or about 0.41, the share that the FAR facade branch mixes in. The
// mullions' 0.116 there is likewise 1 - 0.94 * 0.94. Changing these limits means changing those
// two constants, or walls shift in colour where the far form takes over.
std::vector<std::uint8_t> cellMask() {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(kCellTexels * kCellTexels * 4), 0);
    for (int y = 0; y < kCellTexels; ++y)
        for (int x = 0; x < kCellTexels; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kCellTexels, v = (static_cast<float>(y) + 0.5f) / kCellTexels;
            std::uint8_t* texel = &rgba[static_cast<size_t>((y * kCellTexels + x) * 4)];
            texel[0] = u > 0.16f && u < 0.84f && v > 0.26f && v < 0.86f ? 255 : 0;
            texel[1] = u < 0.06f || v < 0.06f ? 255 : 0;
            texel[3] = 255;
        }
    return rgba;
}

// Gives the byte offsets through which the vertex attributes read the StaticVertex data that
// upload copies unchanged. The assertion compares sizes alone, so the order of the fields has to
// be kept in step by hand.
struct GpuVertex {
    Vec3 position, normal;
    Color color;
};
static_assert(sizeof(GpuVertex) == sizeof(StaticVertex));

}  // namespace

// The GL context must still be current here, since these calls delete objects in it.
StaticGeometry::~StaticGeometry() {
    for (auto& [mesh, u] : uploaded_) release(u);
    for (const auto& programs : programs_)
        for (GLuint p : programs) glDeleteProgram(p);
    glDeleteTextures(1, &cellTexture_);
}

// Returns false at the first program that fails to build, with `error` handed to buildProgram for
// the reason; programs built before it stay in programs_ until the destructor deletes them.
bool StaticGeometry::init(std::string& error) {
    glGenTextures(1, &cellTexture_);
    glBindTexture(GL_TEXTURE_2D, cellTexture_);
    const std::vector<std::uint8_t> mask = cellMask();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kCellTexels, kCellTexels, 0, GL_RGBA, GL_UNSIGNED_BYTE, mask.data());
    // The minifying filter reads mipmaps, so without these smaller levels the texture would be
    // incomplete and could not be sampled properly.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // vCells grows by one per window cell, far past 1 on a large wall, so the single picture has
    // to repeat in both directions.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);

    for (int far = 0; far < 2; ++far)
        for (int s = 0; s < kSurfaces; ++s) {
            const auto surface = static_cast<Surface>(s);
            const bool cells = surface == Surface::Facade || surface == Surface::Glass;
            // The number is the enum's own value, and the #if branches in kFragment are written
            // against it: reordering Surface would give kinds each other's looks.
            const std::string defines = "#define SURFACE " + std::to_string(s) + "\n" + (cells ? "#define CELLS\n" : "") +
                                        (far ? "#define FAR\n" : "");
            const std::string what = "surface " + std::to_string(s) + (far ? " far" : "");
            const std::string vertex = withShading(kVertex, defines);
            GLuint& p = programs_[far][s];
            p = buildProgram(what.c_str(), vertex.c_str(), withShading(kFragment, defines).c_str(), error);
            if (p == 0) return false;
            // Uniform values stay with their program, so the cell size and texture unit are set
            // once here and draw need not repeat them. Facade cells are 3 m wide and glass ones
            // 1.5 m, both 3.4 m high.
            glUseProgram(p);
            glUniform2f(uniform(p, "uCell"), surface == Surface::Glass ? 1.5f : 3.0f, 3.4f);
            glUniform1i(uniform(p, "uCellMask"), 0);
        }
    return true;
}

// Zeroing the names matters twice: gather takes a vao of 0 to mean that an upload is needed, and
// GL ignores deletion of the name 0, so releasing again does nothing.
void StaticGeometry::release(Uploaded& u) {
    glDeleteBuffers(1, &u.vertices);
    glDeleteBuffers(1, &u.indices);
    glDeleteVertexArrays(1, &u.vao);
    u.vao = u.vertices = u.indices = 0;
    u.ranges.clear();
}

// Replaces whatever `out` held with the mesh's current batches. Each accepted batch adds its full
// index list and directly after it the far form's list, both pointing into the same vertices, so
// the far form costs indices but no extra vertex data.
void StaticGeometry::upload(const StaticMesh& mesh, Uploaded& out) {
    release(out);
    size_t vertexCount = 0, indexCount = 0;
    for (const StaticMesh::Batch& b : mesh.batches()) {
        vertexCount += b.vertices.size();
        indexCount += b.indices.size();
    }
    // All batches in one vertex buffer and one index buffer, each batch a range of the indices.
    std::vector<std::uint32_t> indices;
    indices.reserve(indexCount);
    glGenVertexArrays(1, &out.vao);
    glBindVertexArray(out.vao);
    glGenBuffers(1, &out.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, out.vertices);
    // Reserves room for the vertices of every batch, skipped ones included; the loop below fills
    // it piece by piece.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(StaticVertex)), nullptr, GL_STATIC_DRAW);
    size_t base = 0;
    for (const StaticMesh::Batch& b : mesh.batches()) {
        if (b.indices.empty()) continue;
        const size_t size = b.vertices.size();
        // Checked before the indices are used, because the area test below reads vertices through
        // them on the CPU, and on the GPU a stray index would reach into another batch's vertices.
        // A rejected batch leaves `base` alone, so the next one takes its place in the buffer.
        if (!std::all_of(b.indices.begin(), b.indices.end(), [size](std::uint32_t i) { return i < size; })) {
            Log::error("static mesh on " + mesh.object().name() + ": a batch indexes vertices it does not have; not drawn");
            continue;
        }
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(base * sizeof(StaticVertex)),
                        static_cast<GLsizeiptr>(b.vertices.size() * sizeof(StaticVertex)), b.vertices.data());
        const auto first = static_cast<GLsizei>(indices.size());
        // Batch indices count from the batch's own first vertex, so they are shifted to the shared
        // buffer: with base 4, the triangle 0, 1, 2 becomes 4, 5, 6.
        for (std::uint32_t i : b.indices) indices.push_back(static_cast<std::uint32_t>(base + i));
        const auto farFirst = static_cast<GLsizei>(indices.size());
        // Markings get an empty far range, which draw passes over, so they vanish beyond
        // kFarFormFrom.
        if (b.surface != Surface::Marking)
            for (size_t t = 0; t + 3 <= b.indices.size(); t += 3) {
                const Vec3 p0 = b.vertices[b.indices[t]].position, p1 = b.vertices[b.indices[t + 1]].position,
                           p2 = b.vertices[b.indices[t + 2]].position;
                // Half the cross product's length is the triangle's area: legs of 2 and 3 at a
                // right angle give 3. This is measured in the mesh's own space, before any scale
                // of its object.
                if (glm::length(glm::cross(p1 - p0, p2 - p0)) * 0.5f < kFarFormSmallest) continue;
                for (size_t k = t; k < t + 3; ++k) indices.push_back(static_cast<std::uint32_t>(base + b.indices[k]));
            }
        out.ranges.push_back({b.surface, first, farFirst - first, farFirst, static_cast<GLsizei>(indices.size()) - farFirst});
        base += b.vertices.size();
    }
    glGenBuffers(1, &out.indices);
    // The vertex array object records this binding, so it has to be made while out.vao is bound;
    // draw then needs to bind just the vao.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    floatAttribute(0, 3, offsetof(GpuVertex, position), sizeof(GpuVertex));
    floatAttribute(1, 3, offsetof(GpuVertex, normal), sizeof(GpuVertex));
    floatAttribute(2, 4, offsetof(GpuVertex, color), sizeof(GpuVertex));
    glBindVertexArray(0);
    // Remembering the revision is what stops gather from uploading the mesh again next frame. The
    // bounds stay in object space, so a moved object needs no new upload.
    out.revision = mesh.revision();
    out.bounds = mesh.bounds();
}

// Rebuilds frame_ and extent_ and returns the number of uploads made. frame_ points at entries
// inside uploaded_, so that container must keep its values in place while others are inserted or
// erased.
int StaticGeometry::gather(const std::vector<const StaticMesh*>& meshes) {
    int uploads = 0;
    frame_.clear();
    for (auto& [mesh, u] : uploaded_) u.seen = false;
    for (const StaticMesh* c : meshes) {
        const StaticMesh& mesh = *c;
        // A mesh without triangles is not marked as seen, so buffers it had from an earlier frame
        // are released below.
        if (mesh.triangleCount() == 0) continue;
        Uploaded& u = uploaded_[&mesh];
        // The same address may hold a new mesh after the old one ended: its revision is new.
        if (u.vao == 0 || u.revision != mesh.revision()) {
            upload(mesh, u);
            ++uploads;
        }
        u.seen = true;
        frame_.emplace_back(&mesh, &u);
    }
    extent_ = {};
    for (size_t i = 0; i < frame_.size(); ++i) {
        const auto& [mesh, u] = frame_[i];
        const WorldBox box = transformedBox(mesh->object().localToWorld(), u->bounds.min, u->bounds.max);
        // The first box replaces the default one instead of joining it; otherwise the extent would
        // always stretch to the world's origin. With no meshes it stays at the default.
        extent_ = i == 0 ? box : WorldBox{glm::min(extent_.min, box.min), glm::max(extent_.max, box.max)};
    }
    // Erasing comes last and takes entries not seen this frame, so no pointer in frame_ is left
    // dangling. The mesh behind a key may already be gone, which is why only the value is touched
    // here.
    for (auto it = uploaded_.begin(); it != uploaded_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        release(it->second);
        it = uploaded_.erase(it);
    }
    return uploads;
}

// Culls and sorts the gathered meshes for one view, then goes through them once per surface and
// form. Grouping by program comes first and nearness second: within one program the nearest meshes
// are drawn first, while a later surface may still lie in front of an earlier one.
StaticGeometry::Drawn StaticGeometry::draw(const SceneView& view) {
    Drawn drawn;
    visible_.clear();
    for (const auto& [mesh, u] : frame_) {
        const Mat4 model = mesh->object().localToWorld();
        const WorldBox box = transformedBox(model, u->bounds.min, u->bounds.max);
        if (!view.sees(box)) continue;
        // The distance runs to the nearest point of the box and is 0 inside it, so a long mesh
        // that begins close to the eye counts as near along its whole length.
        visible_.push_back({u, model, distanceTo(box, view.eye)});
    }
    // Leaves before any GL state is changed, with all counts at zero.
    if (visible_.empty()) return drawn;
    // Nearest first, so that the depth test spares the shading of what lies behind.
    std::sort(visible_.begin(), visible_.end(), [](const Visible& a, const Visible& b) { return a.distance < b.distance; });
    drawn.meshes = static_cast<int>(visible_.size());

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cellTexture_);
    for (int s = 0; s < kSurfaces; ++s)
        for (int farPass = 0; farPass < 2; ++farPass) {
            const GLuint p = programs_[farPass][s];
            // The program is bound and given the view at its first actual draw, so pairs of
            // surface and form with nothing visible cost no GL calls.
            bool ready = false;
            GLint model = -1, normals = -1;
            for (const Visible& v : visible_) {
                const bool far = v.distance > kFarFormFrom;
                if (far != (farPass == 1)) continue;
                for (const Range& r : v.mesh->ranges) {
                    const GLsizei first = far ? r.farFirst : r.first, count = far ? r.farCount : r.count;
                    if (static_cast<int>(r.surface) != s || count == 0) continue;
                    if (!ready) {
                        glUseProgram(p);
                        view.setUniforms(p);
                        model = uniform(p, "uModel");
                        normals = uniform(p, "uNormalMatrix");
                        ready = true;
                    }
                    const glm::mat3 linear(v.model);
                    const float determinant = glm::determinant(linear);
                    // A scale of 0 along an axis flattens the mesh and leaves no inverse for the
                    // normals, so it is skipped. A negative determinant means a mirrored object,
                    // such as scale (-1, 1, 1): its triangles wind the other way on screen, and
                    // the front face is swapped below so that culling still removes the back.
                    if (determinant == 0) continue;
                    // The inverse transpose keeps normals perpendicular to their faces under
                    // uneven scale: doubling x turns the direction (1, 1, 0) into (0.5, 1, 0). The
                    // vertex shader restores unit length.
                    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
                    // Triangles wind like the built-in meshes: clockwise on screen when seen from outside.
                    glFrontFace(determinant > 0 ? GL_CW : GL_CCW);
                    glUniformMatrix4fv(model, 1, GL_FALSE, &v.model[0][0]);
                    glUniformMatrix3fv(normals, 1, GL_FALSE, &normalMatrix[0][0]);
                    glBindVertexArray(v.mesh->vao);
                    // GL expects the start as a byte offset into the bound index buffer: first =
                    // 300 becomes 1200.
                    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                                   reinterpret_cast<const void*>(static_cast<size_t>(first) * sizeof(std::uint32_t)));
                    ++drawn.draws;
                    drawn.triangles += count / 3;
                }
            }
        }
    // Puts culling and winding back to GL's defaults, so that later drawing does not inherit this
    // pass's clockwise front faces, and unbinds the vao so that later buffer bindings cannot alter
    // the last mesh's.
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    return drawn;
}

}  // namespace sky::desktop
