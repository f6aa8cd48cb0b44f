#pragma once
// Draws the scene's StaticMeshes (the city's merged chunks): each one is uploaded into its own GPU
// buffers once per revision and kept while its component lives; a camera draws only the meshes
// whose bounds, placed by their object, it can see in front of the fog, nearest first, one draw
// per surface batch, shader by shader. A mesh farther than kFarFormFrom metres is drawn in its
// far form: only its big faces (walls, roofs, streets), without the paint on the roads and the
// small things that would be less than a pixel there, its walls in the mean colour of their
// windows instead of cell by cell. Every surface kind has its own shader that
// works out its look from the world position and the normal (facade windows, asphalt grain,
// paving, mottled lawns, water and glass that mirror the sky, glowing signs), lit by the sun and
// fogged with distance; the window cells of facades and curtain walls come from a mipmapped,
// filtered texture, so that far walls do not shimmer. Static geometry is flat faces: each
// triangle is lit by one normal (its last vertex's).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/gl.h"
#include "desktop/scene_view.h"
#include "engine/render/static_mesh.h"

namespace sky::desktop {

class StaticGeometry {
public:
    StaticGeometry() = default;
    StaticGeometry(const StaticGeometry&) = delete;
    StaticGeometry& operator=(const StaticGeometry&) = delete;
    ~StaticGeometry();

    /// Builds the surface shaders; false with `error` when the context cannot.
    bool init(std::string& error);
    /// Takes this frame's active StaticMeshes, uploads the new and changed ones and lets go of the
    /// buffers of those that are gone. Returns how many it uploaded.
    int gather(const std::vector<const StaticMesh*>& meshes);
    /// Draws what `view` sees into the bound framebuffer (depth test and writes on).
    struct Drawn {
        int meshes = 0, draws = 0, triangles = 0;
    };
    Drawn draw(const SceneView& view);

    static constexpr float kFarFormFrom = 320;
    /// Faces smaller than this (square metres) are left out of the far form.
    static constexpr float kFarFormSmallest = 6;

    /// The box around every StaticMesh of the last gather(), in world space: the city's ground (all
    /// zero without any).
    WorldBox extent() const { return extent_; }

private:
    struct Range {
        Surface surface;
        GLsizei first, count;        // indices
        GLsizei farFirst, farCount;  // the far form's
    };
    struct Uploaded {
        std::uint32_t revision = 0;
        GLuint vao = 0, vertices = 0, indices = 0;
        std::vector<Range> ranges;
        StaticBounds bounds;
        bool seen = false;
    };
    struct Visible {
        const Uploaded* mesh;
        Mat4 model;
        float distance;
    };

    static void upload(const StaticMesh& mesh, Uploaded& out);
    static void release(Uploaded& u);

    WorldBox extent_;
    GLuint cellTexture_ = 0;

    static constexpr int kSurfaces = 9;
    GLuint programs_[2][kSurfaces] = {};  // near and far (the far form's cheaper shading)
    std::unordered_map<const StaticMesh*, Uploaded> uploaded_;
    std::vector<std::pair<const StaticMesh*, const Uploaded*>> frame_;
    std::vector<Visible> visible_;
};

}  // namespace sky::desktop
