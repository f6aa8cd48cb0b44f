/*
 * Turns UTF-8 text into textured quads with stb_truetype, from glyph pictures packed into one
 * square atlas. load() reads the font file and prepare() packs the sizes a frame needs;
 * lineWidth() and layout() work just for sizes that are packed, and both find their lines through
 * wrap(). A glyph is known by its index in codepoints_, which is also its place in each SizeSet's
 * chars. Restarting the atlas moves the glyphs, so quads laid out before that no longer match the
 * picture.
 */
#include "desktop/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace sky::desktop {
namespace {

constexpr int kMaxAtlasSize = 4096;
constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 256;
constexpr uint32_t kReplacement = '?';

// Decodes one UTF-8 character at `at`, moving past it; a malformed byte reads as U+FFFD.
uint32_t nextCodepoint(std::string_view text, size_t& at) {
    // The caller makes sure that `at` is inside the text. The lead byte's top bits tell how many
    // bytes follow, and the mask keeps its payload: for E2 82 AC two follow, the lead leaves 2,
    // then (2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC, the euro sign.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // `at` stays on the byte that broke the sequence, so that byte is read next as the start
        // of a character.
        if (at >= text.size() || (byte(at) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(at++) & 0x3F);
    }
    return cp;
}

std::vector<uint32_t> drawnCodepoints() {
    std::vector<uint32_t> out;
    for (uint32_t c = 32; c < 127; ++c) out.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) out.push_back(c);
    // Dashes, quotes, bullet, ellipsis, euro, arrows, the wanted stars, a tick and a cross.
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2190u,
                       0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2606u, 0x2713u, 0x2715u})
        out.push_back(c);
    return out;
}

}  // namespace

struct Font::Face {
    // stb_truetype keeps pointers, not copies: info points into file_ and pack into atlas_, so
    // neither buffer may be refilled without setting these up again.
    stbtt_fontinfo info{};
    stbtt_pack_context pack{};
    bool packing = false;
};

struct Font::SizeSet {
    int pixels = 0;
    float scale = 0;  // font units to pixels
    float ascent = 0, lineHeight = 0;
    std::vector<stbtt_packedchar> chars;
};

Font::Font() : face_(std::make_unique<Face>()), codepoints_(drawnCodepoints()) {
    for (size_t i = 0; i < codepoints_.size(); ++i) indexOf_[codepoints_[i]] = static_cast<int>(i);
}

Font::~Font() {
    if (face_->packing) stbtt_PackEnd(&face_->pack);
}

bool Font::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": the UI font is missing (install the Debian package fonts-dejavu-core)";
        return false;
    }
    file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const int offset = stbtt_GetFontOffsetForIndex(file_.data(), 0);
    if (file_.empty() || offset < 0 || stbtt_InitFont(&face_->info, file_.data(), offset) == 0) {
        error = path + ": not a TrueType font file";
        return false;
    }
    sizes_.clear();
    restartAtlas(atlasSize_);
    return true;
}

void Font::restartAtlas(int size) {
    // Ended before atlas_ is refilled, since the old context points into its pixels. The new one
    // leaves one pixel of padding between glyphs, which keeps neighbours from bleeding into each
    // other when the texture is filtered.
    if (face_->packing) stbtt_PackEnd(&face_->pack);
    atlasSize_ = size;
    atlas_.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
    face_->packing = stbtt_PackBegin(&face_->pack, atlas_.data(), size, size, 0, 1, nullptr) != 0;
    sizes_.clear();
    atlasChanged_ = true;
}

bool Font::pack(int pixelSize) {
    auto set = std::make_unique<SizeSet>();
    set->pixels = pixelSize;
    set->chars.resize(codepoints_.size());
    stbtt_pack_range range{};
    // STBTT_POINT_SIZE makes the size negative, which stb_truetype takes as pixels per em. The
    // scale below is per em too; with two different measures, kerning and line height would not
    // fit the glyphs.
    range.font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
    range.array_of_unicode_codepoints = reinterpret_cast<int*>(codepoints_.data());
    range.num_chars = static_cast<int>(codepoints_.size());
    range.chardata_for_range = set->chars.data();
    if (!face_->packing || stbtt_PackFontRanges(&face_->pack, file_.data(), 0, &range, 1) == 0) return false;

    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face_->info, &ascent, &descent, &gap);
    set->scale = stbtt_ScaleForMappingEmToPixels(&face_->info, static_cast<float>(pixelSize));
    set->ascent = static_cast<float>(ascent) * set->scale;
    // descent is negative for parts below the baseline, so subtracting it adds. With ascent 1900,
    // descent -500, gap 0 and 2048 units per em, size 20 gives 2400 * 20 / 2048, about 23.4
    // pixels.
    set->lineHeight = static_cast<float>(ascent - descent + gap) * set->scale;
    sizes_[pixelSize] = std::move(set);
    atlasChanged_ = true;
    return true;
}

