// The start-up check of the game's content: every listed scene and every configuration file, so a
// fault anywhere stops the game at start with the line that says where, not when a player gets there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/schema.h"
#include "game/game_runtime.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `file` with the first `from` replaced by `to`.
void replaceIn(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = readAll(file);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

class ContentCheckTest : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        skyrook::registerGameComponents(sky::ComponentRegistry::global());
        fs::copy(SKYROOK_CONTENT_DIR, content, fs::copy_options::recursive);
    }
    skyrook::testing::TempFolder folder{"skyrook-content-check"};
    const fs::path content = folder / "content";
    sky::Engine engine;
};

}  // namespace

TEST_F(ContentCheckTest, TheGamesContentPasses) { EXPECT_EQ(joined(skyrook::checkGameContent(content)), ""); }

TEST_F(ContentCheckTest, AFaultInAnyListedSceneOrConfigurationFileIsALineNamingFileAndPlace) {
    struct Case {
        const char* label;
        std::function<void()> spoil;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"a number too large in the gameplay scene",
         [&] { replaceIn(content / "scenes/gameplay.json", "\"position\": [-270, 0, -14]", "\"position\": [-270, 1e400, -14]"); },
         "scenes/gameplay.json: /objects/"},
        {"a missing prefab in the gameplay scene",
         [&] { replaceIn(content / "scenes/gameplay.json", "\"prefab\": \"prefabs/hero.json\"", "\"prefab\": \"prefabs/nobody.json\""); },
         "expected a prefab file, found \"prefabs/nobody.json\""},
        {"a number too large in the key map",
         [&] { replaceIn(content / "config/keymap.json", "\"keys\": [", "\"rate\": 1e400, \"keys\": ["); },
         "config/keymap.json: /rate: number overflow parsing '1e400'"},
        {"a syntax error in the ad configuration",
         [&] { std::ofstream(content / "config/ads.json", std::ios::trunc) << "{\"bannerAd_Id\": }"; },
         "config/ads.json: line 1, column 17: syntax error"},
        {"a number too large in the link configuration",
         [&] { std::ofstream(content / "config/links.json", std::ios::trunc) << "{\"storeHost\": 1e999}"; },
         "config/links.json: /storeHost: number overflow parsing '1e999'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(content);
        fs::copy(SKYROOK_CONTENT_DIR, content, fs::copy_options::recursive);
        c.spoil();
        const auto lines = skyrook::checkGameContent(content);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(c.error) != std::string::npos; }))
            << "wanted: " << c.error << "\ngot:\n" << joined(lines);
    }
}
