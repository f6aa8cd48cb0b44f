/*
 * Opens content folders through the Scenes module, asks for another scene with load, loadNow or
 * loadInBackground, and ticks the engine to see when the switch happens. Each SceneProbe writes
 * its create, enable, disable and destroy hooks into the shared list scene_test::events, which the
 * tests read to check what ran and in which order. The fixture clears that list before each of its
 * tests and owns the engine. Some tests use the common fixture folder, others write their own
 * scene files or pipes. The last test runs without an engine.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/json_file.h"
#include "engine/scene/scenes.h"
#include "scene_test_components.h"
#include "tests/support/under_node.h"

using namespace sky;
using scene_test::SceneProbe;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A content folder of its own for one test, removed afterwards.
class TempContent {
public:
    TempContent() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "skyrook-scenes-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    ~TempContent() { std::filesystem::remove_all(dir_); }
    const std::string& dir() const { return dir_; }
    // Parent folders are made first because an ofstream does not create them. The stream is a
    // temporary that closes at the end of its statement, so the text is on disk when write
    // returns.
    void write(const std::string& file, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(joinPath(dir_, file)).parent_path());
        std::ofstream(joinPath(dir_, file)) << text;
    }

private:
    std::string dir_;
};

class ScenesTest : public scene_test::SceneFixture {
protected:
    // Compares the first occurrence of each entry. An entry that is absent gives false, so a hook
    // that did not run fails the expectation instead of passing as "not later".
    bool happenedBefore(const std::string& first, const std::string& second) const {
        const auto& e = scene_test::events;
        const auto a = std::find(e.begin(), e.end(), first), b = std::find(e.begin(), e.end(), second);
        return a != e.end() && b != e.end() && a < b;
    }
};

}  // namespace

TEST_F(ScenesTest, OpensTheFirstListedSceneUnderItsListedName) {
    auto& scenes = engine.addModule<Scenes>(scene_test::fixtures());
    // "Broken" is among the names although its scene file has a fault: being listed does not
    // depend on what the scene file holds.
    EXPECT_EQ(scenes.names(), (std::vector<std::string>{"Main", "Second", "Third", "Broken"}));
    EXPECT_EQ(&Scenes::get(), &scenes);
    ASSERT_TRUE(scenes.openFirst());
    EXPECT_EQ(scenes.currentName(), "Main");
    EXPECT_NE(engine.scene().find("World/Enemy2/Body/Arm"), nullptr);
    // Outside a frame loadNow has already switched when it returns, so no tick stands between this
    // line and the next.
    EXPECT_TRUE(scenes.loadNow("Second"));
    EXPECT_EQ(scenes.currentName(), "Second");
}

TEST_F(ScenesTest, LoadSwitchesAtTheEndOfTheFrame) {
    auto& scenes = engine.addModule<Scenes>(scene_test::fixtures());
    ASSERT_TRUE(scenes.openFirst());
    // A Ref can be asked whether its object still exists, so it may be held across the switch
    // where a plain reference would dangle.
    Ref<SceneProbe> hud(probe("HUD"));

    scenes.load("Second");  // between frames: still waits for the end of the next one
    EXPECT_TRUE(scenes.pending());
    EXPECT_EQ(scenes.currentName(), "Main");
    EXPECT_TRUE(hud.valid());
    engine.tick(kFrame);
    EXPECT_FALSE(scenes.pending());
    EXPECT_EQ(scenes.currentName(), "Second");
    EXPECT_FALSE(hud.valid());
    // The old scene is taken down before the objects of the new one are created, so the two do not
    // overlap.
    EXPECT_TRUE(happenedBefore("destroy HUD", "create Second"));

    // Asked from a hook in the middle of a frame: the rest of that frame still runs on this scene.
    Ref<SceneProbe> second(probe("Second"));
    // The probe empties this string as it makes the request, so the request goes out once, from
    // the probe's onFrame in the next tick.
    second->loadOnFrame = "Third";
    engine.tick(kFrame);
    EXPECT_EQ(scenes.currentName(), "Third");
    EXPECT_FALSE(second.valid());
    EXPECT_EQ(probe("Third").text, "third");
}

TEST_F(ScenesTest, LoadNowInsideAFrameWaitsForItsEnd) {
    auto& scenes = engine.addModule<Scenes>(scene_test::fixtures());
    ASSERT_TRUE(scenes.openFirst());
    CapturingLog log;
    // HUD runs its frame first and asks; the later objects of this scene must still get theirs.
    probe("HUD").loadNowOnFrame = "Second";
    // Both references are taken before the tick because World/Enemy1 goes away with the first
    // scene and could not be looked up afterwards.
    Ref<SceneProbe> keeper(probe("Keeper"));
    Ref<SceneProbe> enemy(probe("World/Enemy1"));
    engine.tick(kFrame);
    EXPECT_EQ(scenes.currentName(), "Second");
    EXPECT_TRUE(log.contains("loadNow of scene \"Second\" while hooks are running: the switch waits for the end of the frame"));
    EXPECT_FALSE(enemy.valid());
    EXPECT_EQ(keeper->frames, 1);  // kept, and it had its frame before the switch
}

TEST_F(ScenesTest, LoadNowFromAModuleThatRunsBeforeScenesInTheFrameWaitsToo) {
    struct ClickDispatch : Module {
        void onInput() override {
            // The request comes in the second tick, so the first one shows that the scene stays
            // put without a request.
            if (Engine::current().frame() == 2) Scenes::get().loadNow("Second");
        }
    };
    // Added before Scenes so that its hooks come first in the frame. At that point no hook of
    // Scenes or of a scene object has run in this tick.
    engine.addModule<ClickDispatch>();
    auto& scenes = engine.addModule<Scenes>(scene_test::fixtures());
    ASSERT_TRUE(scenes.openFirst());
    engine.tick(kFrame);
    EXPECT_EQ(scenes.currentName(), "Main");
    engine.tick(kFrame);
    EXPECT_EQ(scenes.currentName(), "Second");
    // A switch in the middle of the frame would have let the new scene's objects run onFrame in
    // the same tick, giving 1 here.
    EXPECT_EQ(probe("Second").frames, 0) << "switched in the middle of the frame";
    // One frame for each tick: the kept object did not lose its turn in the tick that switched.
    EXPECT_EQ(probe("Keeper").frames, 2);
}

TEST_F(ScenesTest, LoadNowFromAHookOfTheOpeningSceneWaitsForTheEndOfTheFrame) {
    TempContent content;
    content.write("scenes.json", R"({"scenes": [{"name": "Splash", "file": "splash.json"},
                                                {"name": "Menu", "file": "menu.json"}]})");
    // openOnCreate makes the Splash probe call loadNow from onCreate, which runs inside openFirst.
    // Logo comes after it in the list and shows whether the opening was cut short.
    content.write("splash.json", R"({"objects": [{"name": "Splash", "components": [{"type": "SceneProbe", "openOnCreate": "Menu"}]},
                                                 {"name": "Logo", "components": [{"type": "SceneProbe"}]}]})");
    content.write("menu.json", R"({"objects": [{"name": "Menu", "components": [{"type": "SceneProbe"}]}]})");
    auto& scenes = engine.addModule<Scenes>(content.dir());
    ASSERT_TRUE(scenes.openFirst());
    EXPECT_EQ(scenes.currentName(), "Splash");
    EXPECT_TRUE(happenedBefore("create Splash", "create Logo"));  // the splash's opening went on
    // No tick has run yet, so the request made during the opening has to be held until the first
    // frame ends.
    EXPECT_TRUE(scenes.pending());
    engine.tick(kFrame);
    EXPECT_EQ(scenes.currentName(), "Menu");
}

TEST_F(ScenesTest, SecondRequestWhilePendingIsIgnoredWithALogLine) {
    auto& scenes = engine.addModule<Scenes>(scene_test::fixtures());
    ASSERT_TRUE(scenes.openFirst());
    CapturingLog log;
    scenes.load("Second");
    scenes.load("Third");
    // A refused background load still hands back a load object, already done and failed, so a
    // caller that polls it does not wait for a switch that will not come.
    auto background = scenes.loadInBackground("Third");
    EXPECT_TRUE(background->done());
    EXPECT_TRUE(background->failed());
    EXPECT_FALSE(scenes.loadNow("Third"));
    // Each refusal names the call that was refused. "load of scene" does not occur inside "loadNow
    // of scene" or "loadInBackground of scene", so each count picks out one line.
    EXPECT_EQ(log.count("load of scene \"Third\" ignored: the switch to \"Second\" was asked first and is pending"), 1);
    EXPECT_EQ(log.count("loadInBackground of scene \"Third\" ignored: the switch to \"Second\""), 1);
    EXPECT_EQ(log.count("loadNow of scene \"Third\" ignored: the switch to \"Second\""), 1);
    engine.tick(kFrame);
    EXPECT_EQ(scenes.currentName(), "Second");
    EXPECT_FALSE(scenes.pending());
}

TEST_F(ScenesTest, UnknownNameIsAnErrorAndNothingHappens) {
    auto& scenes = engine.addModule<Scenes>(scene_test::fixtures());
    ASSERT_TRUE(scenes.openFirst());
    CapturingLog log;
    scenes.load("Credits");
    EXPECT_FALSE(scenes.pending());
    EXPECT_TRUE(log.contains("load: no scene named \"Credits\" in " + joinPath(scene_test::fixtures(), "scenes.json") +
                             " (listed: Main, Second, Third, Broken)"));
    engine.tick(kFrame);
    EXPECT_EQ(scenes.currentName(), "Main");
}

TEST_F(ScenesTest, AFaultyListedSceneLeavesTheCurrentOneRunning) {
    auto& scenes = engine.addModule<Scenes>(scene_test::fixtures());
    ASSERT_TRUE(scenes.openFirst());
    // Drops the hooks recorded while Main opened, so that the check for an empty list below speaks
    // of the failed loads alone.
    scene_test::events.clear();
    CapturingLog log;
    // The part after the file name is the path inside the JSON: first object, first component, its
    // field count.
    const std::string fault = joinPath(scene_test::fixtures(), "broken.json") +
                              ": /objects/0/components/0/count: expected a whole number, found \"three\"";
    scenes.load("Broken");
    engine.tick(kFrame);
    auto background = scenes.loadInBackground("Broken");
    // The file may be read on another thread, so the loop ticks and sleeps until the load ends.
    // The limit of 2000 rounds turns a load that hangs into a failed expectation instead of an
    // endless test.
    for (int i = 0; i < 2000 && !background->done(); ++i) {
        engine.tick(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(background->done());
    EXPECT_TRUE(background->failed());
    EXPECT_FALSE(scenes.pending());
    // One line from load and one from loadInBackground; the loadNow below brings the count to 3.
    EXPECT_EQ(log.count(fault), 2);
    EXPECT_EQ(scenes.currentName(), "Main");
    EXPECT_TRUE(probe("HUD").active());
    // onFrame is not recorded, so the ticks add nothing here. An entry would mean that the failed
    // load created, enabled, disabled or destroyed some probe.
    EXPECT_TRUE(scene_test::events.empty());
    EXPECT_FALSE(scenes.loadNow("Broken"));
    EXPECT_EQ(log.count(fault), 3);
}

TEST_F(ScenesTest, KeptObjectSurvivesTwoSwitches) {
    auto& scenes = engine.addModule<Scenes>(scene_test::fixtures());
    ASSERT_TRUE(scenes.openFirst());
    Ref<SceneObject> keeper(engine.scene().find("Keeper"));
    ASSERT_TRUE(keeper.valid());
    // Two switches in a row, because an object that survives the first could still be lost in the
    // second.
    for (const char* next : {"Second", "Third"}) {
        scenes.load(next);
        engine.tick(kFrame);
        ASSERT_EQ(scenes.currentName(), next);
    }
    ASSERT_TRUE(keeper.valid());
    // The same address shows that this is the original object and not a new one with the same
    // name; the next line shows that it now belongs to the current scene.
    EXPECT_EQ(engine.scene().find("Keeper"), keeper.tryGet());
    EXPECT_EQ(&keeper->scene(), &engine.scene());
    EXPECT_TRUE(keeper->get<SceneProbe>()->active());
    // The count already holds the frames of both switches, so the check compares with it instead
    // of with a fixed number.
    const int frames = keeper->get<SceneProbe>()->frames;
    engine.tick(kFrame);
    EXPECT_EQ(keeper->get<SceneProbe>()->frames, frames + 1);
    // SetUp cleared the record, so these counts cover the whole test: Keeper is created once and
    // not destroyed, while HUD goes with the first scene.
    EXPECT_EQ(std::count(scene_test::events.begin(), scene_test::events.end(), "create Keeper"), 1);
    EXPECT_EQ(std::count(scene_test::events.begin(), scene_test::events.end(), "destroy Keeper"), 0);
    EXPECT_EQ(std::count(scene_test::events.begin(), scene_test::events.end(), "destroy HUD"), 1);
}

TEST_F(ScenesTest, BackgroundLoadKeepsFramesRunningThenSwitchesAtTheEndOfAFrame) {
    SKY_SKIP_UNDER_NODE("no thread can start to read a scene while frames run");
    TempContent content;
    content.write("scenes.json", R"({"scenes": [{"name": "Start", "file": "start.json"},
                                                {"name": "Slow", "file": "slow.json"}]})");
    content.write("start.json", R"({"objects": [{"name": "Start", "components": [{"type": "SceneProbe"}]}]})");
    // The worker blocks reading this pipe until the test writes the scene into it.
    ASSERT_EQ(mkfifo(joinPath(content.dir(), "slow.json").c_str(), 0600), 0);

    auto& scenes = engine.addModule<Scenes>(content.dir());
    ASSERT_TRUE(scenes.openFirst());
    Ref<SceneProbe> start(probe("Start"));
    auto load = scenes.loadInBackground("Slow");
    // Nothing has been written to the pipe, so the load cannot finish during these five frames,
    // however fast the machine is.
    for (int i = 0; i < 5; ++i) engine.tick(kFrame);
    EXPECT_EQ(start->frames, 5);
    EXPECT_EQ(scenes.currentName(), "Start");
    EXPECT_TRUE(scenes.pending());
    EXPECT_FALSE(load->done());
    EXPECT_LT(load->progress(), 1.0f);

    // Opening a pipe for writing waits until a reader has it open, so this line also relies on the
    // worker having started. Closing the temporary stream gives the worker its end of file.
    std::ofstream(joinPath(content.dir(), "slow.json"))
        << R"({"objects": [{"name": "Slow", "components": [{"type": "SceneProbe", "text": "slow"}]}]})";
    int frames = 0;
    while (!load->done() && frames < 5000) {
        engine.tick(kFrame);
        ++frames;
        // The tick that completes the load also destroys Start, so the reference is checked just
        // for the ticks that leave the load unfinished.
        if (!load->done()) {
            EXPECT_TRUE(start.valid());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_TRUE(load->done());
    EXPECT_FALSE(load->failed());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(scenes.currentName(), "Slow");
    EXPECT_TRUE(happenedBefore("destroy Start", "create Slow"));
    EXPECT_EQ(probe("Slow").text, "slow");
}
// With simulated time a background load switches at the end of the frame that asked for it, on
// every run: here the file arrives late (a slow disk), and still the switch is at frame 1.
TEST_F(ScenesTest, BackgroundLoadWithSimulatedTimeSwitchesAtTheSameFrameOnEveryRun) {
    SKY_SKIP_UNDER_NODE("no thread can start to play the slow disk");
    TempContent content;
    content.write("scenes.json", R"({"scenes": [{"name": "Start", "file": "start.json"},
                                                {"name": "Slow", "file": "slow.json"}]})");
    content.write("start.json", R"({"objects": [{"name": "Start", "components": [{"type": "SceneProbe"}]}]})");
    const std::string slow = joinPath(content.dir(), "slow.json");
    ASSERT_EQ(mkfifo(slow.c_str(), 0600), 0);
    // Plays the slow disk: the read of the pipe cannot end before this thread has written and
    // closed it, some 50 ms later.
    std::thread disk([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ofstream(slow) << R"({"objects": [{"name": "Slow", "components": [{"type": "SceneProbe"}]}]})";
    });

    auto& scenes = engine.addModule<Scenes>(content.dir());
    // Set before the load is requested. With it the tick below has to wait for the file, where the
    // test above goes on running frames.
    scenes.setSimulatedTime(true);
    ASSERT_TRUE(scenes.openFirst());
    auto load = scenes.loadInBackground("Slow");
    engine.tick(kFrame);
    // Joined before the checks, since destroying a std::thread that is still joinable ends the
    // program.
    disk.join();
    EXPECT_TRUE(load->done());
    EXPECT_FALSE(load->failed());
    EXPECT_EQ(scenes.currentName(), "Slow");
    EXPECT_EQ(load->progress(), 1.0f);
}


struct ListCase {
    // Becomes the suffix of the test's name through the lambda at the end of the suite, so it has
    // to be unique and made of letters and digits.
    const char* label;
    const char* text;
    const char* error;  // follows "<content>/scenes.json"
};

class MalformedSceneList : public ScenesTest, public testing::WithParamInterface<ListCase> {};

TEST_P(MalformedSceneList, IsRefusedWithTheFileAndPosition) {
    TempContent content;
    content.write("scenes.json", GetParam().text);
    const std::string expected = joinPath(content.dir(), "scenes.json") + GetParam().error;
    // Capturing starts before the module is added, because adding it is what reads the list and
    // logs the fault.
    CapturingLog log;
    auto& scenes = engine.addModule<Scenes>(content.dir());
    EXPECT_TRUE(log.contains(expected)) << expected;
    // One fault refuses the whole list. In the NameTwice case the first entry is sound, yet no
    // name is left.
    EXPECT_TRUE(scenes.names().empty());
    EXPECT_FALSE(scenes.openFirst());
    const auto lines = checkAllScenes(content.dir());
    // checkAllScenes has to report the same text as the running module, so the first logged line
    // is searched for word for word.
    EXPECT_NE(std::find(lines.begin(), lines.end(), log.lines().front().text), lines.end());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedSceneList,
    testing::Values(
        ListCase{"Syntax", "{\"scenes\": [\n  {\"name\": \"A\" \"file\": \"a.json\"}]}",
                 ": line 2, column 21: syntax error while parsing object - unexpected string literal"},
        ListCase{"NoSceneKey", R"({"levels": []})", ": expected an object {\"scenes\": [{\"name\": ..., \"file\": ...}]}"},
        ListCase{"NotAList", R"({"scenes": {}})", ": /scenes: expected a list of {\"name\": ..., \"file\": ...}, found {}"},
        ListCase{"MissingFile", R"({"scenes": [{"name": "A"}]})",
                 ": /scenes/0: expected an entry with a \"file\", found {\"name\": \"A\"}"},
        ListCase{"EmptyName", R"({"scenes": [{"name": "", "file": "a.json"}]})",
                 ": /scenes/0/name: expected a non-empty text, found \"\""},
        ListCase{"UnknownKey", R"({"scenes": [{"name": "A", "file": "a.json", "path": "b.json"}]})",
                 ": /scenes/0/path: expected one of the keys name, file, found \"path\""},
        ListCase{"NameTwice", R"({"scenes": [{"name": "A", "file": "a.json"}, {"name": "A", "file": "b.json"}]})",
                 ": /scenes/1/name: expected a name not listed before, found \"A\""}),
    [](const testing::TestParamInfo<ListCase>& p) { return std::string(p.param.label); });

// A plain TEST, since the fixture would bring an engine of its own and the check has to work
// without one.
TEST(SceneContentCheck, ChecksEveryListedSceneWithoutRunningAny) {
    // The component types have to be known before the check can judge their fields, such as the
    // count that holds a text.
    scene_test::registerSceneTestComponents();
    scene_test::events.clear();
    ASSERT_FALSE(Engine::exists());
    const auto lines = checkAllScenes(scene_test::fixtures());
    EXPECT_EQ(lines, std::vector<std::string>{joinPath(scene_test::fixtures(), "broken.json") +
                                              ": /objects/0/components/0/count: expected a whole number, found \"three\""});
    EXPECT_TRUE(scene_test::events.empty());
    EXPECT_FALSE(Engine::exists());
}
