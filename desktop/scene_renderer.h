#pragma once
// Draws the 3D part of a frame: every active camera by increasing depth, each into its viewport.
//
// Looks: the scene's first directional Light is the sun (a default sun high in the south-west
// when there is none); the sky is a gradient from the camera's clear colour at the zenith to a pale
// horizon with the sun's glow, over an endless plane at y = 0: ground under the city, the sea all
// round it. Distance fog takes the horizon's colour, so that the far city melts into the sky, and
// whatever lies wholly beyond it is not drawn; high up the fog recedes and the picture reaches past
// the camera's far clip, out to the horizon. The city's StaticMeshes are drawn by
// static_geometry.h, the models (vehicles, people) by model_meshes.h; the built-in meshes (one
// instanced draw per shape) are lit by the sun, up to four point lights and a sky/ground ambient,
// in the material's colour (with its alpha) plus its emission colour when the material's
// "_EMISSION" keyword is on; line renderers
// are unlit strips that face the camera; bodies cast soft round shadows (blob_shadows.h).
// Opaque things are drawn nearest first (the built-in meshes shape by shape) and the sky last,
// behind them, so that hidden pixels are not shaded; meshes outside the view are skipped.
//
// Cameras after the first one add to the picture: one that covers the whole screen draws over what
// is there (clearing only depth), one with a smaller viewport first paints its own sky there (the
// mini-map over the game). An orthographic camera looking down is a map: it shows all the world's
// height below and above it, without fog, and marks the object it hangs from (the hero) with an
// arrow pointing the way that object faces.
#include <array>
#include <string>
#include <vector>

#include "desktop/blob_shadows.h"
#include "desktop/gl.h"
#include "desktop/model_meshes.h"
#include "desktop/scene_view.h"
#include "desktop/static_geometry.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"

namespace sky {
class Camera;
class LineRenderer;
class Light;
}  // namespace sky

namespace sky::desktop {

struct MeshData;

class SceneRenderer {
public:
    SceneRenderer() = default;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;
    ~SceneRenderer();

    /// Builds the shaders and uploads the meshes; false with `error` when the context cannot.
    bool init(std::string& error);
    /// Draws the cameras of `scene` into the current framebuffer of `width` x `height` pixels.
    void render(const Scene& scene, int width, int height);
    /// Draws nothing this frame (the UI covers the window); the counts read zero.
    void skip() { counts_ = {}; }

    /// What the last render drew, summed over its cameras (frame-time overlay): meshes, lines,
    /// cameras, StaticMeshes with their draws (one per surface batch) and triangles, StaticMeshes
    /// uploaded (new or changed since their last upload) and blob shadows.
    struct Counts {
        int meshes = 0, lines = 0, cameras = 0;
        int statics = 0, staticDraws = 0, staticTriangles = 0, uploads = 0, shadows = 0;
    };
    Counts lastCounts() const { return counts_; }

private:
    // One MeshRenderer as an instance of its shape's draw.
    struct MeshInstance {
        Mat4 model;
        glm::mat3 normals;
        Color color;
        Vec3 emission;
    };
    struct InstanceRun {
        MeshShape shape;
        bool mirrored;
        size_t first, count;
    };
    struct LineVertex {
        Vec3 position;
        Color color;
        // Where in a glow line's soft shape: across its width -1..1, and -1..0 / 0..1 into its
        // round start and end; (0, 0), its brightest, for plain lines.
        Vec2 soft{0, 0};
    };
    // What a frame draws, gathered once for all cameras.
    struct Gathered {
        std::vector<const MeshRenderer*> opaque, transparent, models, all;
        std::vector<const StaticMesh*> statics;
        std::vector<const LineRenderer*> lines;
        const Light* sun = nullptr;
        std::vector<const Light*> points;
    };

    static GlMesh upload(const MeshData& data);
    void gather(const Scene& scene);
    SceneView viewOf(const Camera& camera) const;
    void drawCamera(const Camera& camera, int width, int height, bool first);
    void drawSky(const SceneView& view);
    void drawMeshes(const std::vector<const MeshRenderer*>& meshes, const SceneView& view);
    void pointInstances(size_t offset);
    void drawLines(const SceneView& view);
    /// Adds `line`'s strip, facing the eye, to lineVertices_ (a glow line with its round ends).
    void appendLine(const LineRenderer& line, Vec3 eye);
    void drawLineVertices(size_t first, size_t count, const SceneView& view, bool glow);
    void drawMarker(const Camera& map, const SceneView& view);

    GLuint meshProgram_ = 0, lineProgram_ = 0;
    std::array<GLuint, 3> skyPrograms_{};  // the sky, the land and the sea
    float depthStep_ = 1.0f / 16777215;     // the depth buffer's, in window depth
    GLuint emptyVao_ = 0;  // the sky's full-screen triangle comes from gl_VertexID
    GLuint lineVao_ = 0, lineBuffer_ = 0;
    GLuint instanceBuffer_ = 0;
    std::vector<MeshInstance> instances_;
    std::vector<InstanceRun> runs_;
    std::array<GlMesh, 5> meshes_{};
    Gathered frame_;
    std::vector<LineVertex> lineVertices_;
    std::vector<std::pair<float, const MeshRenderer*>> drawOrder_;  // distance (negated: farthest first)
    StaticGeometry statics_;
    ModelMeshes models_;
    BlobShadows shadows_;
    Counts counts_;
};

}  // namespace sky::desktop
