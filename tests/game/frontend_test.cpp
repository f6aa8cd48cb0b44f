/*
 * Checks the loading panel, the sound manager and the outside links by what they leave behind:
 * texts, log lines, audio requests and opened addresses. The shared fixture builds a bare engine
 * holding just the audio module; the loading and sound fixtures then build their objects in code
 * and keep raw pointers into the scene. Game time advances only through frames() and seconds(), so
 * timings are exact to a frame. Scene loads also need real time, so the tests that wait for one
 * sleep between frames.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "engine//audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/scene/content_folder.h"
#include "engine/scene/scenes.h"
#include "engine/ui/graphics.h"
#include "game/frontend/game_utilities.h"
#include "game/frontend/loading_script.h"
#include "game/frontend/sound_manger_script.h"
#include "game/game_runtime.h"
#include "game/state/config_file.h"
#include "game/state/game_constants.h"
#include "tests/game/outcome_world.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_folder.h"

using namespace skyrook;
using sky::AudioRequest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Adds an engine to the base fixture's state. The engine sits in an optional so that its life
// nests inside the base fixture's: built after the base SetUp, destroyed before the base TearDown.
class FrontendFixture : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        engine.emplace();
        engine->addModule<sky::AudioSystem>();
    }
    void TearDown() override {
        engine.reset();
        GameStateTest::TearDown();
    }
    sky::Scene& scene() { return engine->scene(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->tick(kFrame);
    }
    // Rounds to the nearest whole frame. 1.05 s is 63 frames; the added half keeps a quotient that
    // lands just under 63 from being cut to 62.
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }
    const std::vector<AudioRequest>& audio() { return sky::AudioSystem::get().requests(); }

    std::optional<sky::Engine> engine;
};

// ---- loading screen ------------------------------------------------------------------------

class LoadingScreenTest : public FrontendFixture {
protected:
    // Builds the panel hidden, so the message cycle starts with a test's own show() and its delays
    // count from there. The two texts are children of the panel and are hidden along with it.
    void SetUp() override {
        FrontendFixture::SetUp();
        panel = &scene().create("Loading");
        panel->hide();
        loading = &panel->add<LoadingScript>();
        loading->loadingText = scene().create("Message", panel).add<sky::Text>();
        loading->Percentage_Text = scene().create("Percentage", panel).add<sky::Text>();
        loading->loadingStrings = {"Loading city", "Waking the hero", "Almost there"};
        // With a delay of one second, message n is due n seconds after the panel is shown.
        loading->textChangeDelay = 1;
    }
    const std::string& message() { return loading->loadingText->text; }

    sky::SceneObject* panel = nullptr;
    LoadingScript* loading = nullptr;
};

// Reads the message just before and just after each change is due.
TEST_F(LoadingScreenTest, MessagesFollowOneAnotherAndTheLastStays) {
    frames(1);
    panel->show();
    struct Reading { float at; const char* reads; };
    float elapsed = 0;
    for (Reading r : {Reading{0.95f, ""}, Reading{1.05f, "Loading city"}, Reading{1.95f, "Loading city"},
                      Reading{2.05f, "Waking the hero"}, Reading{3.05f, "Almost there"}, Reading{6, "Almost there"}}) {
        // Each `at` counts from the moment the panel was shown, so only the difference is run:
        // 0.95 s is 57 frames, then 0.10 s is 6 more, which makes 63 frames, or 1.05 s.
        seconds(r.at - elapsed);
        elapsed = r.at;
        EXPECT_EQ(message(), r.reads) << r.at;
    }
    // The counter stops at the size of the list, although six delays have passed by now.
    EXPECT_EQ(loading->stringCounter, 3);
}

// The place in the list survives hiding, but the wait does not: after the second show() a full
// delay has to pass again, so nothing changes at 0.9 s and the second message is there at 1.1 s.
TEST_F(LoadingScreenTest, ShowingAgainGoesOnWhereItStopped) {
    panel->show();
    seconds(1.05f);
    ASSERT_EQ(message(), "Loading city");
    panel->hide();
    // Three delays, enough for both remaining messages to appear if the cycle still ran.
    seconds(3);
    EXPECT_EQ(message(), "Loading city");  // hidden: the cycle ended with it
    panel->show();
    seconds(0.9f);
    EXPECT_EQ(message(), "Loading city");
    seconds(0.2f);
    EXPECT_EQ(message(), "Waking the hero");
}

// Runs three whole delays over an empty list: the text stays empty and no error is logged.
TEST_F(LoadingScreenTest, NoMessagesShowNothing) {
    sky::CapturingLog log;
    loading->loadingStrings.clear();
    panel->show();
    seconds(3);
    EXPECT_EQ(message(), "");
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(LoadingScreenTest, PercentageReadsTheNumberGiven) {
    for (int i : {0, 45, 100}) {
        loading->ChangePercentage(i);
        EXPECT_EQ(loading->Percentage_Text->text, std::to_string(i) + "%");
    }
}

// Covers three calls in turn: one without a name, one that starts a load, and one made while that
// load is pending.
TEST_F(LoadingScreenTest, LoadsTheNamedSceneInTheBackground) {
    // The fixture adds only audio, so a test that switches scenes has to add the scene module
    // itself.
    auto& scenes = engine->addModule<sky::Scenes>(skyrook::testing::outcomeScenes());
    sky::CapturingLog log;

    loading->LoadRequired_Scene();  // the gameplay scene's panel starts with no name
    EXPECT_EQ(log.count("loading: no scene is named to load; nothing is loaded"), 1);
    EXPECT_FALSE(scenes.pending());

    loading->SceneName = "GamePlay";
    loading->LoadRequired_Scene();
    EXPECT_TRUE(scenes.pending());
    // The name is changed while the first load is still pending. The second request is logged and
    // dropped, so the scene that arrives below is still GamePlay.
    loading->SceneName = "MainMenu";
    loading->LoadRequired_Scene();  // one switch at a time: the first wins
    EXPECT_EQ(log.count("loadInBackground of scene \"MainMenu\" ignored"), 1);
    // The load runs in the background and needs real time, hence the sleep beside each frame. The
    // cap of 2000 rounds makes a load that never ends fail the checks below instead of hanging the
    // run.
    for (int i = 0; i < 2000 && scenes.currentName() != "GamePlay"; ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(scenes.currentName(), "GamePlay");
    EXPECT_NE(scene().find("GamePlayRoot"), nullptr);
}

TEST_F(LoadingScreenTest, AFailedLoadIsReportedOnThePanelAndTheGameReturnsToTheMenu) {
    // The gameplay scene's file has a fault the start-up check would have caught.
    const skyrook::testing::TempFolder folder("skyrook-failed-load");
    const std::filesystem::path& dir = folder.path();
    // The whole scene folder is copied and one file replaced in the copy, so the main menu can
    // still be loaded and the shared test scenes stay as they are.
    std::filesystem::copy(skyrook::testing::outcomeScenes(), dir, std::filesystem::copy_options::recursive);
    // 1e400 is beyond the range of a double, which ends near 1.8e308, so parsing stops there. The
    // unnamed stream closes at the end of the statement, so the text is on disk before the scenes
    // are read.
    std::ofstream(dir / "game_play.json") << R"({"objects": [{"name": "GamePlayRoot", "position": [0, 1e400, 0]}]})";
    auto& scenes = engine->addModule<sky::Scenes>(dir.string());
    sky::CapturingLog log;
    // Starts from a level other than 0, so that the 0 expected at the end proves a reset.
    GameConstants::levelNo = 3;
    // The panel is shown so that its message cycle is running and could overwrite the failure
    // text.
    panel->show();
    loading->SceneName = "GamePlay";
    loading->LoadRequired_Scene();
    for (int i = 0; i < 2000 && scenes.pending(); ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    frames(1);
    EXPECT_TRUE(log.contains("game_play.json: /objects/0/position/1: number overflow parsing '1e400'"));
    EXPECT_TRUE(log.contains("loading: scene \"GamePlay\" could not be loaded; back to the main menu"));
    EXPECT_EQ(message(), LoadingScript::kFailedText);
    // Two message delays, in which a cycle still running would have changed the text. This wait
    // must stay shorter than kFailedLoadSeconds, or the menu would replace the panel before its
    // text is read.
    seconds(2);
    EXPECT_EQ(message(), LoadingScript::kFailedText) << "the messages do not cover the failure";
    seconds(LoadingScript::kFailedLoadSeconds);
    frames(2);
    EXPECT_EQ(scenes.currentName(), "MainMenu");
    EXPECT_EQ(GameConstants::levelNo, 0);
}

// ---- sound manager -----------------------------------------------------------------------

class SoundManagerTest : public FrontendFixture {
protected:
    // Puts the main source on the same object as the script, where the script looks for it, and
    // hands over the gameplay and game-over sources through fields.
    void SetUp() override {
        FrontendFixture::SetUp();
        sky::SceneObject& o = scene().create("Sound");
        main = &o.add<sky::AudioSource>();
        sound = &o.add<SoundMangerScript>();
        gameplay = &scene().create("GameplayMusic").add<sky::AudioSource>();
        gameover = &scene().create("GameoverMusic").add<sky::AudioSource>();
        sound->gamePlay_AudioSource_Component = gameplay;
        sound->GameoverAudioSource_Component = gameover;
        // Each clip is named after its field, so a request tells which field was played.
        auto clip = [](const char* name) { return sky::AudioClip::tone(name, 440, 2); };
        sound->levelComplete_Clip = clip("levelComplete_Clip");
        sound->levelFailed_Clip = clip("levelFailed_Clip");
        sound->buttonClick_Clip = clip("buttonClick_Clip");
        sound->coinCollect = clip("coinCollect");
        sound->selection_Clip = clip("selection_Clip");
        sound->mainmenu_Clip = clip("mainmenu_Clip");
        // No sound name plays this clip. Filling it in shows that "seatBelt" stays silent because
        // of its name and not for want of a clip.
        sound->seatBelt_Clip = clip("seatBelt_Clip");
        sound->parkingComplete_Clip = clip("parkingComplete_Clip");
        sound->xpIncreament_Clip = clip("xpIncreament_Clip");
        sound->xpDecreament_Clip = clip("xpDecreament_Clip");
        sound->carPurchased_Clip = clip("carPurchased_Clip");
        sound->timerWarning_Clip = clip("timerWarning_Clip");
        frames(1);  // the scene starts: the main source is looked up
        // Leaves the menu music playing on the main source, which the overlay, restart and stop
        // checks rely on. The requests made so far are then cleared, so audio() holds only what a
        // test causes.
        sound->PlayAudioClip("mainmenu");
        sky::AudioSystem::get().clearRequests();
    }

    sky::AudioSource* main = nullptr;
    sky::AudioSource* gameplay = nullptr;
    sky::AudioSource* gameover = nullptr;
    SoundMangerScript* sound = nullptr;
};

// Compares the whole request list for each name, so an extra, missing or reordered request fails.
// One-shots and music go to the main source; a jingle stops that source, lowers the gameplay music
// to 0.4 and plays on the game-over source, in that order.
TEST_F(SoundManagerTest, EachNamePlaysItsClipItsWay) {
    using K = AudioRequest::Kind;
    auto oneShot = [](const char* clip) { return std::vector<AudioRequest>{{K::OneShot, "Sound", clip, 1}}; };
    auto swap = [](const char* clip) { return std::vector<AudioRequest>{{K::Play, "Sound", clip, 1}}; };
    auto jingle = [](const char* clip) {
        return std::vector<AudioRequest>{
            {K::Stop, "Sound", "", 0}, {K::Volume, "GameplayMusic", "", 0.4f}, {K::Play, "GameoverMusic", clip, 1}};
    };
    struct Case { const char* name; std::vector<AudioRequest> requests; };
    // A clip's field does not always follow from the sound's name: "successfullyPurchased" plays
    // carPurchased_Clip.
    const Case cases[] = {
        {"buttonClick", oneShot("buttonClick_Clip")},
        {"coincollect", oneShot("coinCollect")},
        {"parkingComplete", oneShot("parkingComplete_Clip")},
        {"successfullyPurchased", oneShot("carPurchased_Clip")},
        {"timerWarning", oneShot("timerWarning_Clip")},
        {"xpIncreament", oneShot("xpIncreament_Clip")},
        {"xpDecreament", oneShot("xpDecreament_Clip")},
        {"mainmenu", swap("mainmenu_Clip")},
        {"selection", swap("selection_Clip")},
        {"levelComplete", jingle("levelComplete_Clip")},
        {"levelFailed", jingle("levelFailed_Clip")},
    };
    for (const Case& c : cases) {
        sky::AudioSystem::get().clearRequests();
        sound->PlayAudioClip(c.name);
        EXPECT_EQ(audio(), c.requests) << c.name;
    }
}

// The same one-shot twice gives two overlapping sounds, while the main source goes on playing and
// keeps its own clip.
TEST_F(SoundManagerTest, OneShotsOverlayTheMusic) {
    sound->PlayAudioClip("coincollect");
    sound->PlayAudioClip("coincollect");
    EXPECT_EQ(main->oneShotsPlaying(), 2);
    EXPECT_TRUE(main->isPlaying());
    EXPECT_EQ(main->clip, sound->mainmenu_Clip);
}

TEST_F(SoundManagerTest, MusicSwapsAndRestarts) {
    // 30 frames are half a second. The music has to be well past its start, or the time of 0 read
    // below would prove nothing.
    frames(30);
    ASSERT_GT(main->time(), 0.4f);
    sound->PlayAudioClip("mainmenu");
    EXPECT_TRUE(main->isPlaying());
    EXPECT_EQ(main->time(), 0);  // from the beginning again

    sound->PlayAudioClip("selection");
    EXPECT_EQ(main->clip, sound->selection_Clip);
    sound->PlayAudioClip("mainmenu");
    EXPECT_EQ(main->clip, sound->mainmenu_Clip);
    EXPECT_TRUE(main->isPlaying());
}

// The second jingle finds the gameplay music already lowered and still leaves it at 0.4: the
// volume is set, not scaled, which would have given 0.16.
TEST_F(SoundManagerTest, JinglesStopTheMainSourceAndKeepTheGameplaySourceDown) {
    sound->PlayAudioClip("levelComplete");
    EXPECT_FALSE(main->isPlaying());
    EXPECT_FLOAT_EQ(gameplay->volume, 0.4f);
    EXPECT_TRUE(gameover->isPlaying());
    sound->PlayAudioClip("levelFailed");
    EXPECT_FLOAT_EQ(gameplay->volume, 0.4f);
    EXPECT_EQ(gameover->clip, sound->levelFailed_Clip);
}

// Names must match exactly: another case, a trailing space, an empty text or a clip field's name
// each log the message once and request no audio.
TEST_F(SoundManagerTest, OtherTextsAreNoSoundNames) {
    sky::CapturingLog log;
    const char* texts[] = {"Coincollect", "", "COINCOLLECT", "coincollect ", "seatBelt", "seatBelt_Clip", "levelcomplete"};
    for (const char* text : texts) sound->PlayAudioClip(text);
    EXPECT_EQ(log.count("There is no audio Clip to play"), static_cast<int>(std::size(texts)));
    EXPECT_TRUE(audio().empty());
}

TEST_F(SoundManagerTest, MuteTogglesTheMasterVolume) {
    // Starts from a volume other than 1, so the last check shows that unmuting sets full volume
    // and does not bring back the earlier 0.5.
    sky::AudioListener::setVolume(0.5f);  // the settings bar
    SoundMangerScript::MuteCompleteAudio();
    EXPECT_TRUE(SoundMangerScript::AudioOn_OFF);
    EXPECT_FLOAT_EQ(sky::AudioListener::volume(), 0);

    // The bound form, as a scene control calls it.
    registerGameComponents(sky::ComponentRegistry::global());
    const sky::OperationInfo* op = sky::ComponentRegistry::global().find("SoundMangerScript")->operation("MuteCompleteAudio");
    ASSERT_NE(op, nullptr);
    // Goes through the registered operation with no arguments. It flips the same static flag as
    // the direct call above, so this second toggle unmutes.
    op->call(*sound, {});
    EXPECT_FALSE(SoundMangerScript::AudioOn_OFF);
    EXPECT_FLOAT_EQ(sky::AudioListener::volume(), 1);
}

using SoundManagerStartTest = FrontendFixture;

// Uses the plain fixture because SoundManagerTest attaches a source. The missing source is
// reported when the scene starts, and later calls stay silent without adding errors.
TEST_F(SoundManagerStartTest, WithoutAnAudioSourceItSaysSoOnce) {
    sky::CapturingLog log;
    auto& sound = scene().create("Sound").add<SoundMangerScript>();
    sound.buttonClick_Clip = sky::AudioClip::tone("click", 880, 0.1f);
    sound.PlayAudioClip("buttonClick");  // before the scene's first frame: no source yet, no error
    frames(1);
    EXPECT_EQ(log.errors(), 1);
    EXPECT_TRUE(log.contains("Please Attach AudioSource to SoundManager Object"));
    sound.PlayAudioClip("buttonClick");
    sound.PlayAudioClip("mainmenu");
    EXPECT_EQ(log.errors(), 1);
    EXPECT_TRUE(audio().empty());
}

// ---- outside links -----------------------------------------------------------------------

using OutsideLinksTest = FrontendFixture;

// The two links with an address open in the order they are called. The two without one log a line
// that is not an error and open nothing; privacyPolicyPage and PrivacyPolicyLink do not share an
// address.
TEST_F(OutsideLinksTest, LinksOpenTheStorePageAndTheSetAddresses) {
    sky::CapturingLog log;
    GameUtilities::rateUsLink();
    GameUtilities::privacyPolicyPage();
    GameUtilities::moreAppsLink();
    GameUtilities::PrivacyPolicyLink();
    EXPECT_EQ(sky::Platform::openedUrls(),
              (std::vector<std::string>{"https://store.quillfen.com/store/apps/details?id=com.quillfen.skyrook",
                                        "https://www.quillfen.com/categories.php"}));
    EXPECT_EQ(log.count("links: no address is set for more apps; nothing is opened"), 1);
    EXPECT_EQ(log.count("links: no address is set for the privacy page; nothing is opened"), 1);
    EXPECT_EQ(log.errors(), 0);

    // The address is read at each call, so setting it takes effect on the next one.
    GameUtilities::MORE_APPS_URL = "https://apps.example.com/quillfen";
    GameUtilities::moreAppsLink();
    EXPECT_EQ(sky::Platform::openedUrls().back(), GameUtilities::MORE_APPS_URL);
}

// Each case writes one faulty links file, or none when the text is null, then uses two links. Both
// need the file, yet only one error may be logged.
TEST_F(OutsideLinksTest, BadLinkFileIsReportedOnceAndOpensNothing) {
    const skyrook::testing::TempFolder folder("skyrook-links");
    const std::filesystem::path& dir = folder.path();
    std::filesystem::create_directories(dir / "config");
    sky::setContentFolder(dir.string());
    const std::string file = (dir / "config" / "links.json").string();
    struct Case { const char* text; const char* says; };
    for (Case c : {Case{nullptr, "links.json: cannot be read"},
                   Case{"{\"storeHost\": \"a.example\",\n \"publisherHost\" 1}", "links.json: line 2, column 18: syntax error"},
                   Case{R"({"storeHost": "a.example", "publisherHost": "b.example", "extra": 1})", "links.json: /extra: unknown key"},
                   Case{R"({"storeHost": "https://a.example", "publisherHost": "b.example"})", "links.json: /storeHost: expected a host name"},
                   Case{R"({"storeHost": "a.example"})", "links.json: /publisherHost: missing"},
                   Case{R"(["a.example"])", "links.json: /: expected an object"}}) {
        std::filesystem::remove(file);
        if (c.text != nullptr) std::ofstream(file) << c.text;
        // The outcome of reading the file is kept between calls, failures included. Without this,
        // later cases would be judged by the first one's result.
        GameUtilities::forgetConfiguration();
        // Created anew for each case, so the error count starts from zero.
        sky::CapturingLog log;
        GameUtilities::rateUsLink();
        GameUtilities::privacyPolicyPage();
        EXPECT_EQ(log.errors(), 1) << c.says;
        EXPECT_TRUE(log.contains(c.says)) << c.says;
        EXPECT_TRUE(sky::Platform::openedUrls().empty()) << c.says;
    }
}

}  // namespace