void Font::prepare(const std::set<int>& pixelSizes) {
    if (file_.empty()) return;
    std::set<int> wanted;
    // Clamped as in lineWidth() and layout(), so a request for 300 is packed, and later found,
    // under 256.
    for (int s : pixelSizes) wanted.insert(std::clamp(s, kMinPixelSize, kMaxPixelSize));
    bool fits = true;
    for (int s : wanted)
        if (!sizes_.contains(s) && !pack(s)) fits = false;
    // Full: start over with only this frame's sizes, on a larger atlas while that is not enough.
    for (int size = atlasSize_; !fits && size <= kMaxAtlasSize; size *= 2) {
        // The first round keeps the atlas size and just throws out the old sizes; each later round
        // doubles it, up to 4096. If even that is too small, the sizes left out measure 0 and lay
        // out to nothing.
        restartAtlas(size);
        fits = std::all_of(wanted.begin(), wanted.end(), [&](int s) { return pack(s); });
    }
}

bool Font::takeAtlasChanged() { return std::exchange(atlasChanged_, false); }

int Font::glyphIndex(uint32_t codepoint) const {
    auto it = indexOf_.find(codepoint);
    return it != indexOf_.end() ? it->second : indexOf_.at(kReplacement);
}

float Font::kerning(int previous, int index, const SizeSet& set) const {
    if (previous < 0) return 0;
    const auto codepoint = [&](int i) { return static_cast<int>(codepoints_[static_cast<size_t>(i)]); };
    return set.scale * static_cast<float>(stbtt_GetCodepointKernAdvance(&face_->info, codepoint(previous), codepoint(index)));
}

float Font::lineWidth(std::string_view text, int pixelSize) const {
    auto it = sizes_.find(std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize));
    if (it == sizes_.end()) return 0;
    const auto lines = wrap(text, *it->second, INFINITY);
    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    return widest;
}

// Breaks at newlines, and at the last space before a line would pass `maxWidth` (inside a word
// that alone is too wide, before the character that overflows). Spaces at a break are dropped.
std::vector<Font::Line> Font::wrap(std::string_view text, const SizeSet& set, float maxWidth) const {
    std::vector<Line> lines;
    size_t begin = 0, at = 0;
    float width = 0;
    size_t lastSpace = std::string_view::npos;  // byte offset of the last space on this line
    float widthAtSpace = 0;
    int previous = -1;
    auto finish = [&](size_t end, float w, size_t next) {
        lines.push_back({begin, end, w});
        // `at` is set back as well, so a word that did not fit is read again on the new line.
        begin = at = next;
        width = 0;
        lastSpace = std::string_view::npos;
        previous = -1;
    };
    while (at < text.size()) {
        const size_t here = at;
        const uint32_t cp = nextCodepoint(text, at);
        if (cp == '\n') {
            finish(here, width, at);
            continue;
        }
        const int index = glyphIndex(cp);
        const float advance = set.chars[static_cast<size_t>(index)].xadvance + kerning(previous, index, set);
        if (cp == ' ') {
            lastSpace = here;
            widthAtSpace = width;
        } else if (width + advance > maxWidth && here > begin) {
            // Needing `here > begin` gives each line at least one character, so the loop moves on
            // even in a box narrower than a glyph. With 10-pixel characters and maxWidth 35, "ab
            // cd" overflows at c (30 + 10): the first line is "ab", 20 wide, and reading resumes
            // at c.
            if (lastSpace != std::string_view::npos) {
                finish(lastSpace, widthAtSpace, lastSpace + 1);
            } else {
                finish(here, width, here);
            }
            continue;
        }
        width += advance;
        previous = index;
    }
    lines.push_back({begin, text.size(), width});
    return lines;
}

std::vector<GlyphQuad> Font::layout(std::string_view text, int pixelSize, Vec2 boxSize,
                                    TextAlignment alignment) const {
    std::vector<GlyphQuad> out;
    auto it = sizes_.find(std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize));
    if (it == sizes_.end()) return out;
    const SizeSet& set = *it->second;
    const std::vector<Line> lines = wrap(text, set, std::max(boxSize.x, 1.0f));

    const int a = static_cast<int>(alignment);
    // A value of 5, for example, is column 2 and row 1: right, middle.
    const int column = a % 3, row = a / 3;  // left/centre/right, upper/middle/lower
    const float total = set.lineHeight * static_cast<float>(lines.size());
    // In a box 100 high, two lines of 20 start at 0, 30 or 60.
    const float top = row == 0 ? 0 : row == 1 ? (boxSize.y - total) * 0.5f : boxSize.y - total;  // from the box's top
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        float x = column == 0 ? 0 : column == 1 ? (boxSize.x - line.width) * 0.5f : boxSize.x - line.width;
        x = std::round(x);
        float baseline = std::round(top + set.ascent + set.lineHeight * static_cast<float>(i));
        int previous = -1;
        for (size_t at = line.begin; at < line.end;) {
            const int index = glyphIndex(nextCodepoint(text, at));
            x += kerning(previous, index, set);
            previous = index;
            stbtt_aligned_quad q{};
            // Besides filling q, this moves x on by the glyph's advance. The last argument snaps
            // the quad to whole pixels, which keeps the glyphs sharp.
            stbtt_GetPackedQuad(set.chars.data(), atlasSize_, atlasSize_, index, &x, &baseline, &q, 1);
            if (q.x1 <= q.x0 || q.y1 <= q.y0) continue;  // a space
            // stb_truetype counts y down from the box's top; the UI counts up from its bottom.
            out.push_back({{q.x0, boxSize.y - q.y1}, {q.x1, boxSize.y - q.y0}, {q.s0, q.t1}, {q.s1, q.t0}});
        }
    }
    return out;
}

}  // namespace sky::desktop
