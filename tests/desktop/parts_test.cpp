// The front end's parts that need no window: generated meshes, text layout, the key map file and
// key names.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "desktop/font.h"
#include "desktop/input_mapper.h"
#include "engine/ui/key_map.h"
#include "desktop/mesh_builder.h"

using namespace sky;
using namespace sky::desktop;

TEST(MeshBuilder, ShapesHaveTheirUnitSizesAndFaceOutwards) {
    struct Case {
        MeshShape shape;
        const char* name;
        // The corners of the shape's bounding box: the capsule and the cylinder are 2 high, the
        // plane is 10 by 10 and flat.
        Vec3 min, max;
    };
    const Case cases[] = {
        {MeshShape::Box, "box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {MeshShape::Sphere, "sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {MeshShape::Capsule, "capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {MeshShape::Cylinder, "cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {MeshShape::Plane, "plane", {-5, 0, -5}, {5, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData m = buildMesh(c.shape);
        ASSERT_FALSE(m.indices.empty());
        // Three indices make a triangle; the loop below reads i + 1 and i + 2 and relies on this.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // Start far outside any shape and the wrong way round, so the first vertex sets both ends.
        Vec3 low(1e9f), high(-1e9f);
        for (const MeshVertex& v : m.vertices) {
            low = glm::min(low, v.position);
            high = glm::max(high, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1, 1e-4);
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(low[axis], c.min[axis], 1e-4);
            EXPECT_NEAR(high[axis], c.max[axis], 1e-4);
        }
        int inward = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &d = m.vertices[m.indices[i + 2]];
            // The cross product of two edges gives the side the triangle's winding faces. It is
            // compared with the sum of the three corner normals, which needs no averaging because
            // only the sign counts.
            const Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            // Comes before the direction check, because a triangle without area has a zero cross
            // product and would be counted as facing inwards.
            ASSERT_GT(glm::length(face), 0) << "triangle " << i / 3 << " has no area";
            if (glm::dot(face, a.normal + b.normal + d.normal) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

// Loads the system font once per test, so these tests need that font installed on the machine.
// They lay text out without opening a window.
class FontTest : public testing::Test {
protected:
    Font font;
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(font.load(Font::systemFontPath, error)) << error;
        // Prepares the one size, 24, that the tests ask layout() for.
        font.prepare({24});
    }
    // The rectangle around every glyph of a layout.
    static std::pair<Vec2, Vec2> bounds(const std::vector<GlyphQuad>& quads) {
        // Without quads the start values come back, low above high, so callers need a text with
        // visible glyphs.
        Vec2 low(1e9f), high(-1e9f);
        for (const GlyphQuad& q : quads) {
            low = glm::min(low, q.min);
            high = glm::max(high, q.max);
        }
        return {low, high};
    }
};

TEST_F(FontTest, AlignmentPlacesTheTextAtTheSideAndEndItNames) {
    const Vec2 box{400, 200};
    // The nine alignments are numbered row by row from the upper left: 5, for example, is column 2
    // and row 1, the middle of the right side.
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE(a);
        const auto [low, high] = bounds(font.layout("Level 10", 24, box, static_cast<TextAlignment>(a)));
        const int column = a % 3, row = a / 3;
        // The room left on each side of the text. Layout y grows upwards, so the bottom gap is the
        // lowest glyph edge itself and the top gap is what remains of the box height.
        const float left = low.x, right = box.x - high.x, bottom = low.y, top = box.y - high.y;
        EXPECT_GE(left, -1);
        EXPECT_GE(bottom, -1);
        EXPECT_GE(right, -1);
        EXPECT_GE(top, -1);
        // Against the line box, not the ink: a little room stays above and below the letters.
        const float sideGap[3] = {left, std::abs(left - right), right};
        const float endGap[3] = {top, std::abs(top - bottom), bottom};
        EXPECT_LT(sideGap[column], 4);
        EXPECT_LT(endGap[row], 12);
    }
}

TEST_F(FontTest, LongTextWrapsAtSpacesWithinTheBoxWidth) {
    const std::string text = "Take over the dish and turn it to the city";
    const float oneLine = font.lineWidth(text, 24);
    // The box holds 1 / 2.5 of the text's width, so two rows cannot be enough and at least three
    // are expected.
    const Vec2 box{oneLine / 2.5f, 300};
    const auto quads = font.layout(text, 24, box, TextAlignment::UpperLeft);
    std::vector<float> rows;
    for (const GlyphQuad& q : quads) {
        EXPECT_LE(q.max.x, box.x + 1);
        // Puts the glyphs' lower edges into steps of ten, so small differences within a row
        // vanish: 172 and 174 both become 17. Sorting then brings equal values together, which
        // std::unique needs to drop the repeats.
        rows.push_back(std::round(q.min.y / 10));
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    EXPECT_GE(rows.size(), 3u);
    // Ten letters give ten quads: the line break starts a new row but has no glyph of its own.
    EXPECT_EQ(font.layout("Hello\nworld", 24, {400, 300}, TextAlignment::UpperLeft).size(), 10u);
}

// The message has to hold both the path that was tried and the package that provides the font, so
// that whoever reads it knows what to install.
TEST(FontFile, MissingFileIsAClearError) {
    Font font;
    std::string error;
    EXPECT_FALSE(font.load("/nonexistent/DejaVuSans.ttf", error));
    EXPECT_NE(error.find("/nonexistent/DejaVuSans.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
}

TEST(KeyMapFile, ReadsEntriesAndNamesTheFaultOfABadOne) {
    std::string error;
    const auto good = KeyMap::fromJson(Json::parse(R"({"keys": [{"key": "space", "press": "HUD/Fly", "what": "fly"},
                                                               {"key": "Q", "hold": "HUD/Up"}]})"),
                                       error);
    ASSERT_TRUE(good) << error;
    ASSERT_EQ(good->bindings().size(), 2u);
    // The table says "space" in small letters; the binding carries the engine's own spelling of
    // the name.
    EXPECT_EQ(good->bindings()[0].key, "Space");
    EXPECT_EQ(good->bindings()[0].object, "HUD/Fly");
    // "press" and "hold" both fill the same object path and differ only in this flag.
    EXPECT_FALSE(good->bindings()[0].hold);
    EXPECT_TRUE(good->bindings()[1].hold);

    struct Case {
        const char* json;
        // A part of the expected message. Faults of an entry begin with its index, counted from 0,
        // so a bad second entry is reported as "keys[1]".
        const char* error;
    };
    const Case cases[] = {
        {R"([])", "expected {\"keys\": [...]}"},
        {R"({"keys": [], "more": 1})", "expected {\"keys\": [...]}"},
        {R"({"keys": [{"key": "Banana", "press": "HUD/P"}]})", "keys[0]: \"key\" must name a key"},
        {R"({"keys": [{"key": "P"}]})", "keys[0]: needs exactly one of \"press\" and \"hold\""},
        {R"({"keys": [{"key": "P", "press": "A", "hold": "B"}]})", "keys[0]: needs exactly one"},
        {R"({"keys": [{"key": "P", "press": "A"}, {"key": "P", "press": ""}]})", "keys[1]: the control's path is empty"},
        {R"({"keys": [{"key": "P", "press": 3}]})", "keys[0]: \"press\" must be a text"},
        {R"({"keys": [{"key": "P", "click": "A"}]})", "keys[0]: \"click\" is not a key map entry's key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_FALSE(KeyMap::fromJson(Json::parse(c.json), error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(KeyMapFile, UnreadableOrMalformedFileNamesTheFile) {
    std::string error;
    EXPECT_FALSE(KeyMap::load("/nonexistent/keymap.json", error));
    EXPECT_NE(error.find("/nonexistent/keymap.json: cannot be read"), std::string::npos) << error;

    const auto file = std::filesystem::path(testing::TempDir()) / "broken_keymap.json";
    // The comma after the only entry is the fault: column 42 is the "]" that stands where another
    // entry should begin.
    std::ofstream(file) << R"({"keys": [{"key": "P", "press": "HUD/P"},]})";
    EXPECT_FALSE(KeyMap::load(file, error));
    // Compares only the start of the message; the rest is the JSON library's own explanation.
    EXPECT_EQ(error.rfind(file.string() + ": line 1, column 42: syntax error while parsing value", 0), 0u) << error;

    // A fault of the table itself names the file and the entry.
    std::ofstream(file, std::ios::trunc) << R"({"keys": [{"key": "P"}]})";
    EXPECT_FALSE(KeyMap::load(file, error));
    // Here the whole message is compared, since its wording comes from the key map itself.
    EXPECT_EQ(error, file.string() + ": keys[0]: needs exactly one of \"press\" and \"hold\"");
}

// Reads the game's own key map from the content folder, so a bad edit of that file fails here
// rather than at the start of the game.
TEST(KeyMapFile, TheGamesKeyMapReads) {
    std::string error;
    const auto map = KeyMap::load(std::filesystem::path(SKYROOK_CONTENT_DIR) / "config" / "keymap.json", error);
    ASSERT_TRUE(map) << error;
    EXPECT_FALSE(map->bindings().empty());
}

// These are the names key maps and input queries use. Letters become capitals, and the shift key's
// name says which side it is on.
TEST(KeyNames, SdlKeysGetTheEngineNames) {
    struct Case {
        SDL_Keycode key;
        const char* name;
    };
    const Case cases[] = {{SDLK_a, "A"},         {SDLK_z, "Z"},       {SDLK_0, "0"},         {SDLK_ESCAPE, "Escape"},
                          {SDLK_F11, "F11"},     {SDLK_UP, "Up"},     {SDLK_SPACE, "Space"}, {SDLK_RETURN, "Return"},
                          {SDLK_LSHIFT, "LeftShift"}, {SDLK_CAPSLOCK, ""}};
    for (const Case& c : cases) EXPECT_EQ(InputMapper::keyName(c.key), c.name) << c.name;
}
