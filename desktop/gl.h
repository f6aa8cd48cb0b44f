#pragma once
// OpenGL ES 3.0 for the desktop renderer: the API header and a few helpers for shader programs.
// Main thread only, with the window's context current.
#include <GLES3/gl3.h>

#include <cstddef>
#include <string>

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

inline void setColor(GLint location, Color c) { glUniform4f(location, c.r, c.g, c.b, c.a); }
inline void setVec3(GLint location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }

}  // namespace sky::desktop
