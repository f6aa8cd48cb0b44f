/*
 * Collects a frame's UI rectangles and texts, then draws them in painter's order with as few state
 * changes and blended pixels as it can. begin empties the list, rect and text append to it, and
 * end lays out the glyphs, drops items hidden by later opaque rectangles, builds one vertex buffer
 * and draws it in runs. A run is a stretch of neighbouring quads that share a program and a blend
 * setting. Shapes with soft edges are cut into a rim for the shape shader and a plain inside for
 * the flat one. init must have succeeded before end is called.
 */
#include "desktop/painter.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sky::desktop {
namespace {

// How much of a sprite's rim the shape shader darkens, in pixels inward from its edge.
constexpr float kSpriteRim = 2;
// Later opaque rectangles checked for covering an earlier piece; the biggest ones come first in a
// UI (backgrounds, panels), so a few are enough and the check stays cheap.
constexpr size_t kMaxOccluders = 16;
// In square pixels. Smaller pieces would use up one of the few occluder places while hiding
// little.
constexpr float kMinOccluderArea = 32 * 32;

// Positions are pixels from the bottom-left, mapped to GL's -1 to 1: on a screen 800 wide, x = 200
// becomes -0.5. SHAPE and GLYPH switch on only the outputs that the matching fragment shader
// reads.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec2 aShape;
uniform vec2 uScreen;
out vec4 vColor;
#ifdef SHAPE
out vec2 vLocal;
out vec2 vHalf;
out vec2 vShape;
#endif
#ifdef GLYPH
out vec2 vUv;
#endif
void main() {
    vColor = aColor;
#ifdef SHAPE
    vLocal = aLocal;
    vHalf = aHalf;
    vShape = aShape;
#endif
#ifdef GLYPH
    vUv = aUv;
#endif
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFlatFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

// The atlas holds glyph coverage in its red channel, which scales the text colour's alpha.
const char* kGlyphFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uAtlas;
out vec4 outColor;
void main() { outColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r); }
)";

// One program per shape kind (ARROW, STAR, ROUND, ROUNDED or SPRITE defined), so that a pixel works out
// only its own kind's edge.
const char* kShapeFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalf;
in vec2 vShape;
out vec4 outColor;
#ifdef ARROW
// Signed distance (negative inside) to the arrow pointing up in the unit square round the centre:
// a head from the middle to the top and a shaft below it; each piece is where all its edges hold.
float arrowDistance(vec2 p) {
    vec2 tip = vec2(0.0, 0.95);
    vec2 side = normalize(vec2(0.85, 0.8));  // the head's edge normals face out and up
    float head = max(max(0.1 - p.y, dot(vec2(abs(p.x), p.y) - tip, side)), -1.0);
    float shaft = max(abs(p.x) - 0.3, max(p.y - 0.2, -0.9 - p.y));
    return min(head, shaft);
}
#endif
#ifdef STAR
// Signed distance (negative inside) to the five-pointed star with a point up in the unit square
// round the centre: the plane folded onto the upper right tenth of a turn, where the star is the
// side of one edge from a point (radius 0.95) to the next notch between points.
float starDistance(vec2 p) {
    const float outer = 0.95, notch = 0.42;  // the notch's radius as a share of a point's
    const vec2 k1 = vec2(0.809016994, -0.587785252);  // the mirror lines a fifth of a turn apart
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= outer;
    vec2 edge = notch * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
    float h = clamp(dot(p, edge) / dot(edge, edge), 0.0, outer);
    return length(p - edge * h) * sign(p.y * edge.x - p.x * edge.y);
}
#endif
void main() {
    vec4 c = vColor;
#if defined(ARROW) || defined(STAR)
    float h = min(vHalf.x, vHalf.y);
#ifdef ARROW
    float a = vShape.y;
    vec2 dir = vec2(sin(a), cos(a));
    vec2 q = vec2(dot(vLocal, vec2(dir.y, -dir.x)), dot(vLocal, dir)) / max(h, 1.0);
    float d = arrowDistance(q) * h;  // pixels
#else
    float d = starDistance(vLocal / max(h, 1.0)) * h;  // pixels
#endif
    c.a *= clamp(0.5 - d, 0.0, 1.0);
    float outline = max(1.5, h * 0.09);
    c.rgb = mix(c.rgb * 0.25, c.rgb, clamp(-d - outline + 0.5, 0.0, 1.0));
#elif defined(ROUND)
    float d = (length(vLocal / max(vHalf, vec2(0.5))) - 1.0) * min(vHalf.x, vHalf.y);
    c.a *= clamp(0.5 - d, 0.0, 1.0);
#else
    // Signed distance to the rounded rectangle, in pixels; a pixel-wide soft edge.
    float r = min(vShape.y, min(vHalf.x, vHalf.y));
    vec2 q = abs(vLocal) - (vHalf - r);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    c.a *= clamp(0.5 - d, 0.0, 1.0);
#ifdef SPRITE
    float height = vLocal.y / max(vHalf.y, 1.0);
    c.rgb *= (0.9 + 0.1 * height) * mix(0.75, 1.0, clamp(-d / 2.0, 0.0, 1.0));
#endif
#endif
    outColor = c;
}
)";

