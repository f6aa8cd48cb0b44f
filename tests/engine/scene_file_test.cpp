/*
 * Checks that JSON scenes and prefabs become live objects, or are refused with precise error lines
 * and no side effects. A text or a file is first turned into a ScenePlan. From there loadScene
 * makes it the engine's current scene, buildScene returns nullptr and fills an error list on a
 * fault, and instantiatePlan adds the planned objects to a scene that is already live. A fault may
 * come to light while planning or while building, and the tests read it from the result of the
 * second step. Hook calls are read from the shared list scene_test::events, which tests clear
 * between phases.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/json_file.h"
#include "scene_test_components.h"

using namespace sky;
using scene_test::SceneMarker;
using scene_test::SceneProbe;

namespace {

class SceneFileTest : public scene_test::SceneFixture {
protected:
    // A returned list without lines means success. Tests compare it with an empty vector instead
    // of calling empty(), so that a failing check prints the error lines themselves.
    std::vector<std::string> loadFixture(const std::string& file, const std::string& name) {
        return loadScene(engine, planSceneFile(scene_test::fixtures(), file), name);
    }
};

// Matches part of a line, so an expected error may leave out the file name or the start of the
// pointer and is found wherever it stands among other errors.
bool anyContains(const std::vector<std::string>& lines, const std::string& fragment) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

TEST_F(SceneFileTest, ValidSceneBuildsTreeFieldsReferencesAndPrefabs) {
    ASSERT_EQ(loadFixture("main.json", "Main"), std::vector<std::string>{});
    Scene& scene = engine.scene();
    EXPECT_EQ(scene.name(), "Main");

    SceneObject* hud = scene.find("HUD");
    SceneObject* pause = scene.find("HUD/PauseButton");
    SceneObject* world = scene.find("World");
    ASSERT_TRUE(hud && pause && world);
    EXPECT_EQ(hud->layer(), 5);
    EXPECT_EQ(pause->tag(), "Button");
    EXPECT_EQ(pause->localPosition(), Vec3(0, -10, 0));
    // find() also reaches hidden objects, which is why Dialog can be looked up here although its
    // own shown flag is false.
    EXPECT_FALSE(scene.find("HUD/Dialog")->shownSelf());
    EXPECT_EQ(world->localScale(), Vec3(2, 2, 2));
    EXPECT_NEAR(world->localEulerAngles().y, 90, 1e-3);

    SceneProbe& h = probe("HUD");
    EXPECT_EQ(h.count, 3);
    EXPECT_FLOAT_EQ(h.speed, 1.5f);
    EXPECT_EQ(h.text, "$10");
    EXPECT_TRUE(h.flag);
    EXPECT_EQ(h.offset, Vec3(1, 2, 3));
    EXPECT_EQ(h.color, Color::red());
    EXPECT_EQ(h.mode, SceneProbe::Mode::Run);
    EXPECT_EQ(h.target.tryGet(), scene.find("World/Enemy1"));  // written before Enemy1 exists in the file
    EXPECT_EQ(h.peer.tryGet(), pause->get<SceneProbe>());    // skips the SceneMarker before it
    ASSERT_EQ(h.targets.size(), 2u);
    EXPECT_EQ(h.targets[1].tryGet(), world);
    // A disabled component is still built with its fields and can still be the target of
    // references and calls. The hook order test depends on this one being disabled in the file.
    EXPECT_FALSE(pause->get<SceneProbe>()->enabled());
    EXPECT_EQ(pause->get<SceneMarker>()->label, "pause");

    // Bindings: fixed arguments, one taken from the caller, one object argument.
    ASSERT_EQ(h.onClick.calls.size(), 4u);
    // Invoking changes fields that were checked above, so the loaded values have to be tested
    // first: target goes from World/Enemy1 to World, and speed from 1.5 to 1.5 * 2.0 = 3.0 with
    // the caller's argument.
    h.onClick.invoke(2.0f);
    EXPECT_EQ(pause->get<SceneProbe>()->count, 2);
    EXPECT_EQ(pause->get<SceneProbe>()->text, "paused");
    EXPECT_FLOAT_EQ(h.speed, 3.0f);
    EXPECT_EQ(h.target.tryGet(), world);
    EXPECT_EQ(h.onClick.calls[0].describe(), "SceneProbe.Add on HUD/PauseButton");

    // Two instances of one prefab: the instance keys and overrides apply to one only, and "@./"
    // paths stay inside their own instance.
    for (const std::string enemy : {"World/Enemy1", "World/Enemy2"}) {
        SceneObject* root = scene.find(enemy);
        ASSERT_NE(root, nullptr) << enemy;
        SceneProbe& e = probe(enemy);
        EXPECT_EQ(e.count, 7);
        EXPECT_EQ(root->layer(), 8);
        EXPECT_EQ(e.target.tryGet(), scene.find(enemy + "/Body/Arm"));
        EXPECT_EQ(e.peer.tryGet(), &e);
        SceneProbe& arm = probe(enemy + "/Body/Arm");
        EXPECT_EQ(arm.target.tryGet(), scene.find(enemy + "/Body/Arm"));
        // Each arm's call must land on that same arm. Were the second instance bound to the first
        // one's arm, the count of Enemy2's arm would not rise. This also shows that a call reaches
        // a probe on a hidden object, as Enemy2's arm is.
        arm.onClick.invoke();
        EXPECT_EQ(arm.count, 1);
    }
    EXPECT_EQ(scene.find("World/Enemy1")->localPosition(), Vec3(4, 0, 9));
    EXPECT_EQ(scene.find("World/Enemy1")->tag(), "Enemy");
    EXPECT_EQ(scene.find("World/Enemy2")->tag(), "Boss");
    EXPECT_TRUE(scene.find("World/Enemy1/Body/Arm")->shownSelf());
    EXPECT_FALSE(scene.find("World/Enemy2/Body/Arm")->shownSelf());
    EXPECT_FLOAT_EQ(probe("World/Enemy1/Body/Arm").speed, 1.0f);
    EXPECT_FLOAT_EQ(probe("World/Enemy2/Body/Arm").speed, 2.0f);
}

TEST_F(SceneFileTest, CreateAndEnableRunInFileOrderAndHiddenObjectsWaitUntilShown) {
    ASSERT_EQ(loadFixture("main.json", "Main"), std::vector<std::string>{});
    // A parent's hooks come before those of its children, and enable directly follows create.
    // HUD/PauseButton has no enable entry because its probe is disabled in the file; HUD/Dialog
    // and World/Enemy2/Body/Arm are absent because they are hidden.
    EXPECT_EQ(scene_test::events,
              (std::vector<std::string>{"create HUD", "enable HUD", "create HUD/PauseButton", "create World/Enemy1",
                                        "enable World/Enemy1", "create World/Enemy1/Body/Arm",
                                        "enable World/Enemy1/Body/Arm", "create World/Enemy2", "enable World/Enemy2",
                                        "create Keeper", "enable Keeper"}));
    scene_test::events.clear();
    // A frame must neither repeat the hooks nor run the ones held back for hidden objects.
    engine.tick(0.02f);
    EXPECT_TRUE(scene_test::events.empty());
    // The held-back hooks run inside show() itself, with no tick before the check, and so in the
    // order of these two calls and not in that of the file.
    engine.scene().find("World/Enemy2/Body/Arm")->show();
    engine.scene().find("HUD/Dialog")->show();
    EXPECT_EQ(scene_test::events, (std::vector<std::string>{"create World/Enemy2/Body/Arm", "enable World/Enemy2/Body/Arm",
                                                             "create HUD/Dialog", "enable HUD/Dialog"}));
}

TEST_F(SceneFileTest, FailedLoadRunsNoHookAndLeavesTheCurrentSceneUntouched) {
    ASSERT_EQ(loadFixture("main.json", "Main"), std::vector<std::string>{});
    // Address and object count are both kept: the address tells whether another scene has taken
    // this one's place, the count whether objects were added or lost in it.
    Scene* before = &engine.scene();
    const size_t objects = before->objects().size();
    scene_test::events.clear();
    CapturingLog log;

    // The first object is fine and would run hooks; the fault comes after it.
    const auto errors = loadScene(engine,
                                  planSceneText(scene_test::fixtures(), "inline.json",
                                                R"({"objects": [{"name": "Fine", "components": [{"type": "SceneProbe"}]},
                                                   {"name": "Bad", "components": [{"type": "SceneProbe", "target": "@Nowhere"}]}]})"),
                                  "Other");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "inline.json: /objects/1/components/0/target: expected a path that names one object, found \"@Nowhere\" "
              "(no root object \"Nowhere\")");
    // The line given to the caller is also logged, together with one that names the scene and the
    // source that were given up.
    EXPECT_TRUE(log.contains(errors[0]));
    EXPECT_TRUE(log.contains("scene \"Other\" (inline.json) was not loaded"));
    EXPECT_EQ(&engine.scene(), before);
    EXPECT_EQ(engine.scene().name(), "Main");
    EXPECT_EQ(engine.scene().objects().size(), objects);
    EXPECT_TRUE(scene_test::events.empty()) << joined(scene_test::events);
    EXPECT_TRUE(probe("HUD").active());
}

// Each case: a file of the fixture folder or an inline text (named inline.json), and a fragment of
// the error line it must give: file, JSON pointer, what was expected and what was found.
struct MalformedCase {
    // Becomes the last part of the test's name, so it has to be unique in the list and made of
    // letters, digits or underscores, as GoogleTest demands.
    const char* label;
    const char* fixture;  // nullptr: use `text`
    const char* text;
    // For an inline text this may be any part of the line, such as the tail "/onClick/0/arg: ...".
    // For a fixture the folder is joined in front of it, so it has to begin with the path of the
    // faulty file, which may be a prefab and not the scene that was loaded.
    const char* error;
};

// Adds the case parameter to the scene fixture, so that each MalformedCase runs and fails as a
// test of its own.
class MalformedScene : public SceneFileTest, public testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedScene, IsRefusedWithOneLineNamingFilePointerAndExpectation) {
    const MalformedCase& c = GetParam();
    const std::string dir = scene_test::fixtures();
    // The plan is handed on without asking whether it is ok: building has to return nullptr and
    // report the errors, whichever of the two stages found them.
    const ScenePlan plan = c.fixture ? planSceneFile(dir, c.fixture) : planSceneText(dir, "inline.json", c.text);
    std::vector<std::string> errors;
    EXPECT_EQ(buildScene(engine, plan, "Case", errors), nullptr);
    const std::string expected = c.fixture ? joinPath(dir, c.error) : std::string(c.error);
    EXPECT_TRUE(anyContains(errors, expected)) << "wanted: " << expected << "\ngot:\n" << joined(errors);
    // Error lines quote values from the input and messages from the parser; a line break in one of
    // them would split a single error in two.
    for (const auto& line : errors) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    // This holds for the valid components of a faulty file too: one fault anywhere keeps back the
    // hooks of the whole file.
    EXPECT_TRUE(scene_test::events.empty()) << joined(scene_test::events);
}

// Wraps a component list in a scene with one object, "A", so the first component is
// /objects/0/components/0 and a path to the object itself is "@A". The pieces are adjacent string
// literals that the compiler joins, so the argument must be a literal as well; commas inside it
// belong to the string and do not split the macro argument.
#define OBJ(components) R"({"objects": [{"name": "A", "components": [)" components "]}]}"

// Pointers count from 0 and lead to the faulty key or value, or to the object that lacks a key. In
// UnknownOperation the first call is valid, so the error is at onClick/1/op. A slash within a key
// is written ~1, which turns the override key "Body/Arm" into Body~1Arm, and an empty key leaves
// two slashes in a row, as in overrides//components. A fault inside a prefab is placed by the
// prefab's own file and pointer, while a fault in an override belongs to the file that holds the
// override.
INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedScene,
    testing::Values(
        MalformedCase{"UnknownType", nullptr, OBJ(R"({"type": "SceneProbr"})"),
                      "inline.json: /objects/0/components/0/type: expected a registered component type, found "
                      "\"SceneProbr\" (did you mean \"SceneProbe\"?)"},
        MalformedCase{"UnknownField", nullptr, OBJ(R"({"type": "SceneMarker", "lable": "x"})"),
                      "inline.json: /objects/0/components/0/lable: expected a field of SceneMarker (enabled, label), "
                      "found \"lable\" (did you mean \"label\"?)"},
        MalformedCase{"WrongValueType", nullptr, OBJ(R"({"type": "SceneProbe", "count": "three"})"),
                      "inline.json: /objects/0/components/0/count: expected a whole number, found \"three\""},
        MalformedCase{"WrongColour", nullptr, OBJ(R"({"type": "SceneProbe", "color": true})"),
                      "inline.json: /objects/0/components/0/color: expected a colour name or a list of 3 or 4 numbers "
                      "0..1, found true"},
        MalformedCase{"WrongEnumName", nullptr, OBJ(R"({"type": "SceneProbe", "mode": "Fly"})"),
                      "/objects/0/components/0/mode: expected one of \"Idle\" \"Run\", found \"Fly\""},
        MalformedCase{"WrongEnabled", nullptr, OBJ(R"({"type": "SceneProbe", "enabled": 1})"),
                      "/objects/0/components/0/enabled: expected true or false, found 1"},
        MalformedCase{"UnresolvedPath", nullptr, OBJ(R"({"type": "SceneProbe", "target": "@A/Arm"})"),
                      "inline.json: /objects/0/components/0/target: expected a path that names one object, found "
                      "\"@A/Arm\" (no object \"Arm\" under \"A\")"},
        MalformedCase{"UnresolvedPathInAList", nullptr, OBJ(R"({"type": "SceneProbe", "targets": ["@A", "@B"]})"),
                      "/objects/0/components/0/targets: expected a path that names one object, found \"@B\""},
        MalformedCase{"PathWithoutAt", nullptr, OBJ(R"({"type": "SceneProbe", "target": "A"})"),
                      "/objects/0/components/0/target: expected a path \"@Parent/Child\" or \"@Parent/Child:Type\", "
                      "found \"A\""},
        MalformedCase{"AmbiguousPath", nullptr,
                      R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"name": "B"}],
                          "components": [{"type": "SceneProbe", "target": "@A/B"}]}]})",
                      "/objects/0/components/0/target: expected a path that names one object, found \"@A/B\" (it names "
                      "2 objects; give them different names)"},
        MalformedCase{"RelativePathOutsidePrefab", nullptr, OBJ(R"({"type": "SceneProbe", "target": "@./B"})"),
                      "/objects/0/components/0/target: expected an absolute path \"@Root/Child\", found \"@./B\""},
        MalformedCase{"ComponentOfWrongType", nullptr, OBJ(R"({"type": "SceneMarker"}, {"type": "SceneProbe", "peer": "@A:SceneMarker"})"),
                      "/objects/0/components/1/peer: expected a component that is a SceneProbe, found \"@A:SceneMarker\""},
        MalformedCase{"NoComponentOfFieldType", nullptr,
                      R"({"objects": [{"name": "A", "components": [{"type": "SceneProbe", "peer": "@B"}]},
                          {"name": "B", "components": [{"type": "SceneMarker"}]}]})",
                      "/objects/0/components/0/peer: expected a path to an object with a SceneProbe (\"B\" has "
                      "SceneMarker), found \"@B\""},
        MalformedCase{"UnknownOperation", nullptr,
                      OBJ(R"({"type": "SceneProbe", "onClick": [{"target": "@A:SceneProbe", "op": "Bump"}, {"target": "@A:SceneProbe", "op": "Bmp"}]})"),
                      "inline.json: /objects/0/components/0/onClick/1/op: expected an operation of SceneProbe (Bump, "
                      "Add, Scale, Say, Pick), found \"Bmp\" (did you mean \"Bump\"?)"},
        MalformedCase{"WrongArgType", nullptr,
                      OBJ(R"({"type": "SceneProbe", "onClick": [{"target": "@A:SceneProbe", "op": "Add", "arg": "x"}]})"),
                      "inline.json: /objects/0/components/0/onClick/0/arg: expected a whole number for SceneProbe.Add, "
                      "found \"x\""},
        MalformedCase{"FloatArgGivenText", nullptr,
                      OBJ(R"({"type": "SceneProbe", "onClick": [{"target": "@A:SceneProbe", "op": "Scale", "arg": "x"}]})"),
                      "/onClick/0/arg: expected a number for SceneProbe.Scale, found \"x\""},
        MalformedCase{"ArgForOperationWithoutOne", nullptr,
                      OBJ(R"({"type": "SceneProbe", "onClick": [{"target": "@A:SceneProbe", "op": "Bump", "arg": 1}]})"),
                      "/onClick/0/arg: expected no \"arg\" (SceneProbe.Bump takes none), found 1"},
        MalformedCase{"ObjectArgUnresolved", nullptr,
                      OBJ(R"({"type": "SceneProbe", "onClick": [{"target": "@A:SceneProbe", "op": "Pick", "arg": "@Z"}]})"),
                      "/onClick/0/arg: expected a path that names one object, found \"@Z\""},
        MalformedCase{"CallTargetWithoutType", nullptr,
                      OBJ(R"({"type": "SceneProbe", "onClick": [{"target": "@A", "op": "Bump"}]})"),
                      "/onClick/0/target: expected a component path \"@Object:Type\", found \"@A\""},
        MalformedCase{"CallTargetTypeMissing", nullptr,
                      OBJ(R"({"type": "SceneProbe", "onClick": [{"target": "@A:SceneMarker", "op": "Bump"}]})"),
                      "/onClick/0/target: expected a component that \"A\" has (SceneProbe), found \"@A:SceneMarker\""},
        MalformedCase{"CallUnknownKey", nullptr,
                      OBJ(R"({"type": "SceneProbe", "onClick": [{"target": "@A:SceneProbe", "op": "Bump", "args": 1}]})"),
                      "/onClick/0/args: expected one of the keys target, op, arg, found \"args\" (did you mean \"arg\"?)"},
        MalformedCase{"UnknownObjectKey", nullptr, R"({"objects": [{"name": "A", "posiiton": [0, 0, 0]}]})",
                      "inline.json: /objects/0/posiiton: expected one of the keys name, tag, layer, shown, position, "
                      "rotation, scale, components, children, found \"posiiton\" (did you mean \"position\"?)"},
        MalformedCase{"UnknownTopKey", nullptr, R"({"object": []})",
                      "inline.json: /object: expected one of the keys objects, found \"object\""},
        MalformedCase{"MissingName", nullptr, R"({"objects": [{"tag": "Player"}]})",
                      "inline.json: /objects/0: expected an object with a \"name\", found {\"tag\": \"Player\"}"},
        MalformedCase{"NameWithSlash", nullptr, R"({"objects": [{"name": "A/B"}]})",
                      "/objects/0/name: expected a name (a text without '/' or ':'), found \"A/B\""},
        MalformedCase{"LayerOutOfRange", nullptr, R"({"objects": [{"name": "A", "layer": 40}]})",
                      "/objects/0/layer: expected a layer number 0..31, found 40"},
        MalformedCase{"PositionOfTwoNumbers", nullptr, R"({"objects": [{"name": "A", "position": [1, 2]}]})",
                      "/objects/0/position: expected a list of 3 numbers, found [1, 2]"},
        MalformedCase{"KeyWrittenTwice", nullptr, R"({"objects": [{"name": "A", "tag": "x", "tag": "y"}]})",
                      "inline.json: /objects/0/tag: the key \"tag\" is written twice in this object"},
        MalformedCase{"ChildrenNotAList", nullptr, R"({"objects": [{"name": "A", "children": {}}]})",
                      "/objects/0/children: expected a list of objects, found {}"},
        MalformedCase{"OverrideOfAbsentComponent", nullptr,
                      R"({"objects": [{"prefab": "prefabs/enemy.json", "overrides": {"Body": {"components": {"SceneProbe": {"count": 1}}}}}]})",
                      "inline.json: /objects/0/overrides/Body/components/SceneProbe: expected a component type that "
                      "\"Enemy/Body\" has (none), found \"SceneProbe\""},
        MalformedCase{"OverrideOfUnknownField", nullptr,
                      R"({"objects": [{"prefab": "prefabs/enemy.json", "overrides": {"": {"components": {"SceneProbe": {"cuont": 1}}}}}]})",
                      "/objects/0/overrides//components/SceneProbe/cuont: expected a field of SceneProbe"},
        MalformedCase{"OverrideBadValue", nullptr,
                      R"({"objects": [{"prefab": "prefabs/enemy.json", "overrides": {"Body/Arm": {"components": {"SceneProbe": {"speed": "fast"}}}}}]})",
                      "inline.json: /objects/0/overrides/Body~1Arm/components/SceneProbe/speed: expected a number, found "
                      "\"fast\""},
        MalformedCase{"OverridePathUnresolved", nullptr,
                      R"({"objects": [{"prefab": "prefabs/enemy.json", "overrides": {"Body/Leg": {"shown": false}}}]})",
                      "/objects/0/overrides/Body~1Leg: expected a path inside the prefab instance, found \"Body/Leg\" (no "
                      "object \"Leg\" under \"Enemy/Body\")"},
        MalformedCase{"InstanceWithChildren", nullptr,
                      R"({"objects": [{"prefab": "prefabs/arm.json", "children": []}]})",
                      "/objects/0/children: expected one of the keys prefab, name, tag, layer, shown, position, rotation, "
                      "scale, overrides, found \"children\""},
        MalformedCase{"MissingPrefab", "bad/missing_prefab.json", nullptr,
                      "bad/missing_prefab.json: /objects/1/prefab: expected a prefab file, found \"prefabs/none.json\""},
        MalformedCase{"PrefabCycle", "bad/prefab_cycle.json", nullptr,
                      "prefabs/cycle_b.json: /children/0/prefab: expected a prefab that does not contain itself, found "
                      "\"prefabs/cycle_a.json\" (prefab cycle: prefabs/cycle_a.json -> prefabs/cycle_b.json -> "
                      "prefabs/cycle_a.json)"},
        MalformedCase{"FaultInsideAPrefab", "bad/prefab_field.json", nullptr,
                      "prefabs/bad_field.json: /components/0/speed: expected a number, found \"fast\""},
        MalformedCase{"SyntaxError", "bad/syntax.json", nullptr,
                      "bad/syntax.json: line 3, column 18: syntax error while parsing object key"},
        MalformedCase{"MissingFile", "bad/nothing_here.json", nullptr,
                      "bad/nothing_here.json: cannot be read (No such file or directory)"}),
    [](const testing::TestParamInfo<MalformedCase>& p) { return std::string(p.param.label); });

#undef OBJ

// The fault sits in the prefab and not in the scene that uses it, so every instance would give the
// same line; the list must hold it once.
TEST_F(SceneFileTest, AFaultInAPrefabIsReportedOnceHoweverManyInstancesShareIt) {
    std::vector<std::string> errors;
    buildScene(engine, planSceneFile(scene_test::fixtures(), "bad/prefab_field.json"), "Case", errors);
    EXPECT_EQ(errors.size(), 1u) << joined(errors);
}

// Thirty objects give one error each. The last line counts 10 left out, so kMaxLines has to be 30
// - 10 = 20 and the list holds 21 entries. Whoever changes the limit must also change the loop
// count or the number in the last check.
TEST_F(SceneFileTest, ErrorLinesAreCappedWithACountOfTheRest) {
    std::string text = R"({"objects": [)";
    // The comma goes in front of each object but the first, which keeps the list valid JSON. The
    // shared name "O" adds no errors of its own: a repeated name matters when a path has to pick
    // one object.
    for (int i = 0; i < 30; ++i) text += std::string(i ? "," : "") + R"({"name": "O", "components": [{"type": "Nope"}]})";
    text += "]}";
    std::vector<std::string> errors;
    EXPECT_EQ(buildScene(engine, planSceneText("", "many.json", text), "Case", errors), nullptr);
    ASSERT_EQ(errors.size(), static_cast<size_t>(SceneErrors::kMaxLines) + 1);
    // rfind with position 0 can match at the very start alone, so this is a starts-with test.
    EXPECT_EQ(errors.front().rfind("many.json: /objects/0/components/0/type: expected a registered component type", 0), 0u);
    EXPECT_EQ(errors.back(), "... and 10 more errors");
}

TEST_F(SceneFileTest, CommentsAndEmptySceneAreAccepted) {
    // Both comment styles are accepted, and the "objects" key may be left out. The folder can stay
    // empty because the text names no prefab.
    const auto errors = loadScene(engine, planSceneText("", "empty.json", "// nothing yet\n{ /* no objects */ }"), "Empty");
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(engine.scene().name(), "Empty");
    EXPECT_TRUE(engine.scene().objects().empty());
}

