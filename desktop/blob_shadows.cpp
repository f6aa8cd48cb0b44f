/*
 * Makes the shadows in two steps that share blobs_. gather() joins the meshes of each body into
 * one box, keeps the nearest bodies, and casts a ray down from each to find the ground point,
 * slope, radius and darkness. draw() lays a square on that ground for each blob, and the fragment
 * shader rounds it off and fades it. gather() needs no GL, but init() must have succeeded before
 * draw().
 */
#include "desktop/blob_shadows.h"

#include <algorithm>
#include <unordered_map>

#include "desktop/model_meshes.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace sky::desktop {
namespace {

constexpr float kRange = 50;        // metres from the eye
constexpr size_t kMaxBlobs = 32;
constexpr float kMaxSize = 12;      // metres; bigger things are buildings
constexpr float kFadeHeight = 25;   // metres above the ground where a shadow is gone
constexpr float kRayLength = 200;
constexpr float kDarkness = 0.55f;

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in float aDarkness;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec2 vLocal;
out float vDarkness;
void main() {
    vWorld = aPosition;
    vLocal = aLocal;
    vDarkness = aDarkness;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// uEye and uFog are not declared here; withShading() has to supply them before this compiles. The
// disc is darkest out to a quarter of its radius and clear from r = 1, so the square's corners, at
// r = 1.41, do not show.
const char* kFragment = R"(#version 300 es
in vec3 vWorld;
in vec2 vLocal;
in float vDarkness;
out vec4 outColor;
void main() {
    float r = length(vLocal);
    float fog = clamp((distance(vWorld, uEye) - uFog.x) * uFog.y, 0.0, 1.0);
    outColor = vec4(0.0, 0.0, 0.0, vDarkness * (1.0 - smoothstep(0.25, 1.0, r)) * (1.0 - fog));
}
)";

// The object whose shadow a mesh part adds to: the nearest one up the tree with a RigidBody.
const SceneObject& bodyOf(const SceneObject& part) {
    // A part with no RigidBody above it counts as its own body and casts its own shadow.
    for (const SceneObject* o = &part; o != nullptr; o = o->parent())
        if (o->get<RigidBody>() != nullptr) return *o;
    return part;
}

}  // namespace

