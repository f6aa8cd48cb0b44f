/*
 * Runs short play scripts against a small fixture game and compares what comes of each as one
 * string. A script goes from ScenarioTest::run through Scenario::parse, which refuses malformed
 * text before a step is done, and then runs on the engine frame by frame, ending in passed or in a
 * message with its line. The fixture's buttons call ScenarioProbe, whose effects the scripts then
 * look for in the log, the saved values, the ads and the scene. That state outlives a single run,
 * so tests whose rows change it call fresh() before each row.
 */
#include "app/scenario.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/schema.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "kits/ads/ad_sdk.h"
#include "tests/support/game_fixture.h"

using namespace skyrook;

namespace {

// The button's target in the fixture scene: hides the panel, saves a value, switches scenes.
struct ScenarioProbe : sky::Component {
    // Filled by the scene under the field name panel, where Canvas/Go points it at Canvas/Panel.
    // Go() follows it without a test, so an object that carries the probe needs it set before Go()
    // is called.
    sky::Ref<sky::SceneObject> panel;
    // Leaves four traces, each read by a different check: expect hidden, expect pref, expect log
    // and expect scene. visits counts the calls, so a doubled or a lost click shows. The new scene
    // is not there at once: a script can still find Canvas/Panel hidden right after the call, and
    // waits for Other with until.
    void Go() {
        panel->hide();
        sky::Prefs::setInt("visits", sky::Prefs::getInt("visits") + 1);
        sky::Log::info("going on");
        sky::Scenes::get().load("Other");
    }
    // Stays in the scene, so a script can call it again and again, as the repeat rows do to get 3
    // or 6 log lines.
    void Ask() {
        sky::Log::info("asked");
        sky::AdSdk::requestInterstitial("unit-a", "", "");
        sky::Platform::openUrl("https://example.org/help");
    }
    // Asks for the same ad unit as Ask(). Whether the ad is loaded by then depends on the ad
    // behaviour the script chose, which the ad-behaviour rows read off the log.
    void Show() { sky::AdSdk::showInterstitial("unit-a"); }
    // The names given here are what scripts write after the type, as in ScenarioProbe.Go. Their
    // order shows in an error, too: a wrong name is answered with "its operations: Go Ask Show",
    // so a new operation changes that expected text.
    static void describe(sky::Schema<ScenarioProbe>& s) {
        s.field("panel", &ScenarioProbe::panel).op("Go", &ScenarioProbe::Go).op("Ask", &ScenarioProbe::Ask).op("Show", &ScenarioProbe::Show);
    }
};

struct ScenarioTest : GameStateTest {
    std::unique_ptr<sky::Engine> engine;
    void SetUp() override { fresh(); }
    void TearDown() override {
        engine.reset();
        GameStateTest::TearDown();
    }
    // A new game on the fixture's menu, as a new process would start it.
    void fresh() {
        // The old engine goes first, so that no object of the last game is alive while the state
        // under it is set up again. The base SetUp runs here once more without a TearDown in
        // between, so it must bear being repeated.
        engine.reset();
        GameStateTest::SetUp();
        // Must come before the scene is opened, because the scene names the component by this text
        // and the registry has to know how to make it.
        sky::ComponentRegistry::global().add<ScenarioProbe>("ScenarioProbe");
        engine = std::make_unique<sky::Engine>();
        installGame(*engine, {fixtureDir(), ""});
        ASSERT_TRUE(sky::Scenes::get().openFirst());
    }
    // Static because it stands in the default argument of run(), where there is no object to call
    // it on.
    static std::string fixtureDir() { return std::string(SKYROOK_SOURCE_DIR) + "/tests/app/fixtures/content"; }
    // Runs a script with the fixture's key map, as skyrook loads the content's.
    std::string run(const std::string& script, const std::string& keyMapFile = fixtureDir() + "/config/keymap.json") {
        ScenarioOptions options;
        // The run is not given up here when the file cannot be read: the reason goes into
        // keyMapMissing, and a key step later puts it in its failure.
        options.keyMap = sky::KeyMap::load(keyMapFile, options.keyMapMissing);
        return run(script, options);
    }
    // Gives one of three kinds of text: passed, a failure met while running, or "parse: " and the
    // reason when the script was refused. Both messages can begin with play.scn and a line number,
    // so the prefix is what tells a malformed line from a step that failed.
    std::string run(const std::string& script, const ScenarioOptions& options) {
        std::string error;
        // play.scn is just the name for messages; the script itself is passed as text.
        auto scenario = Scenario::parse("play.scn", script, error);
        if (!scenario) return "parse: " + error;
        return scenario->run(*engine, options) ? "passed" : scenario->failure();
    }
};

}  // namespace

