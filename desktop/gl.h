#pragma once
// OpenGL ES 3.0 for the desktop renderer: the API header and a few helpers for shader programs.
// Main thread only, with the window's context current.
#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace sky::desktop {

/// Compiles and links a program from GLSL ES 3.00 sources; 0 with `error` naming `what` and the
/// driver's message when it fails.
GLuint buildProgram(const char* what, const char* vertexSource, const char* fragmentSource, std::string& error);

/// Location of a uniform of `program`; -1 for a name it lacks (setting -1 is ignored by GL).
inline GLint uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

/// Enables vertex attribute `index` of the bound vertex array as `count` floats at `offset` bytes
/// into each vertex of `stride` bytes of the bound buffer.
inline void floatAttribute(GLuint index, GLint count, size_t offset, size_t stride) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
}

/// A mesh in GL's memory: a vertex array over a vertex and an index buffer.
struct GlMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
};

/// Uploads `vertices` and `indices` into a new mesh and leaves its vertex array bound, for the
/// caller to describe the vertex's attributes (floatAttribute), then unbind.
template <class Vertex>
GlMesh uploadMesh(const std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices) {
    GlMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(indices.size());
    return m;
}

/// Deletes the mesh's buffers and vertex array; it reads as empty after.
inline void releaseMesh(GlMesh& m) {
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
    glDeleteVertexArrays(1, &m.vao);
    m = {};
}

inline void setColor(GLint location, Color c) { glUniform4f(location, c.r, c.g, c.b, c.a); }
inline void setVec3(GLint location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }

}  // namespace sky::desktop
