#pragma once
// Flat 2D drawing over the 3D picture: rectangles (plain, rounded, round or with the procedural
// look that stands in for a sprite) and texts, in screen pixels from the bottom-left. Everything
// asked between begin() and end() is drawn at end(), in the order asked.
//
// The software rasterizer pays for every pixel's shader, so each piece is drawn with the cheapest
// shader that gives its look: plain rectangles and the inside of rounded and sprite rectangles
// with a flat colour shader (no texture fetch, no edge maths), only the rims of rounded shapes with
// the shape shader, only glyphs with the atlas shader. Opaque flat pieces are drawn without
// blending, and whatever a later opaque rectangle covers completely is not drawn at all.
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "desktop/font.h"
#include "desktop/gl.h"

namespace sky::desktop {

enum class Shape {
    Plain,
    Rounded,  // corners rounded by `radius` pixels
    Round,    // the ellipse inside the rectangle
    Sprite,   // rounded, lighter at the top, with a darker rim: a picture without a picture file
    Arrow,    // a bold arrow inside the square round the centre, turned by `radius` radians
              // clockwise from pointing up, with a dark outline so it reads on any background
    Star,     // a five-pointed star, one point up, inside the square round the centre, outlined
              // as the arrow is
};

class Painter {
public:
    explicit Painter(Font& font) : font_(font) {}
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    ~Painter();

    /// Builds the shaders and the atlas texture; false with `error` when the context cannot.
    bool init(std::string& error);

    /// Starts a picture for a framebuffer of `width` x `height` pixels.
    void begin(int width, int height);
    /// A rectangle with its lower-left corner at `min`; `fill` 0..1 keeps that share of it from the
    /// left (the rest is not drawn).
    void rect(Vec2 min, Vec2 size, Color color, Shape shape = Shape::Plain, float radius = 0, float fill = 1);
    /// `text` laid out in the box at `min` of `size` pixels at `pixelSize`.
    void text(std::string text, Vec2 min, Vec2 size, int pixelSize, Color color,
              TextAlignment alignment = TextAlignment::MiddleCenter);
    /// True when an opaque plain rectangle asked since begin() covers the whole framebuffer, so
    /// that nothing drawn before end() can show.
    bool coversScreen() const;
    /// Draws everything asked since begin().
    void end();

    /// Width in pixels of `text` on one line at `pixelSize` (prepares that size).
    float textWidth(const std::string& text, int pixelSize);

    /// What the last end() drew: rects and texts drawn, and left out because a later opaque
    /// rectangle covered them; the GL draw calls it took and how many of them blended.
    struct Counts {
        int drawn = 0, covered = 0, draws = 0, blendedDraws = 0;
    };
    Counts lastCounts() const { return counts_; }

private:
    struct RectItem {
        Vec2 min, size;
        Color color;
        Shape shape;
        float radius, fill;
    };
    struct TextItem {
        std::string text;
        Vec2 min, size;
        int pixelSize;
        Color color;
        TextAlignment alignment;
    };
    struct Box {
        Vec2 min, max;
        bool contains(const Box& b) const {
            return min.x <= b.min.x && min.y <= b.min.y && max.x >= b.max.x && max.y >= b.max.y;
        }
    };
    struct Vertex {
        Vec2 position;
        Vec2 uv;
        Color color;
        Vec2 local;  // pixels from the rectangle's centre
        Vec2 half;   // half the rectangle's size
        Vec2 shape;  // unused, and the corner radius (an arrow's: its angle)
    };
public:
    /// The UI's shaders: a plain colour, a glyph, and one per shape kind for the shapes' rims.
    enum class Program { Flat, Glyph, Rounded, Sprite, Round, Arrow, Star };

private:
    // Consecutive quads drawn with one program and one blend state.
    struct Run {
        Program program;
        bool blended;
        GLint first;
        GLsizei count;
    };

    static Box drawnBox(const RectItem& r);
    /// The part of `r` that paints every pixel with its colour at full alpha; empty when none.
    static std::optional<Box> opaqueBox(const RectItem& r);
    void addRect(const RectItem& r);
    void addQuad(Program program, bool blended, Box box, Vec2 uvAtMin, Vec2 uvAtMax, Color bottom, Color top,
                 Vec2 centre, Vec2 half, Vec2 shape);
    GLuint programOf(Program p) const;

    Font& font_;
    std::array<GLuint, 7> programs_{};
    GLuint vao_ = 0, buffer_ = 0, atlas_ = 0;
    int width_ = 1, height_ = 1;
    std::vector<std::variant<RectItem, TextItem>> items_;
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    Counts counts_;
};

}  // namespace sky::desktop
