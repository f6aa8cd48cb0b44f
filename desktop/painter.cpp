#include "desktop/painter.h"

#include <algorithm>
#include <set>

namespace sky::desktop {
namespace {

// Shape kinds as the fragment shader reads them.
constexpr float kGlyph = 0, kPlain = 1, kRounded = 2, kRound = 3, kSprite = 4;

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec2 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalf;
out vec2 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vHalf = aHalf;
    vShape = aShape;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalf;
in vec2 vShape;
uniform sampler2D uAtlas;
out vec4 outColor;
void main() {
    vec4 c = vColor;
    float kind = vShape.x;
    if (kind < 0.5) {
        c.a *= texture(uAtlas, vUv).r;
    } else if (kind > 2.5 && kind < 3.5) {
        float d = (length(vLocal / max(vHalf, vec2(0.5))) - 1.0) * min(vHalf.x, vHalf.y);
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    } else if (kind > 1.5) {
        // Signed distance to the rounded rectangle, in pixels; a pixel-wide soft edge.
        float r = min(vShape.y, min(vHalf.x, vHalf.y));
        vec2 q = abs(vLocal) - (vHalf - r);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
        if (kind > 3.5) {
            float height = vLocal.y / max(vHalf.y, 1.0);
            c.rgb *= (0.9 + 0.1 * height) * mix(0.75, 1.0, clamp(-d / 2.0, 0.0, 1.0));
        }
    }
    outColor = c;
}
)";

float kindOf(Shape shape) {
    switch (shape) {
        case Shape::Plain: return kPlain;
        case Shape::Rounded: return kRounded;
        case Shape::Round: return kRound;
        case Shape::Sprite: return kSprite;
    }
    return kPlain;
}

}  // namespace

Painter::~Painter() {
    glDeleteTextures(1, &atlas_);
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

bool Painter::init(std::string& error) {
    program_ = buildProgram("UI", kVertex, kFragment, error);
    if (program_ == 0) return false;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    floatAttribute(0, 2, offsetof(Vertex, position), sizeof(Vertex));
    floatAttribute(1, 2, offsetof(Vertex, uv), sizeof(Vertex));
    floatAttribute(2, 4, offsetof(Vertex, color), sizeof(Vertex));
    floatAttribute(3, 2, offsetof(Vertex, local), sizeof(Vertex));
    floatAttribute(4, 2, offsetof(Vertex, half), sizeof(Vertex));
    floatAttribute(5, 2, offsetof(Vertex, shape), sizeof(Vertex));
    glBindVertexArray(0);
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void Painter::begin(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    items_.clear();
}

void Painter::rect(Vec2 min, Vec2 size, Color color, Shape shape, float radius, float fill) {
    if (size.x <= 0 || size.y <= 0 || color.a <= 0 || fill <= 0) return;
    items_.emplace_back(RectItem{min, size, color, shape, radius, std::min(fill, 1.0f)});
}

void Painter::text(std::string text, Vec2 min, Vec2 size, int pixelSize, Color color, TextAlignment alignment) {
    if (text.empty() || color.a <= 0 || pixelSize <= 0) return;
    items_.emplace_back(TextItem{std::move(text), min, size, pixelSize, color, alignment});
}

float Painter::textWidth(const std::string& text, int pixelSize) {
    font_.prepare({pixelSize});
    return font_.lineWidth(text, pixelSize);
}

void Painter::addQuad(Vec2 min, Vec2 max, Vec2 uvAtMin, Vec2 uvAtMax, Color color, Vec2 centre, Vec2 half,
                      Vec2 shape) {
    const auto corner = [&](float x, float y, float u, float v) {
        return Vertex{{x, y}, {u, v}, color, Vec2{x, y} - centre, half, shape};
    };
    const Vertex a = corner(min.x, min.y, uvAtMin.x, uvAtMin.y), b = corner(max.x, min.y, uvAtMax.x, uvAtMin.y),
                 c = corner(max.x, max.y, uvAtMax.x, uvAtMax.y), d = corner(min.x, max.y, uvAtMin.x, uvAtMax.y);
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

void Painter::end() {
    std::set<int> sizes;
    for (const auto& item : items_)
        if (const auto* t = std::get_if<TextItem>(&item)) sizes.insert(t->pixelSize);
    font_.prepare(sizes);

    vertices_.clear();
    for (const auto& item : items_) {
        if (const auto* r = std::get_if<RectItem>(&item)) {
            const Vec2 half = r->size * 0.5f, centre = r->min + half;
            const Vec2 max{r->min.x + r->size.x * r->fill, r->min.y + r->size.y};
            addQuad(r->min, max, {0, 0}, {0, 0}, r->color, centre, half, {kindOf(r->shape), r->radius});
        } else {
            const auto& t = std::get<TextItem>(item);
            for (const GlyphQuad& g : font_.layout(t.text, t.pixelSize, t.size, t.alignment))
                addQuad(t.min + g.min, t.min + g.max, g.uvAtMin, g.uvAtMax, t.color, {0, 0}, {0, 0}, {kGlyph, 0});
        }
    }
    if (vertices_.empty()) return;

    glBindTexture(GL_TEXTURE_2D, atlas_);
    if (font_.takeAtlasChanged()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.atlasSize(), font_.atlasSize(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     font_.atlas().data());
    }
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(uniform(program_, "uScreen"), static_cast<float>(width_), static_cast<float>(height_));
    glUniform1i(uniform(program_, "uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
}

}  // namespace sky::desktop
