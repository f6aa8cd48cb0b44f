// The splash, the main menu, the level selection and the settings dialog, played on the game's own
// scene files: a copy of the content folder whose gameplay scene is an empty stand-in, so that the
// start button's load can be followed to its end, and whose link hosts are the tests' own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/animation/animation_player.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scenes.h"
#include "engine/ui/graphics.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ad_manager.h"
#include "game/frontend/game_utilities.h"
#include "game/frontend/level_selection_script.h"
#include "game/frontend/loading_script.h"
#include "game/frontend/main_menu_script.h"
#include "game/frontend/setting_script.h"
#include "game/game_runtime.h"
#include "game/state/game_constants.h"
#include "kits/ads/ad_mediation_manager.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_folder.h"

using namespace skyrook;
namespace fs = std::filesystem;

namespace {

// Frame counts in the tests are written for this step: 31 frames are 0.517 s, just past the 0.5 s
// of a page move.
constexpr float kFrame = 1.0f / 60.0f;
// The tint expected on a paging button that has no further page to go to.
const sky::Color kGrey{0.5f, 0.5f, 0.5f, 1};
const std::string kPanel = "Canvas/LevelSelection";

// Tests call launch() or one of the startAtMenu helpers first, then drive the game by taps, keys
// and frames, and read the results from scene objects, saved values, the log and the recorded ad,
// audio and link requests. The helpers find objects by scene path and need a running engine.
struct FrontendMenuTest : GameStateTest {
    // Declared before root, which is initialised from it, and destroyed after the engine, whose
    // files lie inside it.
    skyrook::testing::TempFolder folder{"skyrook-frontend"};
    const fs::path root = folder.path();
    fs::path content;
    fs::path data;
    // Null until launch(); frames() and at() dereference it unchecked.
    std::unique_ptr<sky::Engine> engine;
    // One capture for the whole test: counts and errors run on across relaunches unless a test
    // calls clear().
    sky::CapturingLog log;

    void SetUp() override {
        GameStateTest::SetUp();
        content = root / "content";
        data = root / "data";
        // Must come before the copies: a file copy does not create its target folder, and the
        // recursive copy of config needs its parent to exist.
        fs::create_directories(content / "scenes");
        fs::copy(fs::path(SKYROOK_CONTENT_DIR) / "config", content / "config", fs::copy_options::recursive);
        fs::copy(fs::path(SKYROOK_CONTENT_DIR) / "scenes.json", content / "scenes.json");
        for (const char* scene : {"splash.json", "main_menu.json"})
            fs::copy(fs::path(SKYROOK_CONTENT_DIR) / "scenes" / scene, content / "scenes" / scene);
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before an engine can read it.
        std::ofstream(content / "scenes" / "gameplay.json") << R"({"objects": [{"name": "Stand-in"}]})";
        // Written after config was copied, so that these hosts replace any links.json that came
        // with it. The link tests expect addresses built from them.
        std::ofstream(content / "config" / "links.json")
            << R"({"storeHost": "store.example.com", "publisherHost": "www.example.com"})";
    }
    // The reverse of SetUp: the engine goes while the folder and the base fixture's state still
    // exist, and the base is torn down last.
    void TearDown() override {
        engine.reset();
        GameUtilities::forgetConfiguration();
        GameStateTest::TearDown();
    }

    /// A new process: a new engine on the copied content and the data folder.
    void launch() {
        // Assignment alone would construct the new engine while the old one is still alive; the
        // reset keeps the two from overlapping.
        engine.reset();
        engine = std::make_unique<sky::Engine>();
        // The paths are taken at this moment, so a test that changes data must do it before
        // launching.
        installGame(*engine, {content, data});
        // Fixed frames, as a headless run steps them: scene switches come at the same frame always.
        sky::Scenes::get().setSimulatedTime(true);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->tick(kFrame);
    }
    /// From the splash to the menu's first frame, as the game starts.
    void startAtMenu() {
        // A failed ASSERT in this or another helper ends only the helper; the calling test goes on
        // with its next line.
        launch();
        ASSERT_TRUE(sky::Scenes::get().openFirst());
        // 200 frames are 3.3 s, well above the 2.2 s the splash takes, so a splash that never ends
        // fails the assertion below and does not hang the test.
        for (int i = 0; i < 200 && sky::Scenes::get().currentName() != "MainMenu"; ++i) frames(1);
        ASSERT_EQ(sky::Scenes::get().currentName(), "MainMenu");
        frames(1);
    }
    /// Saved values as an earlier run left them, then the menu.
    void startAtMenuWith(int unlocklevel, int cash) {
        // This first launch only gives Prefs a store in the data folder. startAtMenu() launches
        // again, so the menu sees the values as a second engine reads them back.
        launch();
        // A marker other than zero keeps the first-run defaults from being written over the two
        // values below.
        sky::Prefs::setInt("initialvalue", 1);
        sky::Prefs::setInt("unlocklevel", unlocklevel);
        sky::Prefs::setInt("cash", cash);
        startAtMenu();
    }

