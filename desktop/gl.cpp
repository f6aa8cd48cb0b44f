/*
 * Builds a shader program from two sources, compiling each stage and then linking. Each step
 * deletes what was made so far when it fails, so the caller gets either a linked program to own or
 * 0 with the driver's log in `error`.
 */
#include "desktop/gl.h"

#include <vector>

namespace sky::desktop {
namespace {

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the closing zero and is 0 when there is no log; the single zeroed byte
    // then reads as an empty string.
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    isProgram ? glGetProgramInfoLog(object, length, nullptr, text.data())
              : glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

GLuint compile(GLenum stage, const char* source, const char* what, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    error = std::string(what) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
            " shader does not compile: " + infoLog(shader, false);
    glDeleteShader(shader);
    // GL does not give 0 to a real shader, so it can stand for failure.
    return 0;
}

}  // namespace

GLuint buildProgram(const char* what, const char* vertexSource, const char* fragmentSource, std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, what, error);
    if (vs == 0) return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, what, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go when the program does, so this is right
    // whether or not the link succeeded.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    error = std::string(what) + " shaders do not link: " + infoLog(program, true);
    glDeleteProgram(program);
    return 0;
}

}  // namespace sky::desktop
