#include "desktop/model_meshes.h"

#include "desktop/mesh_builder.h"

namespace sky::desktop {
namespace {

GpuMesh upload(const std::vector<ModelVertex>& vertices, const std::vector<std::uint32_t>& indices) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ModelVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    floatAttribute(0, 3, offsetof(ModelVertex, position), sizeof(ModelVertex));
    floatAttribute(1, 3, offsetof(ModelVertex, normal), sizeof(ModelVertex));
    floatAttribute(2, 3, offsetof(ModelVertex, color), sizeof(ModelVertex));
    floatAttribute(3, 2, offsetof(ModelVertex, tint), sizeof(ModelVertex));  // tint, bone
    glBindVertexArray(0);
    m.indexCount = static_cast<GLsizei>(indices.size());
    return m;
}

void release(GpuMesh& m) {
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
    glDeleteVertexArrays(1, &m.vao);
    m = {};
}

}  // namespace

ModelMeshes::~ModelMeshes() {
    for (GpuMesh& m : shapes_) release(m);
    for (auto& [key, held] : models_) release(held.gpu);
}

void ModelMeshes::init() {
    for (MeshShape shape : {MeshShape::Box, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cylinder, MeshShape::Plane}) {
        const MeshData data = buildMesh(shape);
        std::vector<ModelVertex> vertices;
        vertices.reserve(data.vertices.size());
        for (const MeshVertex& v : data.vertices)
            vertices.push_back({v.position, v.normal, Vec3(1), static_cast<float>(ModelTint::Paint), 0});
        shapes_[static_cast<size_t>(shape)] = upload(vertices, data.indices);
    }
}

const GpuMesh& ModelMeshes::of(const MeshRenderer& renderer) {
    const ModelMesh* model = renderer.model.get();
    if (model == nullptr) return shapes_[static_cast<size_t>(renderer.mesh)];
    auto [it, added] = models_.try_emplace(model);
    // A new model at the address of one let go of since: upload it afresh.
    if (!added && it->second.owner.expired()) {
        release(it->second.gpu);
        added = true;
    }
    if (added) it->second = {renderer.model, upload(model->vertices, model->indices)};
    return it->second.gpu;
}

void ModelMeshes::collect() {
    for (auto it = models_.begin(); it != models_.end();) {
        if (it->second.owner.expired()) {
            release(it->second.gpu);
            it = models_.erase(it);
        } else {
            ++it;
        }
    }
}

void localBounds(const MeshRenderer& renderer, Vec3& min, Vec3& max) {
    if (const ModelMesh* model = renderer.model.get()) {
        min = model->boundsMin;
        max = model->boundsMax;
        return;
    }
    Vec3 half(0.5f);
    if (renderer.mesh == MeshShape::Capsule || renderer.mesh == MeshShape::Cylinder) half = {0.5f, 1, 0.5f};
    if (renderer.mesh == MeshShape::Plane) half = {5, 0, 5};
    min = -half;
    max = half;
}

WorldBox worldBounds(const MeshRenderer& renderer) {
    Vec3 min, max;
    localBounds(renderer, min, max);
    return transformedBox(renderer.object().localToWorld(), min, max);
}

}  // namespace sky::desktop
