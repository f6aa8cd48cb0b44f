#pragma once
// Builds a ModelMesh from solid pieces, each of them closed: boxes and blocks of eight corners,
// side profiles pushed out sideways (a car's body, a motorbike's tank) and cylinders across x
// (wheels). Faces are flat: every triangle has its own three vertices and its face's normal.
// Pieces are placed by the current `place` transform and belong to the current bone.
#include <array>
#include <vector>

#include "engine/render/model_mesh.h"

namespace sky {

class ModelBuilder {
public:
    /// How the next pieces look: colour and tint.
    struct Look {
        Vec3 color{1, 1, 1};
        ModelTint tint = ModelTint::Own;
    };

    /// Transform of the next pieces (identity at first).
    Mat4 place{1.0f};
    /// Bone of the next pieces.
    int bone = 0;

    /// An axis-aligned box from `lo` to `hi`.
    void box(Vec3 lo, Vec3 hi, Look look);
    /// A block of eight corners, indexed by bits x (1), y (2), z (4): bit set for the high side.
    /// Its faces need not be square, but it must be convex.
    void block(const std::array<Vec3, 8>& corners, Look look);
    /// The same with a look per face: low x, high x, low y, high y, low z, high z.
    void block(const std::array<Vec3, 8>& corners, const std::array<Look, 6>& faces);
    /// A bar of square cross-section `half` metres from its axis, from `a` to `b`.
    void bar(Vec3 a, Vec3 b, float half, Look look);
    /// A block from y0 to y1 whose cross-section is a box of half sizes `lowHalf` (x, z) at the
    /// bottom and `highHalf` at the top, centred on the y axis: a limb, a torso.
    void taper(float y0, float y1, Vec2 lowHalf, Vec2 highHalf, Look look);
    /// A side profile: a simple polygon of (z, y) points, pushed out to x = -halfWidth and
    /// +halfWidth. `edges` gives the look of each edge's band (from point i to i + 1, the last
    /// closing the loop; fewer looks than edges repeat the last one); `sides` the two flat sides.
    void profile(const std::vector<Vec2>& zy, float halfWidth, const std::vector<Look>& edges, Look sides);
    /// A cylinder across x round `centre`, `sides` faces round, from centre.x - halfWidth to
    /// centre.x + halfWidth.
    void cylinderX(Vec3 centre, float radius, float halfWidth, int sides, Look look);

    /// The model, its bounds those of every vertex unless set later.
    ModelMesh finish(std::string name);

private:
    void triangle(Vec3 a, Vec3 b, Vec3 c, Look look, Vec3 outward);
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Look look, Vec3 outward);

    ModelMesh mesh_;
};

}  // namespace sky