TEST_F(SceneFileTest, APlanMadeInALiveSceneGivesEachInstanceItsOwnFieldsAndReferences) {
    ASSERT_EQ(loadFixture("main.json", "Main"), std::vector<std::string>{});
    Scene& scene = engine.scene();
    // The second argument is a label for error lines, not a file to open; the folder before it is
    // where the prefab path is looked up.
    const ScenePlan plan = planSceneText(scene_test::fixtures(), "spawned enemy",
                                         R"({"objects": [{"prefab": "prefabs/enemy.json", "name": "Spawned"}]})");
    ASSERT_TRUE(plan.ok());
    SceneObject* world = scene.find("World");
    std::vector<std::string> errors;
    // One plan is used twice, first under World and then as a root. Nothing of the first use may
    // stay behind in the plan, or the second instance would get references to the first one's
    // objects.
    const std::vector<SceneObject*> first = instantiatePlan(scene, plan, world, errors);
    const std::vector<SceneObject*> second = instantiatePlan(scene, plan, nullptr, errors);
    ASSERT_EQ(errors, std::vector<std::string>{});
    // Both lists are checked before front() is called on them, which is undefined for an empty
    // vector.
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(first.front()->parent(), world);
    EXPECT_EQ(second.front()->parent(), nullptr);
    // The name comes from the instance key in the text above, while layer 8 comes from the prefab,
    // as the instance sets none.
    EXPECT_EQ(first.front()->name(), "Spawned");
    EXPECT_EQ(first.front()->layer(), 8);
    for (SceneObject* root : {first.front(), second.front()}) {
        SceneProbe& p = *root->get<SceneProbe>();
        EXPECT_EQ(p.count, 7);
        EXPECT_EQ(p.target.tryGet(), root->find("Body/Arm")) << "\"@./\" stays inside its own instance";
        EXPECT_EQ(p.peer.tryGet(), &p);
    }
    engine.tick(0.016f);
    // The path is unambiguous although two objects are called "Spawned", since the other one is a
    // root and not a child of World.
    EXPECT_EQ(scene.find("World/Spawned"), first.front()) << "the instance lives on in the scene";
}