TEST_F(ScenarioTest, APassingScriptClicksWaitsAndChecks) {
    // The click needs no frames step after it: it runs the game by a frame itself, so the log line
    // and the saved value are there for the next check. The scene change is waited for by until,
    // with a limit of 1 s. The first lines read the untouched menu, and visits is 0 there because
    // each test begins with a new game.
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
    // Lines are counted with blank ones in: the first script fails on its third line, after an
    // empty second. The message repeats the condition as it was written and then gives what the
    // game held, with quotes round a text.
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
        {"frames 2\njump Canvas\n", "parse: play.scn:2: unknown step 'jump' (the steps: frames wait press release click "
                                     "press-at release-at drag hold-drag hold let-go tap key key-down key-up axis place rotate push set "
                                     "set-pref clear-pref ad-behaviour set-field call enable disable set-tag remember print open screenshot "
                                     "mark repeat together until "
                                     "expect end)"},
        {"frames many\n", "parse: play.scn:1: frames needs a whole number from 0 to 1000000000, found many"},
        {"expect text Canvas/Panel/Title\n", "parse: play.scn:1: 'text' takes 2 words, found 1"},
        {"expect value time ~ 3\n", "parse: play.scn:1: value needs one of == != < <= > >=, found ~"},
        {"expect text A \"open\n", "parse: play.scn:1: a text in double quotes is not closed"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.script), c.error);
    EXPECT_EQ(sky::Scenes::get().currentName(), "Menu");
}