BlobShadows::~BlobShadows() {
    // GL ignores the name 0 when deleting, so this also works after an init() that failed. The
    // context must still be current.
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

bool BlobShadows::init(std::string& error) {
    program_ = buildProgram("shadow", kVertex, withShading(kFragment).c_str(), error);
    if (program_ == 0) return false;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // The vertex array records the buffer bound at this moment, so both binds come first. The
    // indices match the layout locations in the vertex shader.
    floatAttribute(0, 3, offsetof(Vertex, position), sizeof(Vertex));
    floatAttribute(1, 2, offsetof(Vertex, local), sizeof(Vertex));
    floatAttribute(2, 1, offsetof(Vertex, darkness), sizeof(Vertex));
    glBindVertexArray(0);
    return true;
}

void BlobShadows::gather(const std::vector<const MeshRenderer*>& meshes, PhysicsWorld* physics, Vec3 eye) {
    blobs_.clear();
    std::unordered_map<const SceneObject*, WorldBox> bodies;
    std::vector<const SceneObject*> order;  // bodies in scene order, so that the result repeats
    for (const MeshRenderer* mesh : meshes) {
        if (!mesh->castShadows || mesh->mesh == MeshShape::Plane) continue;
        const SceneObject& part = mesh->object();
        // A rough first cut with a margin: a part 62 m away can still belong to a body whose foot
        // is within 50 m. The exact test comes once the boxes are joined.
        if (glm::distance(part.position(), eye) > kRange + kMaxSize) continue;
        const WorldBox box = worldBounds(*mesh);
        const SceneObject* body = &bodyOf(part);
        auto [it, added] = bodies.try_emplace(body, box);
        if (added) {
            order.push_back(body);
        } else {
            it->second.min = glm::min(it->second.min, box.min);
            it->second.max = glm::max(it->second.max, box.max);
        }
    }
    for (const SceneObject* body : order) {
        const WorldBox& box = bodies[body];
        const Vec3 size = box.max - box.min;
        // Tested on the joined box: two 7 m parts end to end make 14 m and cast nothing.
        if (size.x > kMaxSize || size.y > kMaxSize || size.z > kMaxSize) continue;
        const Vec3 foot{(box.min.x + box.max.x) * 0.5f, box.min.y, (box.min.z + box.max.z) * 0.5f};
        const float distance = glm::distance(foot, eye);
        if (distance > kRange) continue;
        // The centre is the foot for now and the darkness unknown; the ray below settles both. A
        // body 2 m by 4.5 m gets a radius of 2.7 m.
        blobs_.push_back({foot, {0, 1, 0}, 0.6f * std::max(size.x, size.z), 0, distance});
    }
    std::sort(blobs_.begin(), blobs_.end(), [](const Blob& a, const Blob& b) { return a.distance < b.distance; });
    // Cut before the rays are cast, which limits them to 32 a frame.
    if (blobs_.size() > kMaxBlobs) blobs_.resize(kMaxBlobs);
    for (Blob& blob : blobs_) {
        // From just above the foot, so that the ray starts inside the body's own collider (and so
        // misses it) but not inside the ground it stands on.
        const Vec3 from = blob.centre + Vec3{0, 0.05f, 0};
        std::optional<RayHit> hit;
        if (physics != nullptr) hit = physics->raycast(from, {0, -1, 0}, kRayLength);
        Vec3 ground, normal{0, 1, 0};
        if (hit) {
            ground = hit->point;
            normal = hit->normal;
        } else if (from.y >= 0) {
            // The plane y = 0 stands in for the ground only when the ray starts on or above it;
            // from below, a darkness of 0 marks the blob for removal.
            ground = {from.x, 0, from.z};
        } else {
            blob.darkness = 0;
            continue;
        }
        // The ray starts 5 cm up, so it can hit ground slightly above the foot; that counts as
        // height 0. At 5 m the darkness is 0.55 * 0.8 = 0.44 and the radius grows by a fifth.
        const float height = std::max(blob.centre.y - ground.y, 0.0f);
        blob.darkness = kDarkness * std::clamp(1 - height / kFadeHeight, 0.0f, 1.0f);
        blob.radius *= 1 + 0.04f * height;
        blob.centre = ground;
        blob.normal = normal;
    }
    std::erase_if(blobs_, [](const Blob& b) { return b.darkness <= 0; });
}

int BlobShadows::draw(const SceneView& view) {
    vertices_.clear();
    for (const Blob& b : blobs_) {
        // The cross product needs an axis that is not parallel to the normal: up serves for steep
        // ground, x for ground that is nearly level.
        const Vec3 side = glm::normalize(glm::cross(b.normal, std::abs(b.normal.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}));
        const Vec3 across = glm::cross(b.normal, side);
        // Raised 3 cm along the normal, and pulled forward by the polygon offset below, so that
        // the square does not flicker against the surface it lies on.
        const Vec3 centre = b.centre + b.normal * 0.03f;
        auto corner = [&](float u, float v) {
            return Vertex{centre + (side * u + across * v) * b.radius, {u, v}, b.darkness};
        };
        const Vertex a = corner(-1, -1), c = corner(1, 1);
        vertices_.insert(vertices_.end(), {a, corner(1, -1), c, a, c, corner(-1, 1)});
    }
    if (vertices_.empty()) return 0;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Shadows are tested against the scene's depth but write none, so overlapping ones both darken
    // the ground.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2, -2);
    glUseProgram(program_);
    view.setUniforms(program_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
    // Puts back GL's defaults, apart from the depth test, which stays on. A depth mask left off
    // would keep later drawing from writing depth.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    return static_cast<int>(blobs_.size());
}

}  // namespace sky::desktop
