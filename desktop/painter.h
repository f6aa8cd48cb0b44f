#pragma once
// Flat 2D drawing over the 3D picture: rectangles (plain, rounded, round or with the procedural
// look that stands in for a sprite) and texts, in screen pixels from the bottom-left. Everything
// asked between begin() and end() is drawn at end(), in the order asked, in one batch.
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
};

class Painter {
public:
    explicit Painter(Font& font) : font_(font) {}
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    ~Painter();

    /// Builds the shader and the atlas texture; false with `error` when the context cannot.
    bool init(std::string& error);

    /// Starts a picture for a framebuffer of `width` x `height` pixels.
    void begin(int width, int height);
    /// A rectangle with its lower-left corner at `min`; `fill` 0..1 keeps that share of it from the
    /// left (the rest is not drawn).
    void rect(Vec2 min, Vec2 size, Color color, Shape shape = Shape::Plain, float radius = 0, float fill = 1);
    /// `text` laid out in the box at `min` of `size` pixels at `pixelSize`.
    void text(std::string text, Vec2 min, Vec2 size, int pixelSize, Color color,
              TextAlignment alignment = TextAlignment::MiddleCenter);
    /// Draws everything asked since begin().
    void end();

    /// Width in pixels of `text` on one line at `pixelSize` (prepares that size).
    float textWidth(const std::string& text, int pixelSize);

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
    struct Vertex {
        Vec2 position;
        Vec2 uv;
        Color color;
        Vec2 local;  // pixels from the rectangle's centre
        Vec2 half;   // half the rectangle's size
        Vec2 shape;  // kind, corner radius
    };

    void addQuad(Vec2 min, Vec2 max, Vec2 uvAtMin, Vec2 uvAtMax, Color color, Vec2 centre, Vec2 half, Vec2 shape);

    Font& font_;
    GLuint program_ = 0, vao_ = 0, buffer_ = 0, atlas_ = 0;
    int width_ = 1, height_ = 1;
    std::vector<std::variant<RectItem, TextItem>> items_;
    std::vector<Vertex> vertices_;
};

}  // namespace sky::desktop