// Each step and check of the language: a script that passes, one that fails with the line's
// expected and found, and a malformed use that is rejected before anything runs.
TEST_F(ScenarioTest, EveryStepHasAPassingAFailingAndAMalformedUse) {
    // The label in what is for the failure output and takes no part in the run. A result with
    // "parse: " in front is a script refused as a whole; any other that is not passed is the
    // failure of one step.
    struct Case { const char* what; const char* script; const char* result; };
    // Some rows turn on small numbers. Box at (1, 2, 3) does not match z 3.5 by default, but does
    // with the optional last word 0.6 as the allowed difference, while 0.005 passes without it.
    // Angles match over full turns: 450 is 90. Go's centre is (640, 110), so a drag of 0 500 ends
    // at (640, 610), off the button, and its release does not click, while one of 20 0 still does.
    // After one sound, a mark and two more, the count is 3 in all and 2 since the mark.
    const Case cases[] = {
        // transforms
        {"position", "expect position Box 1 2 3\nplace Box 4 5 6\nexpect position Box 4 5.005 6\n", "passed"},
        {"position", "expect position Box 1 2 3.5\n", "play.scn:1: expected position Box 1 2 3.5, found (1, 2, 3)"},
        {"position", "expect position Box 1 2 3 0.6\n", "passed"},
        {"position", "expect position Box 1 2\n", "parse: play.scn:1: 'position' takes 4 to 5 words, found 3"},
        {"rotation", "rotate Box 0 90 0\nexpect rotation Box 0 90 0\nexpect rotation Box 0 450 0\n", "passed"},
        {"rotation", "rotate Box 0 90 0\nexpect rotation Box 0 80 0 2\n",
         "play.scn:2: expected rotation Box 0 80 0 2, found (0, 90, 0)"},
        {"rotate", "rotate Box 0 1e39 0\n", "parse: play.scn:1: rotate needs a number from -1000000 to 1000000, found 1e39"},
        {"value of a position", "place Box 7 0 0\nexpect value Box.x == 7\nexpect value Box.z < 1\n", "passed"},
        {"value of a position", "expect value Box.y > 2\n", "play.scn:1: expected value Box.y > 2, found 2"},
        {"value of a position", "expect value Nothing.x == 0\n", "play.scn:1: expected value Nothing.x == 0, found no value named Nothing.x"},
        // component fields and operations by schema
        {"field", "expect field Canvas/Panel/Title Text.text == Hello\nexpect field Canvas/Panel/Title Text.fontSize > 1\n"
                  "expect field Canvas/Panel/Title Text.alignment != upperLeft\nexpect field Canvas/Panel/Title Image.raycastTarget == true\n",
         "play.scn:4: expected field Canvas/Panel/Title Image.raycastTarget == true, found no Image on it"},
        {"field", "expect field Canvas/Panel Image.raycastTarget == true\nexpect field Canvas/Panel UiRect.size == [400,300]\n"
                  "expect field Ads AdMediationManager.adUnits == [\"unit-a\",\"unit-b\"]\nexpect field Canvas/Go ScenarioProbe.panel == @Canvas/Panel\n",
         "passed"},
        {"field", "expect field Canvas/Panel/Title Text.text == Bye\n",
         "play.scn:1: expected field Canvas/Panel/Title Text.text == Bye, found \"Hello\""},
        {"field", "expect field Canvas/Panel UiRect.size != [400,300]\n",
         "play.scn:1: expected field Canvas/Panel UiRect.size != [400,300], found [400.0,300.0]"},
        {"field", "expect field Canvas/Panel/Title Text.txt == Hello\n",
         "parse: play.scn:1: Text has no field txt (its fields: text color fontSize alignment raycastTarget)"},
        {"field", "expect field Canvas/Panel/Title Text.text < Hello\n",
         "parse: play.scn:1: Text.text holds a text: only == and != compare it"},
        {"field", "expect field Canvas/Panel/Title Txt.text == Hello\n", "parse: play.scn:1: no component type named Txt"},
        {"set-field", "set-field Canvas/Panel/Title Text.text \"Good bye\"\nexpect text Canvas/Panel/Title \"Good bye\"\n"
                      "set-field Canvas/Panel/Title Text.alignment upperLeft\nexpect field Canvas/Panel/Title Text.alignment == upperLeft\n"
                      "set-field Canvas/Panel Image.color [1,0,0]\nexpect color Canvas/Panel red\n",
         "passed"},
        {"set-field", "set-field Canvas/Panel/Title Text.fontSize big\n",
         "play.scn:1: cannot set Text.fontSize to big: expected a whole number"},
        {"set-field", "set-field Canvas/Go ScenarioProbe.panel @Canvas/Nothing\n",
         "play.scn:1: cannot set ScenarioProbe.panel to @Canvas/Nothing: expected an object path that exists (@Canvas/Nothing)"},
        {"set-field", "set-field Canvas/Panel Text\n", "parse: play.scn:1: 'set-field' takes 3 words, found 2"},
        {"call", "call Canvas/Go ScenarioProbe.Go\nexpect log \"going on\"\nexpect hidden Canvas/Panel\n", "passed"},
        {"call", "call Canvas/Panel ScenarioProbe.Go\n", "play.scn:1: no ScenarioProbe on Canvas/Panel"},
        {"call", "call Canvas/Go ScenarioProbe.Go 3\n", "parse: play.scn:1: ScenarioProbe.Go takes no argument"},
        {"call", "call Canvas/Go ScenarioProbe.Jump\n",
         "parse: play.scn:1: ScenarioProbe has no operation Jump (its operations: Go Ask Show)"},
        {"lists with blanks", "set-field Canvas/Panel Image.color [1, 0, 0]\nexpect color Canvas/Panel red\n"
                              "expect field Canvas/Panel UiRect.size == [400, 300]\n"
                              "expect field Ads AdMediationManager.adUnits == [\"unit-a\", \"unit-b\"]\n",
         "passed"},
        {"lists with blanks", "expect field Canvas/Panel UiRect.size != [ 400 , 300 ]\n",
         "play.scn:1: expected field Canvas/Panel UiRect.size != \"[ 400 , 300 ]\", found [400.0,300.0]"},
        {"lists with blanks", "set-field Canvas/Panel Image.color [1, 0, 0\n",
         "parse: play.scn:1: a list in square brackets is not closed"},
        // enabled flags, tags and animator parameters
        {"enable", "expect enabled Canvas/Go Button\ndisable Canvas/Go Button\nexpect disabled Canvas/Go Button\n"
                   "enable Canvas/Go Button\nexpect enabled Canvas/Go Button\n",
         "passed"},
        {"disable", "disable Canvas/Go Button\nexpect enabled Canvas/Go Button\n",
         "play.scn:2: expected enabled Canvas/Go Button, found disabled"},
        {"disable", "disable Canvas/Panel Button\n", "play.scn:1: no Button on Canvas/Panel"},
        {"enabled", "expect enabled Canvas/Go Buton\n", "parse: play.scn:1: no component type named Buton"},
        {"tag", "expect tag Figure Player\nexpect tag Box Untagged\nset-tag Box Crate\nexpect tag Box Crate\n", "passed"},
        {"tag", "expect tag Box Crate\n", "play.scn:1: expected tag Box Crate, found Untagged"},
        {"set-tag", "set-tag Nothing Crate\n", "play.scn:1: no object Nothing in scene Menu"},
        {"parameter", "expect parameter Figure isFlying == false\nexpect parameter Figure speed > 1\n"
                      "expect parameter Figure jump != true\ncall Figure Animator.SetTrigger jump\nexpect parameter Figure jump == true\n",
         "passed"},
        {"parameter", "expect parameter Figure speed == 2\n", "play.scn:1: expected parameter Figure speed == 2, found 1.5"},
        {"parameter", "expect parameter Figure isFlying == 1\n",
         "play.scn:1: expected parameter Figure isFlying == 1, found false (a bool)"},
        {"parameter", "expect parameter Figure isWalking == true\n",
         "play.scn:1: expected parameter Figure isWalking == true, found no parameter named isWalking"},
        {"parameter", "expect parameter Figure isFlying < true\n",
         "parse: play.scn:1: parameter compares true and false with == or !="},
        // values kept for later and printed
        {"remember", "place Box 2 0 0\nremember start Box.x\nplace Box 5 0 0\nexpect value start == 2\nexpect value Box.x == 5\n"
                     "remember size Canvas/Panel/Title Text.fontSize\nexpect value size > 1\n",
         "passed"},
        {"remember", "remember start Box.x\nexpect value start == 3\n", "play.scn:2: expected value start == 3, found 1"},
        {"remember", "remember t Canvas/Panel/Title Text.text\n",
         "play.scn:1: cannot remember Canvas/Panel/Title Text.text: it holds \"Hello\", not a number"},
        {"remember", "remember x Nothing.x\n", "play.scn:1: no value named Nothing.x"},
        {"remember", "remember\n", "parse: play.scn:1: 'remember' takes 2 to 3 words, found 0"},
        {"print", "print where Box.x\nprint \"the title\" Canvas/Panel/Title Text.text\nexpect log \"play.scn:1: where = 1\"\n"
                  "expect log \"play.scn:2: the title = \\\"Hello\\\"\"\n",
         "passed"},
        {"print", "print t Canvas/Panel/Title Text.txt\n",
         "parse: play.scn:1: Text has no field txt (its fields: text color fontSize alignment raycastTarget)"},
        {"print", "print t Canvas/Go Button.fontSize\n",
         "parse: play.scn:1: Button has no field fontSize (its fields: interactable onClick)"},
        // saved values
        {"set-pref", "set-pref visits 41\nexpect pref visits 41\nclick Canvas/Go\nexpect pref visits 42\n", "passed"},
        {"clear-pref", "set-pref visits 3\nclear-pref visits\nexpect pref visits absent\nexpect pref visits 0\n", "passed"},
        {"pref absent", "set-pref visits 0\nexpect pref visits absent\n", "play.scn:2: expected pref visits absent, found 0"},
        {"set-pref", "set-pref visits 2147483648\n",
         "parse: play.scn:1: set-pref needs a whole number from -2147483648 to 2147483647, found 2147483648"},
        {"clear-pref", "clear-pref visits 3\n", "parse: play.scn:1: 'clear-pref' takes 1 words, found 2"},
        // marks, counts and order
        {"since", "click Canvas/Ask\nmark m\nexpect no-log \"asked\" since m\nclick Canvas/Ask\nexpect log \"asked\" since m\n",
         "passed"},
        {"since", "click Canvas/Ask\nmark m\nexpect log \"asked\" since m\n",
         "play.scn:3: expected log asked since m, found no such line"},
        {"since", "expect log \"asked\" since nowhere\n", "parse: play.scn:1: no mark nowhere before this line"},
        {"count", "repeat 3\nclick Canvas/Ask\nend\nexpect count log \"asked\" == 3\nexpect count log \"zebra\" < 1\n", "passed"},
        {"count", "click Canvas/Ask\nexpect count log \"asked\" >= 2\n", "play.scn:2: expected count log asked >= 2, found 1 lines"},
        {"count", "expect count log \"asked\" == 1.5\n", "parse: play.scn:1: count needs a whole number from 0 to 2147483647, found 1.5"},
        {"order", "click Canvas/Ask\nclick Canvas/Go\nexpect order log \"asked\" \"going on\"\n", "passed"},
        {"order", "click Canvas/Ask\nclick Canvas/Go\nexpect order log \"going on\" \"asked\"\n",
         "play.scn:3: expected order log \"going on\" asked, found the second first"},
        {"order", "expect order \"asked\" \"going on\"\n", "parse: play.scn:1: 'order' takes 3 words, found 2"},
        {"elapsed", "mark a\nwait 1\nexpect elapsed since a >= 0.99\nexpect elapsed since a < 1.02\n", "passed"},
        {"elapsed", "mark a\nwait 1\nexpect elapsed since a < 0.5\n", "play.scn:3: expected elapsed since a < 0.5, found 1 s"},
        {"elapsed", "expect elapsed since a < 0.5\n", "parse: play.scn:1: no mark a before this line"},
        {"until as", "click Canvas/Go\nuntil scene Other as there\nwait 0.5\nexpect elapsed since there >= 0.49\n", "passed"},
        {"until as", "until scene Other within 0.1 as there\nexpect elapsed since there < 0\n",
         "play.scn:1: waited 0.1 s for scene Other, found Menu"},
        // blocks
        {"repeat", "mark a\nrepeat 3\nwait 0.5\nrepeat 2\nclick Canvas/Ask\nend\nend\nexpect count log \"asked\" == 6\n", "passed"},
        {"repeat", "repeat 2\nexpect hidden Canvas/Panel\nend\n", "play.scn:2: expected hidden Canvas/Panel, found shown"},
        {"repeat", "frames 1\nrepeat 2\nframes 1\n", "parse: play.scn:2: repeat has no end: the block is not closed"},
        {"end", "frames 1\nend\n", "parse: play.scn:2: end without a repeat or together above it"},
        {"together", "mark t\ntogether\nclick Canvas/Ask\nclick Canvas/Go\nend\n"
                     "expect log \"asked\"\nexpect log \"going on\"\nexpect elapsed since t < 0.02\n", "passed"},
        {"together", "together\nclick Canvas/Ask\nclick Canvas/Nothing\nend\n", "play.scn:3: no object Canvas/Nothing in scene Menu"},
        {"together", "together\nwait 1\nend\n",
         "parse: play.scn:2: wait cannot stand in a together block (only press, release, click, press-at, release-at, "
         "hold, let-go, tap, key, key-down, key-up)"},
        {"together", "together\nkey Q\nkey Return\nend\nexpect log \"asked\"\nexpect log \"going on\"\n", "passed"},
        // the window's key map (the fixture's: Return taps Go, Q holds Ask down)
        {"key", "key Return\nexpect log \"going on\"\nexpect pref visits 1\nuntil scene Other within 1\n", "passed"},
        {"key", "key Q\nexpect log \"going on\"\n", "play.scn:2: expected log \"going on\", found no such line"},
        {"key", "key Hyper\n",
         "parse: play.scn:1: unknown key Hyper (a letter, a digit, Space, Escape, Return, Up, F1, ...)"},
        {"key-down", "key-down Q\nexpect no-log \"asked\"\nframes 5\nkey-up Q\nexpect log \"asked\"\n", "passed"},
        {"key-down", "key-down Q\nkey-down Q\n", "play.scn:2: cannot press Q: it is held already (key-up first)"},
        {"key-up", "key-up Q\n", "play.scn:1: cannot let go of Q: it is not held"},
        {"key-up", "key-up\n", "parse: play.scn:1: 'key-up' takes 1 words, found 0"},
        {"key on a hidden control", "click Canvas/Go\nuntil scene Other within 1\nkey Return\nexpect pref visits 2\n",
         "play.scn:4: expected pref visits 2, found 1"},
        // pointers on canvas points and held drags: Go's centre is at (640, 110) of the canvas
        {"press-at", "press-at 640 110\nexpect no-log \"going on\"\nrelease-at 640 110\nexpect log \"going on\"\n", "passed"},
        {"press-at", "press-at 640 110\nrelease-at 640 600\nexpect log \"going on\"\n",
         "play.scn:3: expected log \"going on\", found no such line"},
        {"release-at", "release-at 5 5\n", "play.scn:1: cannot release-at 5 5: no scripted pointer is down"},
        {"press-at", "press-at 640\n", "parse: play.scn:1: 'press-at' takes 2 words, found 1"},
        {"hold-drag", "hold-drag Canvas/Go 20 0 2\nexpect no-log \"going on\"\nrelease Canvas/Go\nexpect log \"going on\"\n", "passed"},
        {"hold-drag", "hold-drag Canvas/Go 0 500 2\nrelease-at 640 610\nexpect log \"going on\"\n",
         "play.scn:3: expected log \"going on\", found no such line"},
        {"hold-drag", "hold-drag Canvas/Go 20 0 0\n", "parse: play.scn:1: hold-drag needs a whole number from 1 to 10000, found 0"},
        // ads and addresses
        {"ad unit", "frames 2\nclick Canvas/Ask\nexpect ad RequestInterstitial unit unit-a\nexpect no-ad RequestInterstitial unit unit-b\n", "passed"},
        {"ad unit", "frames 2\nclick Canvas/Ask\nexpect ad RequestInterstitial unit unit-b\n",
         "play.scn:3: expected ad RequestInterstitial unit unit-b, found requests for other ad units (unit-a)"},
        {"ad unit", "expect ad RequestInterstitial unit\n", "parse: play.scn:1: ad takes KIND [unit UNIT] [\"PARAMETERS\"]"},
        {"ad kind", "expect ad ShowEverything\n",
         "parse: play.scn:1: unknown ad request kind ShowEverything (one of CreateBanner DestroyBanner DestroyInterstitial "
         "Initialise RequestInterstitial RequestRewardedVideo ShowBanner ShowInterstitial ShowRewardedVideo)"},
        {"no-ad", "frames 2\nmark m\nexpect no-ad since m\n", "passed"},
        {"no-ad", "frames 2\nexpect no-ad\n", "play.scn:2: expected no-ad, found a request"},
        {"no-url", "expect no-url\nclick Canvas/Ask\nexpect url \"https://example.org/help\"\nexpect no-url \"https://example.org/x\"\n",
         "passed"},
        {"no-url", "click Canvas/Ask\nexpect no-url\n", "play.scn:2: expected no-url, found \"https://example.org/help\""},
        {"no-url", "expect no-url a b\n", "parse: play.scn:1: 'no-url' takes 0 to 1 words, found 2"},
        {"no-sound", "frames 2\nexpect no-sound\nexpect no-sound \"splash\"\n", "passed"},
        {"count sound", "call Figure AudioSource.Play\nmark m\ncall Figure AudioSource.Play\ncall Figure AudioSource.Play\n"
                        "expect count sound \"beep\" == 3\nexpect count sound \"beep\" == 2 since m\nexpect count sound \"other\" == 0\n",
         "passed"},
        {"count sound", "expect count sound \"beep\" > 0\n", "play.scn:1: expected count sound beep > 0, found 0 requests"},
        {"count sound", "expect count frames \"beep\" > 0\n",
         "parse: play.scn:1: count counts log lines or sound requests: count log \"FRAGMENT\" OP N, count sound \"CLIP\" OP N"},
        {"no-sound", "expect sound\n", "parse: play.scn:1: sound needs a clip"},
        {"ad-behaviour", "ad-behaviour fill\nframes 2\nclick Canvas/Ask\nwait 1.5\nclick Canvas/Show\nexpect no-log \"is not loaded\"\n"
                         "expect ad ShowInterstitial unit unit-a\n", "passed"},
        {"ad-behaviour", "ad-behaviour no-fill\nframes 2\nclick Canvas/Ask\nwait 1.5\nclick Canvas/Show\nexpect no-log \"is not loaded\"\n",
         "play.scn:6: expected no-log \"is not loaded\", found such a line"},
        {"ad-behaviour", "ad-behaviour load-failure\nframes 2\nclick Canvas/Ask\nwait 1.5\nclick Canvas/Show\nexpect log \"is not loaded\"\n", "passed"},
        // headless there is no picture: the step says so in the log and the script goes on
        {"screenshot", "frames 1\nscreenshot shot.png\n"
                       "expect log \"play.scn:2: screenshot shot.png: no picture in a headless run\"\nclick Canvas/Go\n"
                       "expect log \"going on\"\n",
         "passed"},
        {"screenshot", "screenshot shot.png\nexpect no-log \"no picture\"\n", "play.scn:2: expected no-log \"no picture\", found such a line"},
        {"screenshot", "screenshot a.png b.png\n", "parse: play.scn:1: 'screenshot' takes 1 words, found 2"},
        {"screenshot", "screenshot \"\"\n", "parse: play.scn:1: screenshot needs a file name"},
        {"ad-behaviour", "ad-behaviour sometimes\n",
         "parse: play.scn:1: unknown ad behaviour sometimes (one of closed-early fill load-failure no-fill play-failure)"},
    };
    // Further rules the rows hold to: a cleared pref is absent and yet reads as 0, while one set
    // to 0 is not absent; remember keeps the number of that moment, 2, though Box.x moves on to 5;
    // the nested repeats give 3 * 2 = 6 log lines; Q holds its button down until key-up, so asked
    // is logged at the release; the steps of a together block share their time, with less than
    // 0.02 s gone after two clicks.
    for (const Case& c : cases) {
        // A row starts on a new game because scripts leave things behind: visits counted up, the
        // scene Other, a moved Box, a chosen ad behaviour, or Q still held where a script stopped
        // at its second line. Without this, a row that expects visits 1 after one click would
        // depend on the rows above it.
        fresh();
        EXPECT_EQ(run(c.script), c.result) << c.what << ":\n" << c.script;
    }
}

