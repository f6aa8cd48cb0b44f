#pragma once
// Draws the 3D part of a frame: every active camera by increasing depth, each into its viewport.
//
// Looks: a sky gradient from the camera's clear colour (zenith) to a pale horizon, with an endless
// ground plane at y = 0 below it, drawn behind everything; the built-in meshes lit by the scene's
// first directional Light (a default sun when there is none), up to four point lights and a
// sky/ground ambient; the material's colour (with its alpha) plus its emission colour when the
// material's "_EMISSION" keyword is on; line renderers as unlit strips that face the camera.
//
// Cameras after the first one add to the picture: one that covers the whole screen draws over what
// is there (clearing only depth), one with a smaller viewport first paints its own sky there (the
// mini-map over the game). No shadows.
#include <array>
#include <string>
#include <vector>

#include "desktop/gl.h"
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

    /// Meshes, lines and cameras drawn in the last render (frame-time overlay).
    struct Counts {
        int meshes = 0, lines = 0, cameras = 0;
    };
    Counts lastCounts() const { return counts_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
    };
    struct LineVertex {
        Vec3 position;
        Color color;
    };
    // What a frame draws, gathered once for all cameras.
    struct Gathered {
        std::vector<const MeshRenderer*> opaque, transparent;
        std::vector<const LineRenderer*> lines;
        const Light* sun = nullptr;
        std::vector<const Light*> points;
    };

    static GpuMesh upload(const MeshData& data);
    void gather(const Scene& scene);
    void drawCamera(const Camera& camera, int width, int height, bool first);
    void drawSky(const Camera& camera, const Mat4& viewProjection);
    void drawMeshes(const std::vector<const MeshRenderer*>& meshes, const Mat4& viewProjection, Color sky);
    void drawLines(Vec3 cameraPosition, const Mat4& viewProjection);

    GLuint meshProgram_ = 0, skyProgram_ = 0, lineProgram_ = 0;
    GLuint emptyVao_ = 0;  // the sky's full-screen triangle comes from gl_VertexID
    GLuint lineVao_ = 0, lineBuffer_ = 0;
    std::array<GpuMesh, 5> meshes_{};
    Gathered frame_;
    std::vector<LineVertex> lineVertices_;
    Counts counts_;
};

}  // namespace sky::desktop
