#pragma once
// The models (engine/render/model_mesh.h) the scene draws, and the drawing of them: each model's
// mesh is uploaded the first time a renderer shows it and let go of once no renderer holds it any
// more; every renderer of a model is one draw of that shared mesh with its own transform, colours
// and lamp glow, and a jointed one with its bones' poses. Lit and fogged like the built-in meshes.
#include <memory>
#include <string>
#include <unordered_map>

#include <vector>

#include "desktop/gl.h"
#include "desktop/scene_view.h"
#include "engine/render/mesh_renderer.h"

namespace sky {
class Light;
}  // namespace sky

namespace sky::desktop {

class ModelMeshes {
public:
    ModelMeshes() = default;
    ModelMeshes(const ModelMeshes&) = delete;
    ModelMeshes& operator=(const ModelMeshes&) = delete;
    ~ModelMeshes();

    /// Builds the shader; false with `error` when the context cannot.
    bool init(std::string& error);
    /// Lets go of the models nobody holds any more (once a frame).
    void collect();
    /// Draws the renderers of `models` (each with a model) that `view` sees, nearest first, lit by
    /// the sun and `points`; returns how many it drew.
    int draw(const std::vector<const MeshRenderer*>& models, const SceneView& view, const std::vector<const Light*>& points);

private:
    struct Held {
        std::weak_ptr<const ModelMesh> owner;
        GlMesh gpu;
    };
    /// The renderer's model, uploaded on first use.
    const GlMesh& of(const MeshRenderer& renderer);
    static GlMesh upload(const ModelMesh& mesh);

    GLuint program_ = 0;
    std::unordered_map<const ModelMesh*, Held> models_;
    std::vector<std::pair<float, const MeshRenderer*>> order_;
};

/// The box round what `renderer` draws, in its object's space.
void localBounds(const MeshRenderer& renderer, Vec3& min, Vec3& max);
/// That box placed in the world.
WorldBox worldBounds(const MeshRenderer& renderer);

}  // namespace sky::desktop