// In a window the script's frames are the window's (each with the script's frame time) and its
// screenshots are the window's pictures, taken after the frames before them; a picture that
// cannot be written fails the step with the file and the reason.
TEST_F(ScenarioTest, InAWindowFramesAndScreenshotsAreTheWindows) {
    ScenarioOptions options;
    options.frameTime = 0.025f;
    std::vector<float> ticks;
    std::vector<std::pair<std::string, long long>> shots;
    // Stands for the window's frame: the runner calls this instead of ticking the engine, so the
    // engine moves on only because the function does it. True means the window is still open.
    options.tick = [&](float seconds) {
        ticks.push_back(seconds);
        engine->tick(seconds);
        return true;
    };
    // Notes the engine's frame with each file, to show which frame a picture was taken after. The
    // text returned for locked/shot.png is the reason it could not be written, and the runner puts
    // it into the step's failure; menu.png lets the script go on.
    options.screenshot = [&](const std::string& file) -> std::string {
        shots.emplace_back(file, engine->frame());
        return file == "locked/shot.png" ? "there is no folder locked" : "";
    };
    EXPECT_EQ(run("frames 3\nscreenshot menu.png\nclick Canvas/Go\nscreenshot locked/shot.png\nframes 5\n", options),
              "play.scn:4: cannot write locked/shot.png: there is no folder locked");
    EXPECT_EQ(ticks, std::vector<float>(4, 0.025f));
    EXPECT_EQ(shots, (std::vector<std::pair<std::string, long long>>{{"menu.png", 3}, {"locked/shot.png", 4}}));
    EXPECT_EQ(engine->frame(), 4);
    EXPECT_EQ(sky::Prefs::getInt("visits"), 1);
}