TEST_F(SceneFileTest, APlanWithAFaultMakesNothingInALiveScene) {
    ASSERT_EQ(loadFixture("main.json", "Main"), std::vector<std::string>{});
    Scene& scene = engine.scene();
    const size_t before = scene.roots().size();
    // Plans fine (the type and field exist) but cannot be built: the reference leads nowhere.
    const ScenePlan plan = planSceneText(scene_test::fixtures(), "broken spawn",
                                         R"({"objects": [{"name": "Broken", "components": [{"type": "SceneProbe", "target": "@Nowhere"}]}]})");
    // The plan has to pass, or the empty result below could stem from the planning stage and prove
    // nothing about building.
    ASSERT_TRUE(plan.ok());
    std::vector<std::string> errors;
    // An empty list is the sign of failure. The object "Broken" is itself valid, yet it must not
    // be left in the scene without its reference.
    EXPECT_TRUE(instantiatePlan(scene, plan, nullptr, errors).empty());
    EXPECT_TRUE(anyContains(errors, "Nowhere")) << joined(errors);
    // The frame gives an object that was added late a chance to show up before the last two
    // checks.
    engine.tick(0.016f);
    EXPECT_EQ(scene.find("Broken"), nullptr);
    EXPECT_EQ(scene.roots().size(), before);
}
