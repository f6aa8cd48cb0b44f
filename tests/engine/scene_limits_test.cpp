// Hostile scene content: numbers beyond what their fields hold, nesting and sizes beyond what a
// scene needs, and names too long to echo. Each is refused with one short error line saying where.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/json_file.h"
#include "engine/scene/scenes.h"
#include "scene_test_components.h"
#include "tests/support/temp_folder.h"

using namespace sky;
namespace fs = std::filesystem;

namespace {

// Feeds broken scene text to the scene loader and checks the error lines that come back. A test
// composes JSON with the string helpers, writing prefab files into the fixture's temporary folder
// first when the scene refers to them. The text then goes through planSceneText and buildScene,
// which must yield no scene, and the test searches the collected lines for an expected fragment.
// The scene list is the exception: it is read from disk by checkAllScenes. One build of moderate
// size must succeed, so that a loader refusing everything would not pass.
class SceneLimitsTest : public scene_test::SceneFixture {
protected:
    void SetUp() override {
        scene_test::SceneFixture::SetUp();
        fs::create_directories(dir / "prefabs");
    }

    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // build reads it. A stream creates no folders, so a name under prefabs/ relies on SetUp having
    // run.
    void writeFile(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    /// The error lines of building `text` as a scene; the build must fail.
    std::vector<std::string> refused(const std::string& text) {
        std::vector<std::string> errors;
        // "inline.json" is only the name given for the text, and it is what error lines start
        // with. EXPECT rather than ASSERT lets the function go on and return its lines even if a
        // scene was built.
        EXPECT_EQ(buildScene(engine, planSceneText(dir.string(), "inline.json", text), "Case", errors), nullptr);
        return errors;
    }

    skyrook::testing::TempFolder scratch{"skyrook-limits"};
    // Must stay declared after scratch: members are initialized in declaration order, and this one
    // reads the folder's path.
    const fs::path dir = scratch.path();
};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

bool anyContains(const std::vector<std::string>& lines, const std::string& fragment) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

// The fields are spliced in as raw JSON, so a caller can pass malformed numbers or huge keys. The
// object is named A so that "@A:SceneProbe" in a call points back at this component, and a field's
// errors are placed under /objects/0/components/0/.
std::string component(const std::string& fields) {
    return R"({"objects": [{"name": "A", "components": [{"type": "SceneProbe", )" + fields + "}]}]}";
}

// times must not be negative: the cast would turn it into an enormous size and reserve would
// throw.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST_F(SceneLimitsTest, NumbersBeyondTheirFieldsAreErrorLinesWithTheirPlace) {
    struct Case {
        const char* label;
        std::string text;
        const char* error;
    };
    // Left open after "op": each case using it supplies the operation and argument and closes the
    // call and the list with }].
    const std::string bump = R"("onClick": [{"target": "@A:SceneProbe", "op": )";
    // The values sit just past different edges. 1e400 exceeds a double (about 1.8e308), so parsing
    // itself fails. 1e39 and 4e38 fit a double but exceed a float (about 3.4e38). 2^64 - 1 still
    // fits an unsigned 64-bit integer, and narrowing it unchecked to 32 bits would give -1, while
    // -2147483649 is one below the smallest 32-bit integer.
    const std::vector<Case> cases = {
        {"too large for a double, in a list", R"({"objects": [{"name": "A", "position": [0, 1e400, 0]}]})",
         "inline.json: /objects/0/position/1: number overflow parsing '1e400'"},
        {"too large for a double, after a key", component(R"("speed": -1e400)"),
         "inline.json: /objects/0/components/0/speed: number overflow parsing '-1e400'"},
        {"too large for a double, at the top", "1e400", "inline.json: number overflow parsing '1e400'"},
        {"2^64 - 1 as an int", component(R"("count": 18446744073709551615)"),
         "/objects/0/components/0/count: expected a whole number within the 32-bit range, found 18446744073709551615"},
        {"2^63 as an int", component(R"("count": 9223372036854775808)"), "expected a whole number within the 32-bit range"},
        {"below the 32-bit range", component(R"("count": -2147483649)"), "expected a whole number within the 32-bit range"},
        {"2^64 - 1 as a layer", R"({"objects": [{"name": "A", "layer": 18446744073709551615}]})",
         "/objects/0/layer: expected a layer number 0..31"},
        {"too large for a float", component(R"("speed": 1e39)"),
         "/objects/0/components/0/speed: expected a number within the range of a float"},
        {"too large for a float in a vector", R"({"objects": [{"name": "A", "scale": [1, 1, 4e38]}]})",
         "/objects/0/scale: expected a list of 3 numbers"},
        {"2^64 - 1 as an int argument", component(bump + R"("Add", "arg": 18446744073709551615}])"), "/onClick/0/arg"},
        {"too large for a float argument", component(bump + R"("Scale", "arg": 1e39}])"), "/onClick/0/arg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto errors = refused(c.text);
        EXPECT_TRUE(anyContains(errors, c.error)) << "wanted: " << c.error << "\ngot:\n" << joined(errors);
    }
}

TEST_F(SceneLimitsTest, NestingBeyondTheLimitsIsAnErrorLineNotACrash) {
    // 20,000 levels of children, and 50,000 lists nested in one value.
    const std::string deepChildren = R"({"objects": [)" + repeated(R"({"name": "N", "children": [)", 20000) +
                                     repeated("]}", 20000) + "]}";
    const std::string deepLists = R"({"objects": [{"name": "A", "position": )" + repeated("[", 50000) +
                                  repeated("]", 50000) + "}]}";
    for (const std::string* text : {&deepChildren, &deepLists}) {
        const auto errors = refused(*text);
        EXPECT_TRUE(anyContains(errors, "expected lists and objects nested at most 128 deep")) << joined(errors);
        // A single line is required, so the refusal must not be repeated for each enclosing level.
        EXPECT_EQ(errors.size(), 1u) << joined(errors);
    }

    // Prefabs nest through files, each shallow: a chain of 80 prefabs, each holding the next.
    for (int i = 0; i < 80; ++i)
        writeFile("prefabs/p" + std::to_string(i) + ".json",
                  R"({"name": "P", "children": [)" +
                      (i + 1 < 80 ? R"({"prefab": "prefabs/p)" + std::to_string(i + 1) + R"(.json"})" : std::string()) +
                      "]}");
    const auto errors = refused(R"({"objects": [{"prefab": "prefabs/p0.json"}]})");
    EXPECT_TRUE(anyContains(errors, "expected objects nested at most 64 deep")) << joined(errors);
}

TEST_F(SceneLimitsTest, APrefabThatMultipliesPastTheObjectLimitIsRefused) {
    // Ten instances of a prefab of ten instances ... six deep: a million objects from six small files.
    for (int level = 0; level < 6; ++level) {
        std::string children;
        // m0 to m4 hold ten instances each and m5 holds none, so the full tree would be 1 + 10 +
        // 100 + 1000 + 10000 + 100000 = 111111 objects, past the limit of 100000 though only six
        // levels deep.
        for (int i = 0; i < 10 && level < 5; ++i)
            children += std::string(i ? ", " : "") + R"({"prefab": "prefabs/m)" + std::to_string(level + 1) + R"(.json"})";
        writeFile("prefabs/m" + std::to_string(level) + ".json", R"({"name": "M", "children": [)" + children + "]}");
    }
    const auto errors = refused(R"({"objects": [{"prefab": "prefabs/m0.json"}]})");
    EXPECT_TRUE(anyContains(errors, "expected at most 100000 objects in a scene")) << joined(errors);
    EXPECT_EQ(errors.size(), 1u) << joined(errors);

    // Just under the limit builds.
    std::string many = R"({"objects": [)";
    // A flat list of 1000 objects, without prefabs or nesting, so neither depth limit comes into
    // play.
    for (int i = 0; i < 1000; ++i) many += std::string(i ? ", " : "") + R"({"name": "O"})";
    many += "]}";
    std::vector<std::string> none;
    EXPECT_NE(buildScene(engine, planSceneText(dir.string(), "many.json", many), "Many", none), nullptr) << joined(none);
}

TEST_F(SceneLimitsTest, LongNamesAreCutInErrorLines) {
    // 1048576 characters, none needing a JSON escape, so the text stays well formed and only the
    // length is unusual.
    const std::string huge(1 << 20, 'X');
    struct Case {
        const char* label;
        std::string text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"type name", R"({"objects": [{"name": "A", "components": [{"type": ")" + huge + R"("}]}]})",
         "/objects/0/components/0/type: expected a registered component type, found \"XXXX"},
        {"object key", R"({"objects": [{"name": "A", ")" + huge + R"(": 1}]})", "expected one of the keys name"},
        {"field name", component("\"" + huge + "\": 1"), "expected a field of SceneProbe"},
        {"path", component(R"("target": "@)" + huge + "\""), "expected a path that names one object"},
        {"prefab file", R"({"objects": [{"prefab": ")" + huge + R"("}]})", "expected a prefab file"},
        {"text value", component(R"("count": ")" + huge + "\""), "expected a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto errors = refused(c.text);
        EXPECT_TRUE(anyContains(errors, c.error)) << joined(errors);
        // Checks every line, not just the matching one, so the name can't slip out whole through a
        // second message. The failure text is cut as well, to keep a megabyte out of the test log.
        for (const auto& line : errors) EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
    }
}

