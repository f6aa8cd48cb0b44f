#pragma once
// The UI's font: a TrueType file rasterised by stb_truetype into one 8-bit coverage atlas, one set
// of glyphs per pixel size in use, and text laid out in boxes (wrapped at the box's width, aligned
// as the Text asks). Latin-1 and a few signs (dashes, quotes, arrows, stars, the euro) are drawn;
// other characters show as '?'.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/graphics.h"

namespace sky::desktop {

/// One glyph of laid-out text: a rectangle in pixels from the box's bottom-left (y up) and the
/// atlas texture coordinates (0..1, t counted from the atlas's first row) at its two corners.
struct GlyphQuad {
    Vec2 min, max;
    Vec2 uvAtMin, uvAtMax;
};

class Font {
public:
    /// Where the game's font lives on a Debian system.
    static constexpr const char* systemFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Reads a TrueType file; false with `error` naming the file and the fault (missing, unreadable,
    /// not a font).
    bool load(const std::string& path, std::string& error);

    /// Makes sure glyphs of every size in `pixelSizes` are in the atlas. Adding sizes may start the
    /// atlas over, so call it for all of a frame's sizes before laying out that frame's texts.
    void prepare(const std::set<int>& pixelSizes);
    /// `text` (UTF-8) at `pixelSize` (em size, rounded to whole pixels) in a box of `boxSize`
    /// pixels; sizes not prepared lay out nothing.
    std::vector<GlyphQuad> layout(std::string_view text, int pixelSize, Vec2 boxSize, TextAlignment alignment) const;
    /// Width in pixels of one line of `text` at `pixelSize`; 0 for a size not prepared.
    float lineWidth(std::string_view text, int pixelSize) const;

    int atlasSize() const { return atlasSize_; }
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    /// True once after every change of the atlas's pixels (the painter uploads it then).
    bool takeAtlasChanged();

private:
    struct Face;
    struct SizeSet;
    struct Line {
        size_t begin, end;  // byte range of the text
        float width;
    };

    bool pack(int pixelSize);
    void restartAtlas(int size);
    int glyphIndex(uint32_t codepoint) const;
    /// Pixels to add between the glyphs `previous` (-1: none) and `index`.
    float kerning(int previous, int index, const SizeSet& set) const;
    std::vector<Line> wrap(std::string_view text, const SizeSet& set, float maxWidth) const;

    std::vector<unsigned char> file_;
    std::unique_ptr<Face> face_;
    std::vector<uint32_t> codepoints_;
    std::unordered_map<uint32_t, int> indexOf_;
    std::map<int, std::unique_ptr<SizeSet>> sizes_;
    int atlasSize_ = 1024;
    std::vector<uint8_t> atlas_;
    bool atlasChanged_ = true;
};

}  // namespace sky::desktop