    sky::SceneObject& at(const std::string& path) {
        sky::SceneObject* o = engine->scene().find(path);
        // Throwing lets callers use the result without a check, and the uncaught exception fails
        // the test with the missing path in its message.
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    // These accessors look the object up at every call, so they stay right after a relaunch or
    // scene load has replaced the objects.
    MainMenuScript& menu() { return *at("MenuController").get<MainMenuScript>(); }
    LevelSelectionScript& selection() { return *at(kPanel).get<LevelSelectionScript>(); }
    SettingScript& settings() { return *at("MenuController").get<SettingScript>(); }
    const std::string& textOf(const std::string& path) { return at(path).get<sky::Text>()->text; }
    sky::Color colorOf(const std::string& path) { return at(path).get<sky::Image>()->color; }
    sky::SceneObject& card(int level) { return at(kPanel + "/Strip/" + std::to_string(level)); }

    /// A tap on a UI object, through the real pointer routing, and the frame that handles it.
    void click(const std::string& path) {
        auto* ui = engine->module<sky::UiSystem>();
        // Success means that the tap was delivered, not that the object reacted: a test taps under
        // a full-screen ad, passes here and then checks that nothing happened.
        ASSERT_TRUE(ui->click(at(path))) << path << ": " << ui->lastError();
        frames(1);
    }
    /// Frames until no full-screen ad has the screen (the exit dialog's interstitial plays out).
    void adGone() {
        // The bound of 400 frames is 6.7 s; an ad still up after that fails the assertion below.
        for (int i = 0; i < 400 && engine->screenTaken(); ++i) frames(1);
        ASSERT_FALSE(engine->screenTaken());
    }
    void tapBackKey() {
        // Press and release both come before the tick, so a single frame sees the whole tap.
        sky::Input::get().pressKey("Escape");
        sky::Input::get().releaseKey("Escape");
        frames(1);
    }
    /// The play button and the frame on which the panel has had its first frame.
    void openLevelSelection() {
        click("Canvas/MainMenu/PlayButton");
        frames(2);
        ASSERT_TRUE(at(kPanel).shownInTree());
    }

    // Counts all matching requests the current manager has recorded, so tests compare with a
    // number taken earlier. Without a manager the result is -1, which cannot be mistaken for "none
    // requested".
    int adRequests(sky::AdRequestKind kind, const std::string& unit) {
        auto* ads = sky::AdMediationManager::current();
        if (ads == nullptr) return -1;
        return static_cast<int>(std::count_if(ads->requests().begin(), ads->requests().end(),
                                              [&](const sky::AdRequest& r) { return r.kind == kind && r.adUnit == unit; }));
    }
    // Counts requests to play, not sounds still audible; a clip that has ended still counts. Tests
    // that look for one more sound take the number before the action.
    int plays(const std::string& clip) {
        const auto& all = sky::AudioSystem::get().requests();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const sky::AudioRequest& r) {
            return r.kind == sky::AudioRequest::Kind::Play && r.clip == clip;
        }));
    }
    int storedOnDisk(const std::string& key) {
        // A second store opened on the same file shows what has really been written, not what the
        // running engine holds in memory. The fallback -1 is a value no test expects, so a missing
        // key cannot pass.
        sky::PrefsStore reopened(data / "prefs.db");
        return reopened.read(key, -1);
    }
};

}  // namespace

// Runs without the fixture, on the game's own content folder, and so has to restore the static
// state itself before and after.
TEST(FrontendSceneFiles, SplashAndMainMenuLoadCleanThroughTheRealLoader) {
    skyrook::testing::restoreStatics();
    sky::CapturingLog log;
    {
        // The inner block destroys the engine before the log is read, so errors logged during its
        // destruction count too.
        sky::Engine engine;
        installGame(engine, {SKYROOK_CONTENT_DIR, ""});
        // An ASSERT, because the lines below index the list up to 2.
        ASSERT_EQ(sky::Scenes::get().names().size(), 3u);
        EXPECT_EQ(sky::Scenes::get().names()[0], "Splash");
        EXPECT_EQ(sky::Scenes::get().names()[1], "MainMenu");
        EXPECT_EQ(sky::Scenes::get().names()[2], "GamePlay");
        EXPECT_TRUE(sky::Scenes::get().loadNow("Splash"));
        EXPECT_TRUE(sky::Scenes::get().loadNow("MainMenu"));
    }
    skyrook::testing::restoreStatics();
    for (const auto& line : log.lines()) EXPECT_NE(line.level, sky::LogLevel::Error) << line.text;
}

