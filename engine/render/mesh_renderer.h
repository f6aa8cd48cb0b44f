#pragma once
// Draws one of the built-in shapes with a material, sized by its object's transform (the unit
// shape: a 1 m box, a sphere of 1 m diameter, a capsule and a cylinder 2 m tall and 1 m across,
// a 10 m square plane facing up), or a model in its place.
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/render/render_list.h"
#include "engine/render/material.h"
#include "engine/render/model_mesh.h"

namespace sky {

enum class MeshShape { Box, Sphere, Capsule, Cylinder, Plane };

class MeshRenderer : public Component {
public:
    MeshShape mesh = MeshShape::Box;
    Material material;  // this renderer's own copy
    bool castShadows = true;
    /// Drawn in place of `mesh` when set (made by code, shared by every renderer of that model).
    std::shared_ptr<const ModelMesh> model;
    /// A jointed model's bones, by the vertices' bone index; empty: the model moves with this object.
    std::vector<Ref<SceneObject>> bones;

    void onEnable() override { RenderList<MeshRenderer>::add(*this); }
    void onDisable() override { RenderList<MeshRenderer>::remove(*this); }

    static void describe(Schema<MeshRenderer>& s) {
        s.field("mesh", &MeshRenderer::mesh,
                EnumNames<MeshShape>{{{"box", MeshShape::Box},
                                      {"sphere", MeshShape::Sphere},
                                      {"capsule", MeshShape::Capsule},
                                      {"cylinder", MeshShape::Cylinder},
                                      {"plane", MeshShape::Plane}}})
            .field("material", &MeshRenderer::material)
            .field("castShadows", &MeshRenderer::castShadows);
    }
};

}  // namespace sky