// A window closed under a running script stops it at the step that wanted the frame, also in
// the middle of an `until` that would otherwise wait on.
TEST_F(ScenarioTest, AClosedWindowStopsTheScriptAtItsStep) {
    // framesBeforeClose is the number of the tick that reports the window closed. That tick is
    // still played.
    struct Case { const char* script; int framesBeforeClose; const char* failure; };
    const Case cases[] = {
        {"frames 2\nuntil scene Other within 100\nexpect scene Menu\n", 3, "play.scn:2: the window was closed; the script stops here"},
        {"expect scene Menu\nframes 1000\n", 5, "play.scn:2: the window was closed; the script stops here"},
        {"repeat 100\nclick Canvas/Ask\nend\n", 2, "play.scn:2: the window was closed; the script stops here"},
    };
    for (const Case& c : cases) {
        fresh();
        int ticks = 0;
        ScenarioOptions options;
        options.tick = [&](float seconds) {
            engine->tick(seconds);
            // Counts first, then compares: with 3 the results are true, true, false.
            return ++ticks < c.framesBeforeClose;
        };
        EXPECT_EQ(run(c.script, options), c.failure) << c.script;
        // Equal, not just at least: once tick has returned false, the runner may not ask for
        // another frame.
        EXPECT_EQ(ticks, c.framesBeforeClose) << c.script;
    }
}