TEST_F(FrontendMenuTest, SplashSoundsAt02SecondsAndOpensTheMenuAt22WithTheAdSdkKept) {
    launch();
    ASSERT_TRUE(sky::Scenes::get().openFirst());
    // -1 stands for "not seen yet". A moment that never comes stays at -1 and fails its lower
    // bound below.
    double firstFrame = -1, soundAt = -1, menuAt = -1;
    for (int i = 0; i < 200 && menuAt < 0; ++i) {
        frames(1);
        // Times are measured from the first ticked frame, not from the launch.
        if (firstFrame < 0) firstFrame = engine->time();
        if (soundAt < 0 && plays("splash") == 1) soundAt = engine->time() - firstFrame;
        if (sky::Scenes::get().currentName() == "MainMenu") menuAt = engine->time() - firstFrame;
    }
    // Each moment falls in the first frame at which its game time has passed.
    EXPECT_GE(soundAt, 0.2 - 1e-6);
    // With the lower bound this allows exactly one frame: 0.2 s is 12 frames after the first, and
    // a 13th would be too late. The 1e-6 on the lower bound absorbs rounding in the summed time.
    EXPECT_LT(soundAt, 0.2 + kFrame);
    EXPECT_GE(menuAt, 2.2 - 1e-6);
    EXPECT_LT(menuAt, 2.2 + kFrame);
    ASSERT_NE(sky::AdMediationManager::current(), nullptr);
    // The manager's object belongs to the scene now running, so it came through the change from
    // splash to menu.
    EXPECT_EQ(&sky::AdMediationManager::current()->object().scene(), &engine->scene());
    // Exactly one: opening the menu must not ask for the same interstitial again.
    EXPECT_EQ(adRequests(sky::AdRequestKind::RequestInterstitial, AdManager::interstitial_MM), 1);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(FrontendMenuTest, FirstRunDefaultsAreWrittenOnceAndKeptOnDisk) {
    startAtMenu();
    EXPECT_EQ(textOf("Canvas/MainMenu/CashPanel/CashText"), "10");
    EXPECT_EQ(plays("mainmenu"), 1);  // the menu music starts with the scene
    for (auto [key, value] : {std::pair{"cash", 10}, {"unlocklevel", 1}, {"initialvalue", 1}}) {
        // Memory and file are both checked with the engine still running, so the defaults are
        // written out at once and not at shutdown.
        EXPECT_EQ(sky::Prefs::getInt(key), value) << key;
        EXPECT_EQ(storedOnDisk(key), value) << key;
    }

    // Progress made since; the next start shows it and rewrites nothing.
    sky::Prefs::setInt("cash", 75);
    sky::Prefs::setInt("unlocklevel", 4);
    // Relaunches on the same data folder. The marker left at 1 by the first start is what keeps 75
    // and 4 from going back to 10 and 1.
    startAtMenu();
    EXPECT_EQ(textOf("Canvas/MainMenu/CashPanel/CashText"), "75");
    EXPECT_EQ(storedOnDisk("cash"), 75);
    EXPECT_EQ(storedOnDisk("unlocklevel"), 4);
}

TEST_F(FrontendMenuTest, AnyFirstRunMarkerButZeroLeavesMissingEntriesMissing) {
    launch();
    // Only the marker is saved, with a value other than the usual 1. The menu then shows a missing
    // cash entry as 0 and does not create it.
    sky::Prefs::setInt("initialvalue", 2);
    startAtMenu();
    EXPECT_EQ(textOf("Canvas/MainMenu/CashPanel/CashText"), "0");
    EXPECT_FALSE(sky::Prefs::hasKey("cash"));
    EXPECT_FALSE(sky::Prefs::hasKey("unlocklevel"));
}

TEST_F(FrontendMenuTest, BackKeyOpensTheExitDialogOnlyWhileTheMenuIsUp) {
    startAtMenu();
    const std::string& mm = AdManager::interstitial_MM;
    // A baseline, so that only the interstitials caused by the key are counted.
    const int before = adRequests(sky::AdRequestKind::ShowInterstitial, mm);

    tapBackKey();  // the interstitial at once, the dialog on the next frame
    EXPECT_EQ(adRequests(sky::AdRequestKind::ShowInterstitial, mm), before + 1);
    EXPECT_FALSE(at("Canvas/ExitDialog").shownSelf());
    frames(1);
    EXPECT_TRUE(at("Canvas/ExitDialog").shownSelf());
    EXPECT_FALSE(at("Canvas/MM_Background").shownSelf());
    EXPECT_EQ(plays("dialog"), 1);

    // Again while the dialog is up: one more interstitial and the sound again; the dialog stays.
    tapBackKey();
    frames(1);
    EXPECT_EQ(adRequests(sky::AdRequestKind::ShowInterstitial, mm), before + 2);
    EXPECT_EQ(plays("dialog"), 2);
    EXPECT_TRUE(at("Canvas/ExitDialog").shownSelf());

    // The tap on the No button would not get through while the interstitial has the screen.
    adGone();
    click("Canvas/ExitDialog/Box/NoButton");
    frames(2);
    ASSERT_FALSE(at("Canvas/ExitDialog").shownSelf());

    openLevelSelection();
    // This flag arms the back key; it is down for as long as the level selection is open.
    EXPECT_FALSE(menu().exitBool);
    tapBackKey();
    frames(1);
    EXPECT_FALSE(at("Canvas/ExitDialog").shownSelf());
    // Still two more than at the start: with the panel open the key brings neither the dialog nor
    // an ad.
    EXPECT_EQ(adRequests(sky::AdRequestKind::ShowInterstitial, mm), before + 2);

    click(kPanel + "/BackButton");  // the panel goes on the next frame and re-arms the key
    EXPECT_TRUE(at(kPanel).shownSelf());
    frames(1);
    EXPECT_FALSE(at(kPanel).shownSelf());
    EXPECT_TRUE(menu().exitBool);
    tapBackKey();
    frames(1);
    EXPECT_TRUE(at("Canvas/ExitDialog").shownSelf());
}

TEST_F(FrontendMenuTest, NoButtonRestoresTheBackgroundThenHidesTheDialogTwoFramesLater) {
    startAtMenu();
    click("Canvas/MainMenu/ExitButton");
    frames(1);
    ASSERT_TRUE(at("Canvas/ExitDialog").shownSelf());
    const int sounds = plays("dialog");

    // The interstitial the exit button showed has the screen: a tap 1 s in reaches nothing under it.
    frames(60);
    // Makes sure the ad is really up; otherwise the tap below would prove nothing about taps under
    // it.
    ASSERT_TRUE(engine->screenTaken());
    click("Canvas/ExitDialog/Box/NoButton");
    frames(2);
    EXPECT_TRUE(at("Canvas/ExitDialog").shownSelf()) << "a tap under the ad closed the dialog";
    EXPECT_EQ(plays("dialog"), sounds);

    adGone();
    click("Canvas/ExitDialog/Box/NoButton");
    auto& animation = *at("Canvas/ExitDialog").get<sky::AnimationPlayer>();
    // Closing takes three frames: clip and sound in the tap's frame, the background in the next,
    // the dialog's hiding in the one after. Each step is checked as not yet done before it is
    // checked as done.
    EXPECT_EQ(animation.currentClip(), "Exit Dialog Close");
    EXPECT_EQ(plays("dialog"), sounds + 1);
    EXPECT_FALSE(at("Canvas/MM_Background").shownSelf());
    frames(1);
    EXPECT_TRUE(at("Canvas/MM_Background").shownSelf());
    EXPECT_TRUE(at("Canvas/ExitDialog").shownSelf());
    frames(1);
    EXPECT_FALSE(at("Canvas/ExitDialog").shownSelf());
    EXPECT_TRUE(menu().exitBool);
    EXPECT_FALSE(sky::Platform::quitRequested());
}

TEST_F(FrontendMenuTest, YesButtonQuitsAndLinksGoToThePlatform) {
    startAtMenu();
    click("Canvas/MainMenu/RateUsButton");
    click("Canvas/MainMenu/MoreAppsButton");
    // Two links were tapped but one address was opened: the second tap only logged that it has
    // none.
    EXPECT_EQ(sky::Platform::openedUrls(),
              std::vector<std::string>{"https://store.example.com/store/apps/details?id=com.quillfen.skyrook"});
    EXPECT_TRUE(log.contains("no address is set for more apps"));
    EXPECT_EQ(sky::Scenes::get().currentName(), "MainMenu");

    click("Canvas/MainMenu/ExitButton");
    frames(1);
    // The exit button also showed an interstitial, which would keep the tap from the Yes button.
    adGone();
    click("Canvas/ExitDialog/Box/YesButton");
    EXPECT_TRUE(log.contains("*** Application Quit ***"));
    EXPECT_TRUE(sky::Platform::quitRequested());
}

// Ten levels at three to a page make four pages, so ii runs from 0 to 3 and the pages begin with
// levels 1, 4, 7 and 10. Each page moves the strip 970 to the left.
TEST_F(FrontendMenuTest, PagingStopsAtTheLastPageAndRefusesPressesDuringAMove) {
    startAtMenu();
    openLevelSelection();
    const std::string next = kPanel + "/NextButton", prev = kPanel + "/PrevButton";
    sky::SceneObject& strip = at(kPanel + "/Strip");
    const float startX = strip.localPosition().x;
    // Taken before the first move, as the place where every later page's first card must land.
    const sky::Vec2 firstCardCentre = card(1).get<sky::UiRect>()->canvasRect().center();
    EXPECT_EQ(colorOf(prev), kGrey);
    EXPECT_EQ(colorOf(next), sky::Color::white());

    click(prev);  // nothing to go back to: only the next button is whitened
    EXPECT_EQ(selection().ii, 0);
    EXPECT_TRUE(selection().readyToClick);

    for (int page = 1; page <= 3; ++page) {
        click(next);
        EXPECT_EQ(colorOf(prev), sky::Color::white());
        EXPECT_FALSE(selection().readyToClick);
        // 0.5 s is 30 frames; one more covers the completion that makes the buttons ready again.
        frames(31);  // the 0.5 s move and its completion
        EXPECT_TRUE(selection().readyToClick) << page;
        EXPECT_EQ(selection().ii, page);
        EXPECT_FLOAT_EQ(strip.localPosition().x, startX - 970.0f * static_cast<float>(page));
        // The page's first card now stands where level 1 stood.
        const sky::Vec2 centre = card(3 * page + 1).get<sky::UiRect>()->canvasRect().center();
        EXPECT_NEAR(centre.x, firstCardCentre.x, 1e-3) << page;
        EXPECT_NEAR(centre.y, firstCardCentre.y, 1e-3) << page;
    }
    EXPECT_EQ(colorOf(next), kGrey);
    // The message comes once for each completed move, so its count tells moves from presses that
    // did nothing.
    EXPECT_EQ(log.count("making it click"), 3);

    // The button is already white after three moves. Greying it by hand makes the whitening by the
    // press below visible.
    at(prev).get<sky::Image>()->color = kGrey;
    click(next);  // a fourth: only the previous button is whitened
    frames(31);
    EXPECT_EQ(selection().ii, 3);
    EXPECT_EQ(colorOf(prev), sky::Color::white());
    EXPECT_EQ(colorOf(next), kGrey);
    EXPECT_FLOAT_EQ(strip.localPosition().x, startX - 2910.0f);
    EXPECT_EQ(log.count("making it click"), 3);

    // Back to page 2, and a second press within the move's 0.5 s is refused.
    click(prev);
    EXPECT_EQ(colorOf(next), sky::Color::white());
    frames(10);
    // About 11 frames, or 0.18 s, into the move, so the strip is still on its way.
    click(prev);
    frames(31);
    EXPECT_EQ(selection().ii, 2);
    EXPECT_FLOAT_EQ(strip.localPosition().x, startX - 1940.0f);
    // Three moves forward and one back; the refused press added none.
    EXPECT_EQ(log.count("making it click"), 4);
}

TEST_F(FrontendMenuTest, TwoNextPressesWithinHalfASecondMoveOnePage) {
    startAtMenu();
    openLevelSelection();
    sky::SceneObject& strip = at(kPanel + "/Strip");
    const float startX = strip.localPosition().x;
    click(kPanel + "/NextButton");
    frames(5);
    click(kPanel + "/NextButton");
    // A full second, twice the length of a move, so a second press that had been queued rather
    // than dropped would show.
    frames(60);
    EXPECT_EQ(selection().ii, 1);
    EXPECT_FLOAT_EQ(strip.localPosition().x, startX - 970.0f);
    EXPECT_EQ(log.count("making it click"), 1);
}

TEST_F(FrontendMenuTest, LockImagesFollowTheUnlockedLevel) {
    // Levels from lockedFrom upwards show their lock. 11 means none do, as there are ten levels:
    // with unlocklevel 5, levels 1 to 5 are open and 6 to 10 locked.
    struct Case { int unlocklevel; int lockedFrom; };
    for (Case c : {Case{1, 2}, Case{5, 6}, Case{10, 11}, Case{11, 11}}) {
        startAtMenuWith(c.unlocklevel, 40);
        openLevelSelection();
        EXPECT_EQ(selection().UnLockedLevelNumber, c.unlocklevel);
        EXPECT_EQ(textOf(kPanel + "/CashPanel/CashText"), "40");
        for (int n = 1; n <= 10; ++n)
            EXPECT_EQ(at(kPanel + "/Strip/" + std::to_string(n) + "/Lock").shownSelf(), n >= c.lockedFrom)
                << "unlocklevel " << c.unlocklevel << ", level " << n;
    }
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(FrontendMenuTest, TappingAnUnlockedLevelFramesAndEnlargesIt) {
    startAtMenuWith(5, 40);
    openLevelSelection();
    // Kept as a reference because the tap moves the frame under another card, after which this
    // path no longer finds it.
    sky::SceneObject& frame = at(kPanel + "/Strip/1/HoverFrame");
    card(2).setLocalScale({1.02f, 1.02f, 1});  // an earlier enlargement, reset by the tap

    click(kPanel + "/Strip/3");
    EXPECT_TRUE(log.contains("press3unlock number: 5"));
    EXPECT_EQ(selection().currentLevelNumber, 3);
    EXPECT_TRUE(selection().needToChangeHover);
    ASSERT_EQ(frame.parent(), &card(3));
    const sky::SceneObject& lock3 = at(kPanel + "/Strip/3/Lock");
    // Frame and lock are now children of the same card, so equal local values put the frame
    // exactly where the lock is.
    EXPECT_EQ(frame.localPosition(), lock3.localPosition());
    EXPECT_EQ(frame.localScale(), lock3.localScale());
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(card(n).localScale(), n == 3 ? sky::Vec3(1.02f, 1.02f, 1) : sky::Vec3(1, 1, 1)) << n;
    // The frame is drawn around the enlarged card.
    const sky::Rect frameRect = frame.get<sky::UiRect>()->canvasRect();
    const sky::Rect cardRect = card(3).get<sky::UiRect>()->canvasRect();
    EXPECT_NEAR(frameRect.center().x, cardRect.center().x, 1e-3);
    EXPECT_GT(frameRect.size.x, cardRect.size.x);
    EXPECT_FALSE(at(kPanel + "/LockDialog").shownSelf());
}

TEST_F(FrontendMenuTest, TappingALockedLevelOpensTheLockDialogAndKeepsTheSelection) {
    startAtMenu();  // a new player: only level 1
    openLevelSelection();
    sky::SceneObject& frame = at(kPanel + "/Strip/1/HoverFrame");
    const int sounds = plays("dialog");

    click(kPanel + "/Strip/2");
    EXPECT_TRUE(log.contains("press2unlock number: 1"));
    EXPECT_TRUE(at(kPanel + "/LockDialog").shownSelf());
    auto& animation = *at(kPanel + "/LockDialog").get<sky::AnimationPlayer>();
    EXPECT_EQ(animation.currentClip(), "Locked Dialog Appearance");
    EXPECT_TRUE(animation.isPlaying());
    EXPECT_EQ(plays("dialog"), sounds + 1);
    // The refused tap changes nothing in the selection: the number, the frame's parent and the
    // card's scale are all as before.
    EXPECT_EQ(selection().currentLevelNumber, 1);
    EXPECT_FALSE(selection().needToChangeHover);
    EXPECT_EQ(frame.parent(), &card(1));
    EXPECT_EQ(card(2).localScale(), sky::Vec3(1, 1, 1));

    click(kPanel + "/LockDialog/Box/OKButton");  // sound and animation now, hidden on the next frame
    EXPECT_EQ(plays("dialog"), sounds + 2);
    EXPECT_TRUE(at(kPanel + "/LockDialog").shownSelf());
    frames(1);
    EXPECT_FALSE(at(kPanel + "/LockDialog").shownSelf());
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(FrontendMenuTest, ALevelImageNotNamedByANumberOfALevelCannotBeSelected) {
    startAtMenuWith(11, 40);  // every level unlocked: only the name decides
    openLevelSelection();
    sky::SceneObject& frame = at(kPanel + "/Strip/1/HoverFrame");
    sky::SceneObject& image = card(3);
    // "3a" and " 3" are names that a lenient parser such as std::stoi would read as 3; "0" and
    // "11" lie just outside the levels 1 to 10.
    for (const char* name : {"Three", "3a", " 3", "", "0", "-1", "11"}) {
        image.setName(name);
        // Called directly, since a renamed card can no longer be found by the path a tap would
        // use.
        selection().SetZoomTo_LevelImages(image);
        EXPECT_EQ(frame.parent(), &card(1)) << '"' << name << '"';
        EXPECT_EQ(image.localScale(), sky::Vec3(1, 1, 1)) << '"' << name << '"';
    }
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(FrontendMenuTest, StartHandsTheLevelToTheLoadingScreenAndTheGamePlayScene) {
    startAtMenuWith(5, 40);
    openLevelSelection();
    click(kPanel + "/Strip/3");
    // Taken after the card's tap, so the one further interstitial belongs to the start button.
    const int shown = adRequests(sky::AdRequestKind::ShowInterstitial, AdManager::interstitial_MM);

    click(kPanel + "/StartButton");
    const double startedAt = engine->time();
    EXPECT_EQ(adRequests(sky::AdRequestKind::ShowInterstitial, AdManager::interstitial_MM), shown + 1);
    EXPECT_FALSE(at(kPanel).shownSelf());
    EXPECT_TRUE(at("Canvas/Loading").shownSelf());
    EXPECT_EQ(at("Canvas/Loading").get<LoadingScript>()->SceneName, "GamePlay");
    EXPECT_EQ(GameConstants::levelNo, 3);
    // Already in the file when the loading panel appears, before the gameplay scene opens.
    for (auto [key, value] : {std::pair{"cash", 40}, {"unlocklevel", 5}, {"initialvalue", 1}})
        EXPECT_EQ(storedOnDisk(key), value) << key;

    // The loading panel's animation counts up and asks for the scene at 2.6 s of its own time; the
    // scene opens at the end of that frame. The animation took its first step in the click's
    // frame, which ended at startedAt.
    const double animationStarted = startedAt - kFrame;
    for (int i = 0; i < 600 && sky::Scenes::get().currentName() != "GamePlay"; ++i) {
        // With the times before and after the frame, the two checks below pin the opening to one
        // frame: it must begin before 2.6 s of the animation's time and end at or after it. The
        // 1e-4 absorbs rounding summed over some 156 frames.
        const double before = engine->time();
        frames(1);
        if (sky::Scenes::get().currentName() == "GamePlay") {
            EXPECT_LT(before - animationStarted, 2.6 - 1e-4) << "opened after the frame of the load event";
            EXPECT_GE(engine->time() - animationStarted, 2.6 - 1e-4) << "opened before the load event";
        }
    }
    ASSERT_EQ(sky::Scenes::get().currentName(), "GamePlay");
    // The chosen level outlives the scene change.
    EXPECT_EQ(GameConstants::levelNo, 3);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(FrontendMenuTest, TheLevelHandedToGamePlayIsAlwaysOneToTen) {
    // Numbers below 1 start level 1 and numbers above 10 start level 10, with a warning in each
    // case; 1 and 10 themselves pass without one.
    struct Case { int selected; int started; bool warned; };
    for (Case c : {Case{1, 1, false}, Case{10, 10, false}, Case{0, 1, true}, Case{-4, 1, true}, Case{12, 10, true},
                   Case{2147483647, 10, true}}) {
        startAtMenuWith(11, 0);
        openLevelSelection();
        // Without this the warning of an earlier case would still be found for a later one.
        log.clear();
        // Set directly, because taps cannot select a number outside the levels.
        selection().currentLevelNumber = c.selected;
        selection().StartButton_OnClick();
        EXPECT_EQ(GameConstants::levelNo, c.started) << c.selected;
        EXPECT_EQ(log.contains("does not exist"), c.warned) << c.selected;
    }
}

TEST_F(FrontendMenuTest, SelectionStartsFromTheGameStateLevelOrFromOne) {
    struct Case { int levelNo; int selected; };
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{4, 4}}) {
        // Set before the launch: the value is static and survives the new engine. 0 is no level,
        // so the selection then falls back to 1.
        GameConstants::levelNo = c.levelNo;
        startAtMenuWith(5, 0);
        openLevelSelection();
        EXPECT_EQ(selection().currentLevelNumber, c.selected) << c.levelNo;
    }
}

// The music switch says whether the menu music is on, and its lamp shows it: when the dialog
// opens (the music muted before, by whatever means) and after every tap.
TEST_F(FrontendMenuTest, TheMusicSwitchShowsTheMusicsStateAtOpenAndAfterEveryTap) {
    const std::string button = "Canvas/SettingDialog/Box/MusicButton";
    startAtMenu();
    sky::AudioSource& music = *at("SoundManager").get<sky::AudioSource>();
    // Muted on the source itself, not through the switch, so the dialog can only know it by
    // reading the music's state when it opens.
    music.setMute(true);
    click("Canvas/MainMenu/SettingsButton");
    EXPECT_EQ(textOf(button + "/Label"), "Music: Off");
    const sky::Color off = colorOf(button + "/Lamp");
    click(button);
    ASSERT_FALSE(music.mute);
    EXPECT_EQ(textOf(button + "/Label"), "Music: On");
    const sky::Color on = colorOf(button + "/Lamp");
    // A clear rise in green is asked for, so that a barely visible change of colour does not pass.
    EXPECT_GT(on.g, off.g + 0.3f) << "the lamp does not light for on";
    click(button);
    ASSERT_TRUE(music.mute);
    EXPECT_EQ(textOf(button + "/Label"), "Music: Off");
    EXPECT_EQ(colorOf(button + "/Lamp"), off);
    click("Canvas/SettingDialog/Box/CloseButton");

    // The menu loaded again has its music audible, and the switch says so.
    ASSERT_TRUE(sky::Scenes::get().loadNow("MainMenu"));
    frames(1);
    click("Canvas/MainMenu/SettingsButton");
    // Looked up again because the reference above belongs to the scene that was replaced. The
    // music was muted when the menu was loaded again, so the mute does not carry over.
    EXPECT_FALSE(at("SoundManager").get<sky::AudioSource>()->mute);
    EXPECT_EQ(textOf(button + "/Label"), "Music: On");
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(FrontendMenuTest, SettingsSetTheMasterVolumeMuteTheMusicAndOpenThePrivacyPage) {
    startAtMenu();
    click("Canvas/MainMenu/SettingsButton");
    EXPECT_TRUE(at("Canvas/SettingDialog").shownSelf());
    EXPECT_FALSE(at("Canvas/MM_Background").shownSelf());

    // A tap in the bar's middle puts the handle there: half the volume.
    click("Canvas/SettingDialog/Box/VolumeBar");
    EXPECT_NEAR(sky::AudioListener::volume(), 0.5f, 1e-5);
    EXPECT_NEAR(settings().audioValue, 0.5f, 1e-5);
    for (float value : {0.0f, 1.0f}) {
        // The ends of the range must reach the listener and the script exactly, hence no tolerance
        // here.
        at("Canvas/SettingDialog/Box/VolumeBar").get<sky::Scrollbar>()->setValue(value);
        EXPECT_EQ(sky::AudioListener::volume(), value);
        EXPECT_EQ(settings().audioValue, value);
    }

    sky::AudioSource& music = *at("SoundManager").get<sky::AudioSource>();
    // Checked first, so that the later check shows muting leaves the music running and does not
    // stop it.
    ASSERT_TRUE(music.isPlaying());
    click("Canvas/SettingDialog/Box/MusicButton");
    EXPECT_TRUE(music.mute);
    EXPECT_TRUE(music.isPlaying());
    click("Canvas/SettingDialog/Box/MusicButton");
    EXPECT_FALSE(music.mute);

    click("Canvas/SettingDialog/Box/PrivacyButton");
    EXPECT_EQ(sky::Platform::openedUrls(), std::vector<std::string>{"https://www.example.com/categories.php"});

    click("Canvas/SettingDialog/Box/CloseButton");
    EXPECT_FALSE(at("Canvas/SettingDialog").shownSelf());
    EXPECT_TRUE(at("Canvas/MM_Background").shownSelf());
    EXPECT_EQ(log.errors(), 0);
}

// The notice that progress is not being saved stays in sight in the menu: clear of the ad banner
// and of the menu's buttons.
TEST_F(FrontendMenuTest, TheNotSavedNoticeShowsClearOfTheBannerAndTheButtons) {
    // A folder cannot be created beneath a plain file, so the data path set next is unusable and
    // nothing can be saved.
    std::ofstream(root / "blocker") << "a file where the save folder should be";
    data = root / "blocker" / "data";
    startAtMenu();
    // Two seconds for the banner to appear.
    frames(120);
    auto* ads = sky::AdMediationManager::current();
    ASSERT_NE(ads, nullptr);
    const auto banners = ads->state().banners;
    // An empty list has no front(), so this must stop the test before the lines below. The
    // visibility check then keeps the overlap test from passing merely because no banner is shown.
    ASSERT_FALSE(banners.empty());
    ASSERT_TRUE(banners.front().visible());
    sky::SceneObject& notice = at("Canvas/SaveNotice");
    EXPECT_EQ(notice.get<sky::Text>()->text, "Progress is not being saved");
    ASSERT_TRUE(notice.shownInTree());
    const sky::Rect shown = notice.get<sky::UiRect>()->canvasRect();
    // Both rectangles are in canvas units and can be compared directly.
    EXPECT_FALSE(shown.overlaps(banners.front().canvasRect())) << "the banner covers the notice";
    // A path that finds nothing is reported as a failure, so a renamed button cannot drop out of
    // the check unnoticed.
    for (const char* path : {"Canvas/MainMenu/Title", "Canvas/MainMenu/CashPanel", "Canvas/MainMenu/PlayButton",
                             "Canvas/MainMenu/MoreAppsButton", "Canvas/MainMenu/RateUsButton", "Canvas/MainMenu/ExitButton"})
        if (sky::SceneObject* o = engine->scene().find(path))
            EXPECT_FALSE(shown.overlaps(o->get<sky::UiRect>()->canvasRect())) << "the notice covers " << path;
        else
            ADD_FAILURE() << "no " << path;
}