// The #version line has to stay first in a GLSL source, so the define goes directly below it.
std::string withDefine(const char* source, const std::string& define) {
    std::string s = source;
    const size_t lineEnd = s.find('\n') + 1;  // after the #version line
    return s.insert(lineEnd, "#define " + define + "\n");
}

// The shape shader's program for a shape other than Plain.
Painter::Program shapeProgram(Shape shape) {
    // Plain is listed only to complete the switch; addRect sends it to the flat program before
    // asking here.
    switch (shape) {
        case Shape::Round: return Painter::Program::Round;
        case Shape::Sprite: return Painter::Program::Sprite;
        case Shape::Arrow: return Painter::Program::Arrow;
        case Shape::Star: return Painter::Program::Star;
        case Shape::Rounded:
        case Shape::Plain: break;
    }
    return Painter::Program::Rounded;
}

// Alpha stays as it is, so shading a colour does not change how it blends.
Color scaled(Color c, float by) { return {c.r * by, c.g * by, c.b * by, c.a}; }

// How far in from its edges a rounded or sprite rectangle's look is its plain colour.
float rimOf(Shape shape, float radius, Vec2 half) {
    // The extra pixel leaves room for the soft edge. A rounded rectangle of radius 8 gives 9, and
    // a sprite of radius 0 gives 3, from its darkened rim of 2 plus 1. The radius is held to half
    // the shorter side, as in the shader.
    const float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    return std::ceil((shape == Shape::Sprite ? std::max(r, kSpriteRim) : r) + 1);
}

}  // namespace

// Needs the GL context still current.
Painter::~Painter() {
    glDeleteTextures(1, &atlas_);
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &vao_);
    for (GLuint p : programs_) glDeleteProgram(p);
}

