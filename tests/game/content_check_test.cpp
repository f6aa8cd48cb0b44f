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

// Binary mode keeps line endings as they are, so text that replaceIn writes back differs only in
// the replaced part. A file that cannot be opened gives an empty string.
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
    // The ASSERT leaves only this function: on a miss the file stays as it was and the calling
    // case still goes on to its check, already marked as failed. It keeps a case from silently
    // spoiling nothing once the shipped wording changes.
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    // The temporary stream closes at the end of this statement, so the new text is written out
    // before the check opens the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// One line end per entry, and an empty string for an empty list, which is what the passing test
// compares against.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// Gives each test its own copy of the content in a temporary folder, so the cases can break or
// delete files without touching SKYROOK_CONTENT_DIR.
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
        // Part of one expected line, not the whole: the first case gives just the file and the
        // start of the place.
        std::string error;
    };
    // Two kinds of bad number appear. 1e400 and 1e999 lie beyond the range of a double and fail in
    // parsing, while 1e30 and 1e9 parse well and are refused by limits on the value. Columns count
    // from 1: in {"bannerAd_Id": } the closing brace, found where a value should be, is character
    // 17, and for a lone { the error is at column 2, just past the end. The replaced texts must
    // match the shipped files to the space.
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
        // Well-formed JSON with a value its reader refuses.
        {"a driving mode that does not exist",
         [&] { std::ofstream(content / "config/vehicles.json", std::ios::trunc) << R"({"controlMode": "sideways"})"; },
         "config/vehicles.json: /controlMode: expected \"touch\" or \"simple\", found \"sideways\""},
        {"an ad unit that is not one",
         [&] { replaceIn(content / "config/ads.json", "\"bannerAd_Id\": \"", "\"bannerAd_Id\": \"zz"); },
         "config/ads.json: /bannerAd_Id: expected an ad unit of 32 lowercase hexadecimal digits"},
        {"a rewarded video shown for 1e30 seconds",
         [&] { std::ofstream(content / "config/ad_behaviour.json", std::ios::trunc) << R"({"rewarded": {"showSeconds": 1e30}})"; },
         "config/ad_behaviour.json: rewarded.showSeconds: expected a number of seconds from 0 to 120"},
        {"a key map entry without a key",
         [&] { std::ofstream(content / "config/keymap.json", std::ios::trunc) << R"({"keys": [{"key": "NoSuchKey", "press": "X"}]})"; },
         "config/keymap.json: keys[0]: \"key\" must name a key"},
        {"a link host with a path",
         [&] { std::ofstream(content / "config/links.json", std::ios::trunc) << R"({"storeHost": "a.com/x", "publisherHost": "b.com"})"; },
         "config/links.json: /storeHost: expected a host name"},
        {"a missing configuration file",
         [&] { fs::remove(content / "config/vehicles.json"); },
         "config/vehicles.json: cannot be read (No such file or directory)"},
        {"no configuration folder at all",
         [&] { fs::remove_all(content / "config"); },
         "config/keymap.json: cannot be read (No such file or directory)"},
        // Counts and sizes beyond what the game can hold.
        {"two billion pedestrians",
         [&] { replaceIn(content / "scenes/gameplay.json", "\"pedestrians\": 80", "\"pedestrians\": 2000000000"); },
         "/pedestrians: expected a whole number from 0 to 1000, found 2000000000"},
        {"a negative number of traffic cars",
         [&] { replaceIn(content / "scenes/gameplay.json", "\"trafficCars\": 36", "\"trafficCars\": -44"); },
         "/trafficCars: expected a whole number from 0 to 400, found -44"},
        {"a street of a million lanes",
         [&] { replaceIn(content / "city/city.json", "\"lanes\": 1,", "\"lanes\": 1000000,"); },
         "city/city.json: /street/lanes: expected a whole number from 1 to 4, found 1000000"},
        {"a world a million kilometres wide",
         [&] { replaceIn(content / "city/city.json", "\"world\": [-1300, -1300, 1300, 1300]", "\"world\": [-1e9, -1e9, 1e9, 1e9]"); },
         "city/city.json: /world: expected [xmin, zmin, xmax, zmax] within 5000 m of the centre"},
        {"a city description that is not JSON",
         [&] { std::ofstream(content / "city/city.json", std::ios::trunc) << "{"; },
         "city/city.json: line 1, column 2: syntax error"},
    };
    for (const Case& c : cases) {
        // Names the case in each failure of this pass, including the ASSERT inside replaceIn.
        SCOPED_TRACE(c.label);
        // fs::copy without an overwrite option fails on a file that already exists, and the
        // previous case's damage would stay, so the folder goes first.
        fs::remove_all(content);
        fs::copy(SKYROOK_CONTENT_DIR, content, fs::copy_options::recursive);
        c.spoil();
        const auto lines = skyrook::checkGameContent(content);
        // Other lines may come with the wanted one, as when the whole config folder is gone and
        // only the key map's line is looked for. An empty result fails, since any_of is false for
        // an empty list.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(c.error) != std::string::npos; }))
            << "wanted: " << c.error << "\ngot:\n" << joined(lines);
    }
}