TEST_F(SceneLimitsTest, AFaultInTheSceneListIsALineNamingTheFileAndPlace) {
    writeFile("scenes.json", R"({"scenes": [{"name": "Splash", "file": "scenes/splash.json", "rank": 1e400}]})");
    const auto lines = checkAllScenes(dir.string());
    // The file is named by its full path here, since the list is read from disk instead of being
    // passed as text.
    EXPECT_TRUE(anyContains(lines, (dir / "scenes.json").string() + ": /scenes/0/rank: number overflow parsing '1e400'"))
        << joined(lines);
}

TEST_F(SceneLimitsTest, ALongCallListIsReadWholeAndAFaultInItNamesItsPlace) {
    // 50,000 calls on one list, the last one wrong: each call is placed by its own index.
    constexpr int kCalls = 50000;
    std::string calls;
    for (int i = 0; i < kCalls; ++i)
        calls += std::string(i ? ", " : "") + R"({"target": "@A:SceneProbe", "op": ")" + (i + 1 < kCalls ? "Bump" : "Bmup") +
                 "\"}";
    const auto errors = refused(component(R"("onClick": [)" + calls + "]"));
    EXPECT_TRUE(anyContains(errors, "inline.json: /objects/0/components/0/onClick/49999/op: expected an operation of SceneProbe"))
        << joined(errors);
    // The valid calls must add no lines of their own, and the wrong one must be reported once.
    EXPECT_EQ(errors.size(), 1u) << joined(errors);
}