// Builds the programs first and stops at the first that fails, returning false with no vertex
// array, buffer or atlas made.
bool Painter::init(std::string& error) {
    const std::string shapeVertex = withDefine(kVertex, "SHAPE");
    const struct {
        Program program;
        const char* what;
        std::string vertex, fragment;
    } programs[] = {
        {Program::Flat, "UI flat", kVertex, kFlatFragment},
        {Program::Glyph, "UI text", withDefine(kVertex, "GLYPH"), kGlyphFragment},
        {Program::Rounded, "UI rounded", shapeVertex, withDefine(kShapeFragment, "ROUNDED")},
        {Program::Sprite, "UI sprite", shapeVertex, withDefine(kShapeFragment, "SPRITE")},
        {Program::Round, "UI round", shapeVertex, withDefine(kShapeFragment, "ROUND")},
        {Program::Arrow, "UI arrow", shapeVertex, withDefine(kShapeFragment, "ARROW")},
        {Program::Star, "UI star", shapeVertex, withDefine(kShapeFragment, "STAR")},
    };
    for (const auto& p : programs) {
        // Indexed by the enum's value, so the order of the table above does not matter.
        GLuint& program = programs_[static_cast<size_t>(p.program)];
        program = buildProgram(p.what, p.vertex.c_str(), p.fragment.c_str(), error);
        if (program == 0) return false;
    }
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // The six locations match those of the vertex shader. Each call ties its attribute to the
    // buffer bound now, so the buffer must be bound before them.
    floatAttribute(0, 2, offsetof(Vertex, position), sizeof(Vertex));
    floatAttribute(1, 2, offsetof(Vertex, uv), sizeof(Vertex));
    floatAttribute(2, 4, offsetof(Vertex, color), sizeof(Vertex));
    floatAttribute(3, 2, offsetof(Vertex, local), sizeof(Vertex));
    floatAttribute(4, 2, offsetof(Vertex, half), sizeof(Vertex));
    floatAttribute(5, 2, offsetof(Vertex, shape), sizeof(Vertex));
    glBindVertexArray(0);
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // The texture has no mipmaps, and GL's default minifying filter would need them. Its pixels
    // are first sent by end, once the font reports a changed atlas.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// The size is at least 1 by 1 because the vertex shader divides by it, and a minimized window may
// report 0.
void Painter::begin(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    items_.clear();
}

// fill is the share of the width drawn, counted from the left and capped at 1. Anything that would
// paint nothing is dropped here, so later steps can rely on a positive size.
void Painter::rect(Vec2 min, Vec2 size, Color color, Shape shape, float radius, float fill) {
    if (size.x <= 0 || size.y <= 0 || color.a <= 0 || fill <= 0) return;
    items_.emplace_back(RectItem{min, size, color, shape, radius, std::min(fill, 1.0f)});
}

// The size is not checked, unlike in rect: it goes to the font's layout along with the alignment.
void Painter::text(std::string text, Vec2 min, Vec2 size, int pixelSize, Color color, TextAlignment alignment) {
    if (text.empty() || color.a <= 0 || pixelSize <= 0) return;
    items_.emplace_back(TextItem{std::move(text), min, size, pixelSize, color, alignment});
}

// The pixel size is prepared before measuring, so a width can be asked for before any text of that
// size is queued.
float Painter::textWidth(const std::string& text, int pixelSize) {
    font_.prepare({pixelSize});
    return font_.lineWidth(text, pixelSize);
}

// Cuts only the right side: a rectangle from x = 10, 200 wide and with fill 0.25, covers 10 to 60.
Painter::Box Painter::drawnBox(const RectItem& r) {
    return {r.min, {r.min.x + r.size.x * r.fill, r.min.y + r.size.y}};
}

// The part of a rectangle that surely hides what lies below, or nothing. It errs on the small
// side, since too large a box would make visible items vanish. Round, arrow and star shapes are
// not counted at all.
std::optional<Painter::Box> Painter::opaqueBox(const RectItem& r) {
    if (r.color.a < 1 || r.shape == Shape::Round || r.shape == Shape::Arrow || r.shape == Shape::Star) return std::nullopt;
    Box box = drawnBox(r);
    if (r.shape != Shape::Plain) {
        // The soft rim lets the background through, so it is taken off. A rounded 100 by 40
        // rectangle at the origin with radius 8 has a rim of 9 and hides (9, 9) to (91, 31); with
        // fill 0.5 the right edge is 50.
        const float rim = rimOf(r.shape, r.radius, r.size * 0.5f);
        box = {r.min + rim, {std::min(box.max.x, r.min.x + r.size.x - rim), r.min.y + r.size.y - rim}};
    }
    // Small shapes can be all rim, which leaves an inverted box.
    if (box.min.x >= box.max.x || box.min.y >= box.max.y) return std::nullopt;
    return box;
}

// True only when one queued rectangle hides the whole screen by itself; two halves side by side do
// not count. It reads the queue, so it has to be asked after the rectangles are added and before
// the next begin.
bool Painter::coversScreen() const {
    const Box screen{{0, 0}, {static_cast<float>(width_), static_cast<float>(height_)}};
    for (const auto& item : items_)
        if (const auto* r = std::get_if<RectItem>(&item))
            if (const auto box = opaqueBox(*r); box && box->contains(screen)) return true;
    return false;
}

// Adds two triangles and records how to draw them. bottom and top are the colours at the lower and
// upper corners, blended in between by the interpolation. centre and half describe the whole shape
// even when box is just a piece of it.
void Painter::addQuad(Program program, bool blended, Box box, Vec2 uvAtMin, Vec2 uvAtMax, Color bottom, Color top,
                      Vec2 centre, Vec2 half, Vec2 shape) {
    const auto corner = [&](float x, float y, float u, float v, Color color) {
        // The offset is from the whole shape's centre, so separate pieces work out the same edge
        // and meet without a seam.
        return Vertex{{x, y}, {u, v}, color, Vec2{x, y} - centre, half, shape};
    };
    const Vec2 lo = box.min, hi = box.max;
    const Vertex a = corner(lo.x, lo.y, uvAtMin.x, uvAtMin.y, bottom), b = corner(hi.x, lo.y, uvAtMax.x, uvAtMin.y, bottom),
                 c = corner(hi.x, hi.y, uvAtMax.x, uvAtMax.y, top), d = corner(lo.x, hi.y, uvAtMin.x, uvAtMax.y, top);
    // Taken before the insert, as it is the index of this quad's first vertex.
    const auto first = static_cast<GLint>(vertices_.size());
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
    // Only the last run can grow: joining an earlier one would change the paint order. Three
    // opaque plain rectangles in a row become one run of 18 vertices.
    if (!runs_.empty() && runs_.back().program == program && runs_.back().blended == blended) {
        runs_.back().count += 6;
    } else {
        runs_.push_back({program, blended, first, 6});
    }
}

// Splits a shape into up to four rim pieces and one inside piece, so that a large panel runs the
// costlier shader and blending only along its edges. Shapes with no usable inside go out as a
// single quad.
void Painter::addRect(const RectItem& r) {
    const Vec2 half = r.size * 0.5f, centre = r.min + half;
    const Box drawn = drawnBox(r);
    const bool translucent = r.color.a < 1;
    if (r.shape == Shape::Plain) {
        addQuad(Program::Flat, translucent, drawn, {}, {}, r.color, r.color, centre, half, {});
        return;
    }
    const Program program = shapeProgram(r.shape);
    // The shader reads the second value as the corner radius, or for an arrow as its turn in
    // radians, clockwise from up.
    const Vec2 shape{0, r.radius};
    // Only the rim needs the shape shader; inside it the look is the plain colour: for a sprite
    // its light from the top is linear in height, which the flat shader's colour interpolation
    // gives exactly; a round shape's inside is the square within its circle.
    const Vec2 lo = r.min, hi = r.min + r.size;
    // Starts empty, which is how arrows, stars and shapes too small to split reach the single quad
    // below.
    Box inside{lo, lo};
    if (r.shape == Shape::Round) {
        // A pixel whose centre is half a pixel or more inside the circle is its plain colour: the
        // square's farthest pixel centres are that far in.
        const float side = std::floor(std::min(half.x, half.y) * 0.70710678f - 1);
        // A circle 100 across at the origin has side floor(35.36 - 1) = 34, so its inside runs
        // from 16 to 84 both ways. Whole-pixel corners keep the pieces on pixel borders. An
        // ellipse fails the half-pixel test and stays whole.
        if (side > 0 && std::abs(half.x - half.y) < 0.5f) inside = {glm::floor(centre - side), glm::floor(centre - side) + 2 * side};
    } else if (r.shape != Shape::Arrow && r.shape != Shape::Star) {
        const float rim = rimOf(r.shape, r.radius, half);
        // Both rims must fit into the shorter side with something left between them.
        if (2 * rim < std::min(r.size.x, r.size.y)) inside = {lo + rim, hi - rim};
    }
    // A small fill can end inside the left rim, leaving no inside to draw.
    inside.max.x = std::min(inside.max.x, drawn.max.x);
    if (inside.min.x >= inside.max.x || inside.min.y >= inside.max.y) {
        // Blended even for an opaque colour, because the shader fades the edge's alpha.
        addQuad(program, true, drawn, {}, {}, r.color, r.color, centre, half, shape);
        return;
    }
    const auto clipped = [&](Box b) {
        b.max.x = std::min(b.max.x, drawn.max.x);
        return b;
    };
    // Bottom and top strips take the full width, left and right only the height between them. The
    // pieces must not overlap, or a translucent colour would be blended twice there.
    const Box rims[] = {{lo, {hi.x, inside.min.y}},
                        {{lo.x, inside.max.y}, hi},
                        {{lo.x, inside.min.y}, {inside.min.x, inside.max.y}},
                        {{inside.max.x, inside.min.y}, {hi.x, inside.max.y}}};
    // Pieces wholly beyond the fill are skipped.
    for (const Box& b : rims)
        if (const Box c = clipped(b); c.min.x < c.max.x && c.min.y < c.max.y) addQuad(program, true, c, {}, {}, r.color, r.color, centre, half, shape);
    // Repeats the sprite shader's light, 0.8 at the bottom edge, 0.9 at the centre and 1 at the
    // top for shapes at least 2 pixels tall. Change both together, or the inside will no longer
    // match its rim.
    const auto lightAt = [&](float y) {
        return r.shape == Shape::Sprite ? scaled(r.color, 0.9f + 0.1f * (y - centre.y) / std::max(half.y, 1.0f)) : r.color;
    };
    // The soft edges are all in the rims, so an opaque colour needs no blending here.
    addQuad(Program::Flat, translucent, inside, {}, {}, lightAt(inside.min.y), lightAt(inside.max.y), centre, half, {});
}

GLuint Painter::programOf(Program p) const { return programs_[static_cast<size_t>(p)]; }

// Turns the queue into draw calls. The order matters: glyphs are laid out first because their
// boxes decide what is covered, and covered items are known before vertices are built. The queue
// itself is kept until the next begin.
void Painter::end() {
    std::set<int> sizes;
    for (const auto& item : items_)
        if (const auto* t = std::get_if<TextItem>(&item)) sizes.insert(t->pixelSize);
    // All the frame's pixel sizes are prepared in one call, before any layout uses them.
    font_.prepare(sizes);

    // Each item's glyphs and the box it paints into.
    std::vector<std::vector<GlyphQuad>> glyphs(items_.size());
    std::vector<Box> boxes(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
        if (const auto* r = std::get_if<RectItem>(&items_[i])) {
            boxes[i] = drawnBox(*r);
            continue;
        }
        const auto& t = std::get<TextItem>(items_[i]);
        glyphs[i] = font_.layout(t.text, t.pixelSize, t.size, t.alignment);
        // Starts inside out, so the first glyph sets both corners.
        Box b{Vec2(1e30f), Vec2(-1e30f)};
        for (const GlyphQuad& g : glyphs[i]) {
            b.min = glm::min(b.min, t.min + g.min);
            b.max = glm::max(b.max, t.min + g.max);
        }
        boxes[i] = b;
    }

    // From the top down: an item that a later opaque rectangle covers is not drawn.
    std::vector<bool> covered(items_.size(), false);
    std::vector<Box> occluders;
    // An item is tested before it can become an occluder, so it is compared only with those
    // painted after it.
    for (size_t i = items_.size(); i-- > 0;) {
        covered[i] = std::any_of(occluders.begin(), occluders.end(), [&](const Box& o) { return o.contains(boxes[i]); });
        const auto* r = std::get_if<RectItem>(&items_[i]);
        // A covered rectangle need not be added: whatever it would hide is already hidden by the
        // one covering it.
        if (covered[i] || r == nullptr || occluders.size() >= kMaxOccluders) continue;
        if (const auto box = opaqueBox(*r)) {
            const Vec2 size = box->max - box->min;
            if (size.x * size.y >= kMinOccluderArea) occluders.push_back(*box);
        }
    }

    // The counts describe only the latest call.
    counts_ = {};
    vertices_.clear();
    runs_.clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        if (covered[i]) {
            ++counts_.covered;
            continue;
        }
        ++counts_.drawn;
        if (const auto* r = std::get_if<RectItem>(&items_[i])) {
            addRect(*r);
            continue;
        }
        const auto& t = std::get<TextItem>(items_[i]);
        for (const GlyphQuad& g : glyphs[i])
            addQuad(Program::Glyph, true, {t.min + g.min, t.min + g.max}, g.uvAtMin, g.uvAtMax, t.color, t.color, {}, {},
                    {});
    }
    // Leaves before asking about the atlas, so a pending change stays pending for a later frame
    // that draws something.
    if (vertices_.empty()) return;

    glBindTexture(GL_TEXTURE_2D, atlas_);
    if (font_.takeAtlasChanged()) {
        // Atlas pixels are one byte wide. GL's default of rows aligned to 4 bytes would skew an
        // atlas whose width is not a multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.atlasSize(), font_.atlasSize(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     font_.atlas().data());
    }
    glViewport(0, 0, width_, height_);
    // Order alone decides what is on top, so depth is not used.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A uniform belongs to its program, so the screen size has to be set in all of them.
    for (GLuint program : programs_) {
        glUseProgram(program);
        glUniform2f(uniform(program, "uScreen"), static_cast<float>(width_), static_cast<float>(height_));
    }
    glUseProgram(programOf(Program::Glyph));
    glUniform1i(uniform(programOf(Program::Glyph), "uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // The whole buffer is replaced in each call, so the run offsets count from its start.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    // Runs are drawn in the order they were built, which keeps later items on top.
    for (const Run& run : runs_) {
        glUseProgram(programOf(run.program));
        run.blended ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
        ++counts_.draws;
        if (run.blended) ++counts_.blendedDraws;
    }
    // Blending is left off, whatever the last run used.
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace sky::desktop
