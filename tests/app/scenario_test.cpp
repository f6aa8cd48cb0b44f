#include "app/scenario.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/schema.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "tests/support/game_fixture.h"

using namespace skyrook;

namespace {

// The button's target in the fixture scene: hides the panel, saves a value, switches scenes.
struct ScenarioProbe : sky::Component {
    sky::Ref<sky::SceneObject> panel;
    void Go() {
        panel->hide();
        sky::Prefs::setInt("visits", sky::Prefs::getInt("visits") + 1);
        sky::Log::info("going on");
        sky::Scenes::get().load("Other");
    }
    static void describe(sky::Schema<ScenarioProbe>& s) { s.field("panel", &ScenarioProbe::panel).op("Go", &ScenarioProbe::Go); }
};

struct ScenarioTest : GameStateTest {
    sky::Engine engine;
    void SetUp() override {
        GameStateTest::SetUp();
        auto& registry = sky::ComponentRegistry::global();
        if (registry.find("ScenarioProbe") == nullptr) registry.add<ScenarioProbe>("ScenarioProbe");
        installGame(engine, {std::string(SKYROOK_SOURCE_DIR) + "/tests/app/fixtures/content", ""});
        ASSERT_TRUE(sky::Scenes::get().openFirst());
    }
    std::string run(const std::string& script) {
        std::string error;
        auto scenario = Scenario::parse("play.scn", script, error);
        if (!scenario) return "parse: " + error;
        return scenario->run(engine, {}) ? "passed" : scenario->failure();
    }
};

}  // namespace

TEST_F(ScenarioTest, APassingScriptClicksWaitsAndChecks) {
    EXPECT_EQ(run("# the menu as it opens\n"
                  "expect scene Menu\n"
                  "expect shown Canvas/Panel\n"
                  "expect text Canvas/Panel/Title Hello\n"
                  "expect color Canvas/Panel/Title white\n"
                  "expect color Canvas/Go 0 255 0\n"
                  "expect pref visits 0\n"
                  "click Canvas/Go\n"
                  "expect log \"going on\"\n"
                  "expect pref visits 1\n"
                  "until scene Other within 1\n"
                  "expect value timescale == 1\n"
                  "wait 0.5\n"
                  "expect value time >= 0.5\n"),
              "passed");
}

TEST_F(ScenarioTest, AFailedExpectationNamesItsLineWhatWasExpectedAndWhatWasFound) {
    struct Case { const char* script; const char* failure; };
    const Case cases[] = {
        {"expect scene Menu\n\nexpect text Canvas/Panel/Title \"Good bye\"\n",
         "play.scn:3: expected text Canvas/Panel/Title \"Good bye\", found \"Hello\""},
        {"expect hidden Canvas/Panel\n", "play.scn:1: expected hidden Canvas/Panel, found shown"},
        {"click Canvas/Nothing\n", "play.scn:1: no object Canvas/Nothing in scene Menu"},
        {"until scene Other within 0.5\n", "play.scn:1: waited 0.5 s for scene Other, found Menu"},
        {"expect pref visits 3\n", "play.scn:1: expected pref visits 3, found 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.script), c.failure);
}

TEST_F(ScenarioTest, MalformedLinesAreRejectedBeforeAnythingRuns) {
    struct Case { const char* script; const char* error; };
    const Case cases[] = {
        {"frames 2\njump Canvas\n", "parse: play.scn:2: unknown step 'jump'"},
        {"frames many\n", "parse: play.scn:1: frames needs a number of at least 0, found many"},
        {"expect text Canvas/Panel/Title\n", "parse: play.scn:1: 'text' takes 2 words, found 1"},
        {"expect value time ~ 3\n", "parse: play.scn:1: value needs one of == != < <= > >=, found ~"},
        {"expect text A \"open\n", "parse: play.scn:1: a text in double quotes is not closed"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.script), c.error);
    EXPECT_EQ(sky::Scenes::get().currentName(), "Menu");
}
