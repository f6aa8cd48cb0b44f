#pragma once
// Soft round shadows under the things that move about (characters, cars, props): one dark disc
// per body on whatever lies below it, found by a ray straight down through the physics world (the
// plane y = 0 when there is no physics or the ray finds nothing), larger and fainter the higher the
// body is, gone at 25 m. A body is a MeshRenderer with castShadows, together with the other casting
// meshes that share its nearest RigidBody (a character's parts cast one shadow). Big things
// (buildings, over 12 m) cast none. Only the bodies within 50 m of the first camera are looked at,
// the nearest 32 of them.
#include <string>
#include <vector>

#include "desktop/gl.h"
#include "desktop/scene_view.h"
#include "engine/render/mesh_renderer.h"

namespace sky {
class PhysicsWorld;
}

namespace sky::desktop {

class BlobShadows {
public:
    BlobShadows() = default;
    BlobShadows(const BlobShadows&) = delete;
    BlobShadows& operator=(const BlobShadows&) = delete;
    ~BlobShadows();

    bool init(std::string& error);
    /// Works out this frame's shadows of the active `meshes` around `eye`, on what `physics` (may
    /// be nullptr) finds below them.
    void gather(const std::vector<const MeshRenderer*>& meshes, PhysicsWorld* physics, Vec3 eye);
    /// Darkens the picture under them (after the opaque geometry); returns how many it drew.
    int draw(const SceneView& view);

private:
    struct Blob {
        Vec3 centre, normal;
        float radius, darkness, distance;
    };
    struct Vertex {
        Vec3 position;
        Vec2 local;  // -1..1 across the disc
        float darkness;
    };

    std::vector<Blob> blobs_;
    std::vector<Vertex> vertices_;
    GLuint program_ = 0, vao_ = 0, buffer_ = 0;
};

}  // namespace sky::desktop
