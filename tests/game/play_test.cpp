/*
 * Checks a level while it is played: its set-up from the level tables, the opening objective, cars
 * arriving at finish points, the pause menu and the wanted stars. The tests call GamePlayScript's
 * methods in place of the buttons and events of a GameplayWorld, tick frames, and then read
 * panels, static flags, saved values and ad requests. A finish point reports a counted car to the
 * play script, and the hit that reaches the level's target opens the result screen 2 s of game
 * time later. The last fixture writes a small scene file and loads it twice, to see the
 * GameManager registry claimed anew.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime.h"
#include "engine/scene/scenes.h"
#include "engine/ui/button.h"
#include "game/game_runtime.h"
#include "game/play/finish_point.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"
#include "game/state/level_constants.h"
#include "game/state/save_keys.h"
#include "tests/game/gameplay_world.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_folder.h"

using namespace skyrook;
using skyrook::testing::GameplayWorld;

namespace {

// The fixture's log captures for the whole test. Tests that count log lines over several worlds
// open a log of their own in each round, so that their counts start at zero.
struct PlayTest : skyrook::testing::GameplayTest {
    sky::CapturingLog log;

    /// Lines that are exactly the finish point's "hit".
    static int hits(const sky::CapturingLog& lines) {
        int n = 0;
        // Compares the whole line, so a message that merely contains the word is not counted.
        for (const auto& line : lines.lines()) n += line.text == "hit" ? 1 : 0;
        return n;
    }
    // Goes through world() at each call, so it stays right after fresh() has replaced the world,
    // which a stored reference would not.
    GamePlayScript& play() { return *world().play; }
    GameManager& registry() { return *world().registry; }
    bool shown(const sky::Ref<sky::SceneObject>& o) { return o->shownSelf(); }
    static int shownLevels(const GameplayWorld& w) {
        int n = 0;
        for (auto* l : w.levels) n += l->shownSelf() ? 1 : 0;
        return n;
    }
    sky::AdRequest request(sky::AdRequestKind kind, const std::string& unit, const std::string& parameters = "") {
        return {kind, unit, parameters};
    }
    /// Binds every finish point's count to one chime; the number of chimes heard so far.
    std::function<int()> chimes() {
        // Bindings look the operation up by name, so the engine's components have to be registered
        // before one is made.
        sky::registerEngineComponents(sky::ComponentRegistry::global());
        sky::AudioSource& chime = world().scene().create("Chime").add<sky::AudioSource>();
        chime.clip = sky::AudioClip::tone("carCounted", 660, 0.3f);
        // All finish points share one source, so the count covers the whole level whichever point
        // a car reaches.
        for (sky::SceneObject* f : world().finishes)
            f->get<FinishPoint>()->onCarCounted.calls.push_back(sky::Binding::to(chime, "PlayOneShot"));
        // Captures nothing and recounts the audio system's requests at each call, so it may
        // outlive this function's locals.
        return [] {
            int n = 0;
            for (const auto& r : sky::AudioSystem::get().requests()) n += r.clip == "carCounted";
            return n;
        };
    }
};

using Kind = sky::AdRequestKind;

// ---- creation and set-up ----

TEST_F(PlayTest, CreationHidesTheBannerAsksForAdsAndHoldsTheClock) {
    // Set beforehand so that the last check proves creation clears the flag; left false it would
    // pass either way.
    GameConstants::isGameStarted = true;
    world().build();
    const auto requests = world().adRequests();
    ASSERT_EQ(requests.size(), 3u);
    // Hiding the banner is itself a ShowBanner request, told apart by its parameter.
    EXPECT_EQ(requests[0], request(Kind::ShowBanner, AdManager::bannerAd_Id, "show=false"));
    // The two load requests are compared by kind and unit alone, since whole equality would
    // include their parameters as well.
    EXPECT_EQ(requests[1].kind, Kind::RequestRewardedVideo);
    EXPECT_EQ(requests[1].adUnit, AdManager::RewardedVideo_ID);
    EXPECT_EQ(requests[2].kind, Kind::RequestInterstitial);
    EXPECT_EQ(requests[2].adUnit, AdManager::interstitial_GO);
    EXPECT_FALSE(GameConstants::isGameStarted);
}

TEST_F(PlayTest, FirstFrameSetsTheLevelUpFromTheTable) {
    // 1 and 10 are the ends of the table, 3 lies between.
    for (int level : {1, 3, 10}) {
        GameplayWorld& w = fresh();
        // Saved before startLevel, whose first frame reads it into the cash text and the pocket
        // total.
        sky::Prefs::setInt(SaveKeys::cash, 60);
        w.startLevel(level);
        // Levels count from 1, the lists from 0: level 3 uses entry 2.
        const size_t i = static_cast<size_t>(level - 1);
        EXPECT_TRUE(w.levels[i]->shownSelf()) << level;
        EXPECT_EQ(shownLevels(w), 1) << level;
        EXPECT_EQ(w.play->currentLevel_No, level);
        EXPECT_EQ(w.play->objective_Text->text, LevelConstants::levelObjective[i]);
        EXPECT_EQ(w.arrow->targetDestination.tryGet(), w.enemies[i]);
        EXPECT_EQ(w.registry->cash_Text->text, "$60");
        EXPECT_EQ(w.play->totalCashInPocket, 60);
        EXPECT_EQ(w.play->day_Text->text, "Day " + std::to_string(level));
        const sky::SceneObject& hero = w.hero->object();
        EXPECT_NEAR(glm::distance(hero.position(), w.spawns[i]->position()), 0, 1e-4) << level;
        EXPECT_LT(sky::angleBetween(hero.rotation(), w.spawns[i]->rotation()), 0.01f) << level;
    }
}

TEST_F(PlayTest, NoSavedCashReadsAsZero) {
    world().startLevel(2);
    EXPECT_EQ(registry().cash_Text->text, "$0");
    EXPECT_EQ(play().totalCashInPocket, 0);
}

TEST_F(PlayTest, SetUpAgainIsIdempotentAndPutsTheHeroBack) {
    world().startLevel(3);
    world().levels[4]->show();  // another level's content is not touched
    sky::SceneObject& hero = world().hero->object();
    hero.setPosition({-50, 7, 3});
    hero.setEulerAngles({0, 270, 0});
    play().InitialValues();
    EXPECT_NEAR(glm::distance(hero.position(), world().spawns[2]->position()), 0, 1e-4);
    EXPECT_LT(sky::angleBetween(hero.rotation(), world().spawns[2]->rotation()), 0.01f);
    EXPECT_TRUE(world().levels[2]->shownSelf());
    EXPECT_TRUE(world().levels[4]->shownSelf());
    // Level 3 from the set-up and level 5, shown by hand above.
    EXPECT_EQ(shownLevels(world()), 2);
    EXPECT_EQ(play().day_Text->text, "Day 3");
    EXPECT_EQ(play().objective_Text->text, LevelConstants::levelObjective[2]);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(PlayTest, LevelOutsideTheTableLogsAndChangesNothing) {
    // The two numbers just outside the table, which covers levels 1 to 10.
    for (int level : {0, 11}) {
        GameplayWorld& w = fresh();
        sky::CapturingLog lines;
        w.startLevel(level);
        EXPECT_TRUE(lines.contains("level " + std::to_string(level) + " has no level set-up")) << level;
        EXPECT_EQ(shownLevels(w), 0);
        EXPECT_EQ(w.play->day_Text->text, "");
        EXPECT_EQ(w.registry->cash_Text->text, "");
        EXPECT_EQ(w.hero->object().position(), sky::Vec3(0, 0, 0));
        // Without a table entry there is no target to reach, so a hit is dropped instead of
        // counted and nothing can complete.
        w.play->Hit_Increament();
        EXPECT_EQ(w.play->hitCount, 0);
        EXPECT_FALSE(GameConstants::levelComplete);
    }
}

TEST_F(PlayTest, ShortLevelListFailsThatStepWithOneErrorLine) {
    world().build();
    // The list is cut between build and the first frame, because that frame runs the set-up. Four
    // entries end at index 3, while level 5 needs index 4.
    play().LevelSpawnPoint.resize(4);
    GameConstants::levelNo = 5;
    world().frames(1);
    EXPECT_TRUE(log.contains("LevelSpawnPoint has 4 entries, none for level 5"));
    EXPECT_EQ(log.errors(), 1);
    EXPECT_TRUE(world().levels[4]->shownSelf());  // the set-up before the spawn went ahead
}

// ---- wake-up and objective ----

TEST_F(PlayTest, WakeUpShowsPauseButtonAndObjectiveFourSecondsLater) {
    world().startLevel(1);
    play().PlayerAwake();
    EXPECT_FALSE(shown(registry().player_UI));
    EXPECT_TRUE(world().wakeUp->isPlaying());
    EXPECT_EQ(world().wakeUp->currentClip(), "WakeUp");
    // 3.9 s and then 0.15 s bracket the four-second wait: still hidden at 3.9, shown by 4.05.
    world().seconds(3.9f);
    EXPECT_FALSE(shown(registry().pause_Button));
    EXPECT_FALSE(shown(play().objective_Dialog));
    world().seconds(0.15f);
    EXPECT_TRUE(shown(registry().pause_Button));
    EXPECT_TRUE(shown(play().objective_Dialog));
    EXPECT_FALSE(GameConstants::isGameStarted);  // the clock waits for the OK button

    play().OkButton_OnClick();
    EXPECT_FALSE(shown(play().objective_Dialog));
    EXPECT_TRUE(GameConstants::isGameStarted);
    EXPECT_TRUE(shown(registry().player_UI));
}

TEST_F(PlayTest, ObjectiveReopenedDuringPlayShowsTheCurrentObjective) {
    world().startLevel(4);
    play().OkButton_OnClick();
    // Overwritten so that the check below proves the text is taken from the table again.
    play().objective_Text->text = "something else";
    sky::Time::setScale(0.01f);
    play().Objective_Button_OnClick();
    EXPECT_TRUE(play().ok);
    EXPECT_EQ(sky::Time::scale(), 1.0f);
    EXPECT_FALSE(shown(registry().player_UI));
    EXPECT_TRUE(shown(play().objective_Dialog));
    EXPECT_EQ(play().objective_Text->text, LevelConstants::levelObjective[3]);
    EXPECT_TRUE(GameConstants::isGameStarted);  // the countdown keeps running
}

// ---- finish points and completion ----

TEST_F(PlayTest, TheHitThatReachesTheTargetCompletesTheLevel) {
    struct Case {
        int level;
        int cars;
    };
    // Target per level: one car for levels 1 and 6, three for level 3, which also checks the hits
    // that must not complete yet.
    for (Case c : {Case{1, 1}, Case{3, 3}, Case{6, 1}}) {
        GameplayWorld& w = fresh();
        sky::CapturingLog lines;
        w.startLevel(c.level);
        w.play->OkButton_OnClick();
        for (int n = 1; n <= c.cars; ++n) {
            EXPECT_FALSE(GameConstants::levelComplete) << c.level << " before car " << n;
            sky::SceneObject& car = w.car("Car" + std::to_string(n), "car", {0, -100, 0});
            // Alternates between finish points 1 and 0, so the three cars of level 3 arrive at
            // different points and still add up to one count.
            w.driveInto(car, n % 2);
            EXPECT_EQ(w.play->hitCount, n);
            EXPECT_EQ(car.tag(), "Untagged");
        }
        EXPECT_EQ(hits(lines), c.cars);
        EXPECT_TRUE(GameConstants::levelComplete) << c.level;
        EXPECT_FALSE(GameConstants::isGameStarted);

        // The result screen opens 2 s of game time after the completing hit.
        w.seconds(1.9f);
        EXPECT_FALSE(w.registry->gameOver_UI->shownSelf());
        // The level number moves on with the result screen, not with the completing hit.
        EXPECT_EQ(GameConstants::levelNo, c.level);
        w.seconds(0.15f);
        EXPECT_TRUE(w.registry->gameOver_UI->shownSelf()) << c.level;
        EXPECT_EQ(GameConstants::levelNo, c.level + 1);
        EXPECT_EQ(sky::Time::scale(), 0.01f);
        EXPECT_EQ(lines.errors(), 0) << c.level;
    }
}

TEST_F(PlayTest, ACountedObjectNeverCountsAgain) {
    // Level 3 needs three cars, so the level stays open throughout and the repeats are refused
    // because of the car, not because the level is over.
    world().startLevel(3);
    const auto heard = chimes();
    sky::SceneObject& car = world().car("Car", "car", {0, -100, 0});
    world().driveInto(car, 0);
    // Leaving first makes the next entry a new arrival; the tag, cleared by the first count, is
    // what keeps it from counting.
    world().driveOut(car);
    world().driveInto(car, 0);  // the same finish point again
    world().driveOut(car);
    world().driveInto(car, 1);  // and another one
    EXPECT_EQ(play().hitCount, 1);
    EXPECT_EQ(hits(log), 1);
    EXPECT_EQ(heard(), 1);  // the count's chime, once
}

TEST_F(PlayTest, OnlyTheCarTagCounts) {
    world().startLevel(1);
    // "Car" differs from the counted tag in case alone, so the match is exact. Level 1 needs one
    // hit, so a single wrong match would complete it.
    for (const char* tag : {"Player", "Untagged", "Car", "civiliancar", "Enemy"}) {
        sky::SceneObject& body = world().car(std::string("Body-") + tag, tag, {0, -100, 0});
        world().driveInto(body, 0);
        EXPECT_EQ(body.tag(), tag);
    }
    EXPECT_EQ(play().hitCount, 0);
    EXPECT_EQ(hits(log), 0);
    EXPECT_FALSE(GameConstants::levelComplete);
}

TEST_F(PlayTest, ArrivalsAfterTheCompletingHitAreIgnoredButUntagged) {
    world().startLevel(1);
    const auto heard = chimes();
    world().driveInto(world().car("First", "car", {0, -100, 0}), 0);
    sky::SceneObject& during = world().car("DuringTheWait", "car", {0, -100, 0});
    world().driveInto(during, 1);
    world().seconds(2.1f);
    ASSERT_TRUE(registry().gameOver_UI->shownSelf());
    // The result screen left time at 0.01, at which the next car would hardly move.
    sky::Time::setScale(1);
    world().ads->closeInterstitial();  // the result's interstitial holds the level until it goes
    world().frames(1);
    sky::SceneObject& after = world().car("AfterTheResult", "car", {0, -100, 0});
    world().driveInto(after, 0);
    // Longer than the 2 s wait, so a second completion would have run by now and shown in the
    // level number and the cash.
    world().seconds(3);

    EXPECT_EQ(play().hitCount, 1);
    EXPECT_EQ(hits(log), 1);
    EXPECT_EQ(during.tag(), "Untagged");
    EXPECT_EQ(after.tag(), "Untagged");
    EXPECT_EQ(heard(), 1);                 // only the counted car chimes
    EXPECT_EQ(GameConstants::levelNo, 2);  // completed once: advanced once
    EXPECT_EQ(sky::Prefs::getInt(SaveKeys::cash), LevelConstants::totalPenniesToCollect[0]);
}

// ---- pause menu ----

TEST_F(PlayTest, PauseNearlyStopsTheLevelAndResumeRestoresIt) {
    world().startLevel(2);
    play().OkButton_OnClick();
    world().ads->clearRequests();

    play().PauseButton_OnClick();
    EXPECT_EQ(world().adRequests(), std::vector<sky::AdRequest>{request(Kind::ShowInterstitial, AdManager::interstitial_GO)});
    EXPECT_FALSE(shown(registry().arrow_UI));
    EXPECT_TRUE(shown(registry().pauseDialog_UI));
    EXPECT_EQ(sky::Time::scale(), 0.001f);
    EXPECT_TRUE(GameConstants::isGamePause);
    EXPECT_FALSE(shown(play().pauseHint));

    world().ads->clearRequests();
    play().ResumeButton_OnClick();
    ASSERT_EQ(world().adRequests().size(), 1u);
    EXPECT_EQ(world().adRequests()[0].kind, Kind::RequestInterstitial);
    EXPECT_EQ(world().adRequests()[0].adUnit, AdManager::interstitial_GO);
    EXPECT_TRUE(shown(registry().arrow_UI));
    EXPECT_FALSE(shown(registry().pauseDialog_UI));
    EXPECT_EQ(sky::Time::scale(), 1.0f);
    EXPECT_FALSE(GameConstants::isGamePause);
}

TEST_F(PlayTest, TutorialHintAtEveryResumeUntilFinished) {
    world().startLevel(1);
    for (int resume = 0; resume < 2; ++resume) {
        // Hidden again each round, so a hint found afterwards must come from this resume.
        play().inventroyHint->hide();
        play().PauseButton_OnClick();
        play().ResumeButton_OnClick();
        EXPECT_TRUE(shown(play().inventroyHint)) << resume;
    }
    registry().player_UI->hide();
    // Finishing stores playerfirsttime as 1, and from then on a resume leaves the hint hidden.
    play().FinishTotorial();
    EXPECT_FALSE(shown(play().inventroyHint));
    EXPECT_TRUE(shown(registry().player_UI));
    EXPECT_EQ(sky::Prefs::getInt(SaveKeys::playerfirsttime), 1);
    play().PauseButton_OnClick();
    play().ResumeButton_OnClick();
    EXPECT_FALSE(shown(play().inventroyHint));
}

TEST_F(PlayTest, RestartKeepsTheLevelAndHandsGamePlayToTheLoadingScreen) {
    world().startLevel(4);
    play().OkButton_OnClick();
    play().PauseButton_OnClick();
    // Raised by hand so that the reset below has something to clear.
    GameConstants::levelComplete = GameConstants::isGameOver = true;
    world().ads->clearRequests();

    play().RestartButton_OnClick();
    EXPECT_EQ(GameConstants::levelNo, 4);
    EXPECT_FALSE(GameConstants::isGameStarted || GameConstants::isGamePause || GameConstants::levelComplete ||
                 GameConstants::isGameOver);
    EXPECT_FALSE(shown(registry().player_UI));
    EXPECT_TRUE(shown(registry().loading_UI));
    EXPECT_EQ(world().loading->SceneName, "GamePlay");
    EXPECT_FALSE(shown(registry().arrow_UI));
    EXPECT_EQ(sky::Time::scale(), 1.0f);
    // Unlike the main menu button, restart neither shows the banner nor asks for an interstitial.
    EXPECT_TRUE(world().adRequests().empty());
}

TEST_F(PlayTest, MainMenuClearsTheLevelAndHandsMainMenuToTheLoadingScreen) {
    world().startLevel(7);
    play().OkButton_OnClick();
    play().PauseButton_OnClick();
    registry().loading_UI->show();  // shown already: flipped off, then shown again
    world().ads->clearRequests();

    play().MainMenuButton_OnClick();
    EXPECT_EQ(GameConstants::levelNo, 0);
    EXPECT_FALSE(GameConstants::isGamePause);
    EXPECT_FALSE(GameConstants::isGameStarted);  // the level is left: its clock stops
    EXPECT_FALSE(shown(registry().player_UI));
    EXPECT_TRUE(shown(registry().loading_UI));
    EXPECT_EQ(world().loading->SceneName, "MainMenu");
    EXPECT_FALSE(shown(registry().arrow_UI));
    EXPECT_EQ(sky::Time::scale(), 1.0f);
    const auto requests = world().adRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], request(Kind::ShowBanner, AdManager::bannerAd_Id, "show=true"));
    EXPECT_EQ(requests[1].kind, Kind::RequestInterstitial);
    EXPECT_EQ(requests[1].adUnit, AdManager::interstitial_MM);
}

// A level left by the pause menu during the 2 s completion wait completes nothing: the next scene
// starts at time scale 1 with the reset game state, and nothing is paid, unlocked or advanced.
TEST_F(PlayTest, LeavingDuringTheCompletionWaitCompletesNothing) {
    struct Case {
        const char* way;
        void (GamePlayScript::*leave)();
        int levelAfter;
    };
    // Restart keeps level 1 and the main menu clears the number to 0; had the pending completion
    // still run, the number would be one higher.
    const Case cases[] = {{"restart", &GamePlayScript::RestartButton_OnClick, 1},
                          {"main menu", &GamePlayScript::MainMenuButton_OnClick, 0}};
    for (const Case& c : cases) {
        GameplayWorld& w = fresh();
        sky::CapturingLog lines;
        w.startLevel(1);
        w.play->OkButton_OnClick();
        w.driveInto(w.car("Completing", "car", {0, -100, 0}), 0);
        ASSERT_TRUE(GameConstants::levelComplete) << c.way;
        w.play->PauseButton_OnClick();
        (w.play->*c.leave)();
        // At scale 1, three seconds outlast the 2 s wait, so a completion that was still pending
        // would have shown itself.
        w.seconds(3);

        EXPECT_FALSE(w.registry->gameOver_UI->shownSelf()) << c.way;
        EXPECT_EQ(sky::Time::scale(), 1.0f) << c.way;
        EXPECT_EQ(GameConstants::levelNo, c.levelAfter) << c.way;
        EXPECT_FALSE(GameConstants::levelComplete || GameConstants::isGameOver || GameConstants::isGameStarted) << c.way;
        // The fallback of 0 makes a missing key count as nothing unlocked.
        EXPECT_EQ(sky::Prefs::getInt(SaveKeys::unlocklevel, 0), 0) << c.way;
        EXPECT_EQ(sky::Prefs::getInt(SaveKeys::cash, 0), 0) << c.way;
        EXPECT_EQ(lines.errors(), 0) << c.way;
        EXPECT_FALSE(lines.contains("cash reward")) << c.way;
    }
}

// Once the level has failed, or while it stands frozen behind the time-up offer, no arrival counts.
TEST_F(PlayTest, NoHitCountsOnceTheLevelIsOverOrFrozenBehindTheOffer) {
    struct Case {
        const char* when;
        bool videoLoaded;
        bool accept;
    };
    // The three rows pass through different branches: without a video FailChecker fails the level
    // at once; with one it opens the offer, which then stays open or is accepted.
    for (Case c : {Case{"after the failure", false, false}, Case{"with the offer open", true, false},
                   Case{"while the accepted video is awaited", true, true}}) {
        GameplayWorld& w = fresh();
        sky::CapturingLog lines;
        w.startLevel(1);
        w.play->OkButton_OnClick();
        GameOverScript::isRewardedLoaded = c.videoLoaded;
        w.gameOver->FailChecker();
        if (c.accept) w.gameOver->RV_Yes();
        sky::SceneObject& late = w.car("Late", "car", {0, -100, 0});
        // Behind the offer the level runs at 0.001: a car gets there too, only 1,000 times slower.
        const float scale = sky::Time::scale();
        // Normal speed just for the drive, then the former scale back, so the later checks see the
        // state the offer left.
        sky::Time::setScale(1);
        w.driveInto(late, 0);
        sky::Time::setScale(scale);
        EXPECT_EQ(w.play->hitCount, 0) << c.when;
        EXPECT_EQ(hits(lines), 0) << c.when;
        // The tag is cleared although the hit is refused, so the same car cannot count later.
        EXPECT_EQ(late.tag(), "Untagged") << c.when;
        // Declining turns the open offer into a failure, which the title check below expects.
        if (c.videoLoaded && !c.accept) w.gameOver->RV_No();
        w.seconds(3);
        EXPECT_FALSE(GameConstants::levelComplete) << c.when;
        EXPECT_EQ(GameConstants::levelNo, 1) << c.when;
        EXPECT_EQ(sky::Prefs::getInt(SaveKeys::cash, 0), 0) << c.when;
        // With the video accepted the level has not failed yet, so there is no title to check.
        if (!c.accept) {
            EXPECT_EQ(w.gameOver->gameOverTitle_text->text, "LEVEL FAILED") << c.when;
        }
    }
}

TEST_F(PlayTest, YesOnTheExitDialogQuits) {
    world().startLevel(1);
    // Shows that no earlier test left the request standing, which would make the next check
    // worthless.
    EXPECT_FALSE(sky::Platform::quitRequested());
    play().Yes_ExitButton_OnClick();
    EXPECT_TRUE(sky::Platform::quitRequested());
}

TEST_F(PlayTest, WantedStarsLightInOrderAndStopAtTheLast) {
    world().startLevel(1);
    auto shownStars = [&] {
        std::string s;
        for (auto* star : world().stars) s += star->shownSelf() ? '*' : '.';
        return s;
    };
    // Five calls for three stars: the last two find none left and change nothing.
    const char* expected[] = {"*..", "**.", "***", "***", "***"};
    for (const char* after : expected) {
        play().ActicePoliceStars();
        EXPECT_EQ(shownStars(), after);
    }
    EXPECT_EQ(play().activeStarts, 3);

    GameplayWorld& again = fresh();
    again.startLevel(1);
    again.play->ActicePoliceStars();
    again.play->ActicePoliceStars();
    // Resetting hides the stars without rewinding the order: after two lit stars the next call
    // lights the third, not the first.
    again.play->ResetPoliceStars();
    for (auto* star : again.stars) EXPECT_FALSE(star->shownSelf());
    again.play->ActicePoliceStars();
    EXPECT_FALSE(again.stars[0]->shownSelf());
    EXPECT_FALSE(again.stars[1]->shownSelf());
    EXPECT_TRUE(again.stars[2]->shownSelf());
}

TEST_F(PlayTest, HeroDeathClearsThePause) {
    world().startLevel(1);
    play().PauseButton_OnClick();
    play().OnPlayer_Death_Change();
    EXPECT_FALSE(GameConstants::isGamePause);
}

// ---- the registry across scene loads, from a scene file ----

class RegistrySceneTest : public GameStateTest {
protected:
    // Declared before dir, since members are initialised in that order and dir takes its path from
    // the folder.
    skyrook::testing::TempFolder folder{"skyrook-registry-scene"};
    const std::filesystem::path dir = folder.path();

    void SetUp() override {
        GameStateTest::SetUp();
        // The game's configuration, which the ads read from the content of the engine's scenes.
        std::filesystem::copy(std::filesystem::path(SKYROOK_CONTENT_DIR) / "config", dir / "config");
        // Maps the scene name used by loadNow to its file. In the scene below, "@" paths name
        // objects and a part after the colon names a component on them.
        write("scenes.json", R"({"scenes": [{"name": "GamePlay", "file": "gameplay.json"}]})");
        // The controller's per-level lists and the HUD, as the real scene names them.
        write("gameplay.json", R"({"objects": [
          {"name": "Registry", "components": [{"type": "GameManager",
             "_gamePlayScript": "@Controller:GamePlayScript", "player_UI": "@HUD/Player",
             "pauseDialog_UI": "@HUD/Pause", "arrow_UI": "@HUD/Arrow", "pause_Button": "@HUD/PauseButton",
             "cash_Text": "@HUD/Player/Cash:Text"}]},
          {"name": "SecondRegistry", "components": [{"type": "GameManager"}]},
          {"name": "HUD", "children": [
             {"name": "Player", "children": [{"name": "Cash", "components": [{"type": "Text"}]}, {"name": "Hint"}]},
             {"name": "Pause", "shown": false},
             {"name": "Arrow"},
             {"name": "PauseButton", "components": [{"type": "Button",
                "onClick": [{"target": "@Controller:GamePlayScript", "op": "PauseButton_OnClick"}]}]}]},
          {"name": "Level1", "shown": false},
          {"name": "Controller", "components": [{"type": "GamePlayScript",
             "LevelsObject": ["@Level1"], "policeStars": [], "pauseHint": "@HUD/Player/Hint",
             "flyspeed": 0.1, "checkGetInVehicleButton": true}]}
        ]})");
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the engine reads it.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};

TEST_F(RegistrySceneTest, EachLoadOfTheSceneClaimsTheRegistryAnew) {
    sky::CapturingLog log;
    sky::Engine engine;
    // Comes before the load, because the scene file names its component types as text.
    registerGameComponents(sky::ComponentRegistry::global());
    auto& scenes = engine.addModule<sky::Scenes>(dir.string());
    ASSERT_TRUE(scenes.loadNow("GamePlay"));
    GameManager* first = GameManager::_Instence.tryGet();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object().name(), "Registry");  // the second registry is ignored
    EXPECT_TRUE(first->_gamePlayScript->checkGetInVehicleButton);

    ASSERT_TRUE(scenes.loadNow("GamePlay"));  // restart: the old registry went with its scene
    GameManager* second = GameManager::_Instence.tryGet();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->object().name(), "Registry");
    // Compares scenes rather than pointers with the first registry: that object is gone, and its
    // address could be reused.
    EXPECT_EQ(&second->object().scene(), &engine.scene());

    // The pause button's click list reaches the controller by its operation name.
    sky::SceneObject& pause = *engine.scene().find("HUD/PauseButton");
    // Runs the list a click would run, so a wrong operation name or path in the file would leave
    // the flag false.
    pause.get<sky::Button>()->onClick.invoke();
    EXPECT_TRUE(GameConstants::isGamePause);
    EXPECT_TRUE(engine.scene().find("HUD/Pause")->shownSelf());
    EXPECT_EQ(log.errors(), 0);
}

}  // namespace