// Without a readable key map a key step says why it cannot run, and the game is left as it was.
TEST_F(ScenarioTest, AKeyStepWithoutAKeyMapNamesTheFileAndTheFault) {
    const std::string missing = fixtureDir() + "/config/no-such-keymap.json";
    // The failure has no "parse: " in front, so the script was accepted, Return being a known key,
    // and the missing map was met at the step itself. The text after the step is what loading the
    // map reported, path included.
    EXPECT_EQ(run("key Return\n", missing),
              "play.scn:1: cannot key Return: " + missing + ": cannot be read (No such file or directory)");
    EXPECT_EQ(sky::Prefs::getInt("visits"), 0);
    EXPECT_EQ(sky::Scenes::get().currentName(), "Menu");
}

// Numbers a step cannot use are malformed lines, and a setting's range is a clear failure.
TEST_F(ScenarioTest, NumbersTooLargeForTheirUseAreRejected) {
    struct Case { const char* script; const char* result; };
    // 1e39 is more than a float can hold, about 3.4e38, and 1e10 more than a 32-bit int, so
    // neither may be converted before its range is checked. Fractions are refused where a whole
    // number is wanted: 10.9 is not cut to 10. The last row is different: set accepts an unknown
    // name when it is parsed and looks it up when it runs, so that failure comes without "parse:
    // ".
    const Case cases[] = {
        {"place Box 1e39 0 0\n", "parse: play.scn:1: place needs a number from -1000000 to 1000000, found 1e39"},
        {"push Box 0 0 -1e39\n", "parse: play.scn:1: push needs a number from -1000000 to 1000000, found -1e39"},
        {"expect color Canvas/Panel 1e39 1 1\n", "parse: play.scn:1: color needs a number from 0 to 255, found 1e39"},
        {"frames 1e10\n", "parse: play.scn:1: frames needs a whole number from 0 to 1000000000, found 1e10"},
        {"frames 2.5\n", "parse: play.scn:1: frames needs a whole number from 0 to 1000000000, found 2.5"},
        {"wait 1e12\n", "parse: play.scn:1: wait needs a number from 0 to 1000000, found 1e12"},
        {"until scene Other within 1e12\n", "parse: play.scn:1: within needs a number from 0.001 to 1000000, found 1e12"},
        {"expect pref visits 10.9\n", "parse: play.scn:1: pref needs a whole number from -2147483648 to 2147483647, found 10.9"},
        {"expect pref visits 1e10\n", "parse: play.scn:1: pref needs a whole number from -2147483648 to 2147483647, found 1e10"},
        {"set levelNo 1e10\n", "parse: play.scn:1: set needs a whole number from -2147483648 to 2147483647, found 1e10"},
        {"drag Canvas/Go 1e39 0\n", "parse: play.scn:1: drag needs a number from -100000 to 100000, found 1e39"},
        {"axis Horizontal 3\n", "parse: play.scn:1: axis needs a number from -1 to 1, found 3"},
        {"set nothing 1\n", "play.scn:1: no setting named nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.script), c.result) << c.script;
    EXPECT_EQ(sky::Scenes::get().currentName(), "Menu");

    // Adds a setting with its own range and a setter that ignores the value, as the test is about
    // the check before it. 11 fits the whole numbers set accepts when parsed and is refused at the
    // run by the setting's limit, while 10, the upper limit itself, is let through.
    Scenario::addSetting("lives", {1, 10, [](int) {}});
    EXPECT_EQ(run("set lives 11\n"), "play.scn:1: set lives needs a whole number from 1 to 10, found 11");
    EXPECT_EQ(run("set lives 10\n"), "passed");
}

TEST_F(ScenarioTest, AFolderOrAMissingFileIsNoScript) {
    std::string error;
    // On Linux a folder can be opened like a file and fails only when it is read, so it gets a
    // message of its own. The second call writes error anew.
    EXPECT_FALSE(Scenario::load(SKYROOK_SOURCE_DIR, error));
    EXPECT_EQ(error, std::string(SKYROOK_SOURCE_DIR) + ": the script is a folder");
    EXPECT_FALSE(Scenario::load("/nonexistent/x.scn", error));
    EXPECT_EQ(error, "/nonexistent/x.scn: the script cannot be read (No such file or directory)");
}

// docs/scenarios.md shows the tables the runner reads its steps from.
TEST(ScenarioReference, TheDocsListEveryStepAndCondition) {
    // Read from the source tree, whose path is compiled in, so the test needs that tree at run
    // time. A page that cannot be opened leaves no text to find the tables in.
    std::ifstream in(std::string(SKYROOK_SOURCE_DIR) + "/docs/scenarios.md");
    std::stringstream page;
    page << in.rdbuf();
    // The page must hold the runner's tables unbroken and character for character, so a change to
    // the reference text needs the same change in the docs; the message prints the text to put
    // there.
    EXPECT_NE(page.str().find(Scenario::reference()), std::string::npos)
        << "docs/scenarios.md should hold, word for word:\n" << Scenario::reference();
}
