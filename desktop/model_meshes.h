#pragma once
// The GPU copies of the meshes the scene renderer draws: the built-in shapes, uploaded once, and
// the models (engine/render/model_mesh.h), each uploaded the first time a renderer shows it and let
// go of once no renderer holds it any more. Every mesh has the model vertex layout: position,
// normal, colour, then tint and bone (the built-in shapes are white, tinted by the material's colour).
#include <array>
#include <memory>
#include <unordered_map>

#include "desktop/gl.h"
#include "desktop/scene_view.h"
#include "engine/render/mesh_renderer.h"

namespace sky::desktop {

struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
};

class ModelMeshes {
public:
    ModelMeshes() = default;
    ModelMeshes(const ModelMeshes&) = delete;
    ModelMeshes& operator=(const ModelMeshes&) = delete;
    ~ModelMeshes();

    /// Uploads the built-in shapes.
    void init();
    /// What `renderer` draws: its model, uploaded on first use, or its built-in shape.
    const GpuMesh& of(const MeshRenderer& renderer);
    /// Lets go of the models nobody holds any more (once a frame).
    void collect();

private:
    struct Held {
        std::weak_ptr<const ModelMesh> owner;
        GpuMesh gpu;
    };
    std::array<GpuMesh, 5> shapes_{};
    std::unordered_map<const ModelMesh*, Held> models_;
};

/// The box round what `renderer` draws, in its object's space.
void localBounds(const MeshRenderer& renderer, Vec3& min, Vec3& max);
/// That box placed in the world.
WorldBox worldBounds(const MeshRenderer& renderer);

}  // namespace sky::desktop
