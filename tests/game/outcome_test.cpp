/*
 * Checks how a level ends: the countdown's reading and expiry, the result screens that follow, and
 * what they leave in panels, saved values, static state, ad requests and sound requests. A test
 * acts on an OutcomeWorld by calling component methods directly or by ticking frames of 1/60 s.
 * Expiry reaches the result screens through FailChecker, which either fails the level or offers a
 * video. The game's flags are statics that outlive a world, so tests with several independent
 * cases rebuild both through fresh(). The countdown stands still until startPlaying() has marked
 * the level started.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "game/game_runtime.h"
#include "game/state/game_manager.h"
#include "game/state/save_keys.h"
#include "kits/character/health.h"
#include "kits/character/hero_controller.h"
#include "tests/game/outcome_world.h"
#include "tests/support/game_fixture.h"

using namespace skyrook;
using skyrook::testing::OutcomeWorld;
using sky::AdRequestKind;
using sky::Prefs;

namespace {

const sky::Color kOrange{255 / 255.0f, 111 / 255.0f, 0, 1};

// The world sits in an optional so that a test can destroy it, change the statics and build
// another in its place.
class LevelOutcomeTest : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        registerGameComponents(sky::ComponentRegistry::global());  // bindings name its operations
        // The constructor already ticks one frame, so statics which that frame should see have to
        // be set before the world is built.
        world.emplace();
    }
    void TearDown() override {
        world.reset();
        GameStateTest::TearDown();
    }
    OutcomeWorld& w() { return *world; }
    /// A new world with the statics of a new process (one case of a table).
    void fresh() {
        // Without this reset, emplace would destroy the old world only after the statics were
        // restored, and anything its destruction writes would leak into the new case. References
        // taken from the old world are dangling from here on.
        world.reset();
        skyrook::testing::restoreStatics();
        world.emplace();
    }
    Countdown& timer() { return *w().timer; }
    GameOverScript& results() { return *w().results; }
    const std::string& clock() { return timer().text->text; }
    bool shown(const std::string& path) { return w().ui(path).shownSelf(); }
    /// Runs the countdown from `from` seconds in a world whose time stands still.
    void frozenAt(float from) {
        // The scale stays at 0 after the call; a test that wants time to move again has to set it
        // back. The level is marked as started before startTimer because a clock in an unstarted
        // level is not computed.
        sky::Time::setScale(0);
        w().frames(1);  // a frame of no game time: the step at once subtracts nothing
        w().startPlaying();
        timer().startTimer(from);
    }

    std::optional<OutcomeWorld> world;
};

// ---- countdown -------------------------------------------------------------------------------

TEST_F(LevelOutcomeTest, ClockReadsWholeMinutesAndSecondsRoundedHalfAway) {
    // Seconds are rounded but stop at 59 within their minute: 59.9 rounds to 60 and still reads
    // 0:59, and 119.7 reads 1:59 rather than 2:00. The half in 30.5 goes up to 31, where rounding
    // to even would give 30. One world serves all rows, since startTimer begins afresh.
    struct Case { float left; const char* reads; };
    for (Case c : {Case{300, "5:00"}, Case{65.4f, "1:05"}, Case{60.2f, "1:00"}, Case{59.9f, "0:59"},
                   Case{119.7f, "1:59"}, Case{9.6f, "0:10"}, Case{30.5f, "0:31"}, Case{0.4f, "0:00"}}) {
        frozenAt(c.left);
        EXPECT_EQ(clock(), c.reads) << c.left;
    }
}

TEST_F(LevelOutcomeTest, LevelWithoutANumberGetsAThousandSeconds) {
    // The countdown picks its limit in the first frame, which the constructor ticks, so the level
    // number has to change while no world exists.
    world.reset();
    GameConstants::levelNo = 0;
    GameConstants::isGameStarted = true;
    world.emplace();  // its first frame starts the countdown
    EXPECT_EQ(clock(), "16:40");
    EXPECT_FALSE(timer().stop);
}

TEST_F(LevelOutcomeTest, LevelNumberPastTheTableGetsTheSameLimitWithAnErrorLine) {
    world.reset();
    // Opened before the world is built, because the line is logged during the constructor's frame.
    sky::CapturingLog log;
    GameConstants::levelNo = 11;
    GameConstants::isGameStarted = true;
    world.emplace();
    EXPECT_EQ(clock(), "16:40");
    EXPECT_TRUE(log.contains("level 11 has no time limit"));
}

TEST_F(LevelOutcomeTest, TimeRunsOnlyWhileTheLevelIsPlayed) {
    // Level 1 gives 90 s; before the start the clock was never computed.
    EXPECT_FLOAT_EQ(timer().timeLeft, 90);
    EXPECT_EQ(clock(), "0:00");
    w().seconds(1);
    EXPECT_FLOAT_EQ(timer().timeLeft, 90);

    w().startPlaying();
    w().seconds(1);
    EXPECT_NEAR(timer().timeLeft, 89, 0.02);
    EXPECT_EQ(clock(), "1:29");

    struct Halt { const char* what; bool* flag; };
    for (Halt h : {Halt{"paused", &GameConstants::isGamePause}, Halt{"over", &GameConstants::isGameOver}}) {
        const float before = timer().timeLeft;
        const std::string reading = clock();
        *h.flag = true;
        w().seconds(2);
        EXPECT_FLOAT_EQ(timer().timeLeft, before) << h.what;
        EXPECT_EQ(clock(), reading) << h.what;
        *h.flag = false;
    }
}

TEST_F(LevelOutcomeTest, WarningTurnsOrangeAtTheFirstStepBelowElevenSeconds) {
    w().startPlaying();
    timer().startTimer(11.2f);
    while (timer().timeLeft >= 11) {
        EXPECT_EQ(timer().text->color, sky::Color::white()) << timer().timeLeft;
        EXPECT_FALSE(timer().timerWarning);
        w().frames(1);
    }
    EXPECT_EQ(timer().text->color, kOrange);
    EXPECT_TRUE(timer().timerWarning);
    w().seconds(0.25f);  // the display has been rewritten since: still 0:11, already orange
    EXPECT_GT(timer().timeLeft, 10.5f);
    EXPECT_EQ(clock(), "0:11");
    EXPECT_EQ(timer().text->color, kOrange);
}

// The clock's last ten seconds tick through the scene's binding to the sound manager: one tick as
// each whole second from 10 down to 1 is passed, none while the clock is halted, none at time-up.
TEST_F(LevelOutcomeTest, TheLastTenSecondsTickOncePerWholeSecond) {
    w().sound->timerWarning_Clip = sky::AudioClip::tone("timerWarning", 1000, 0.1f);
    timer().onLastSeconds.calls.push_back(sky::Binding::to(*w().sound, "PlayAudioClip", std::string("timerWarning")));
    w().frames(1);  // the sound manager finds its source
    auto ticks = [&] { return w().audioRequests(sky::AudioRequest::Kind::OneShot, "timerWarning"); };
    w().startPlaying();
    timer().startTimer(12.5f);
    std::vector<float> tickedAt;
    int heard = 0;
    while (timer().timeLeft > 5) {
        w().frames(1);
        if (ticks() > heard) tickedAt.push_back(timer().timeLeft), heard = ticks();
    }
    GameConstants::isGamePause = true;  // halted: the clock neither moves nor ticks
    w().seconds(3);
    EXPECT_EQ(ticks(), heard);
    GameConstants::isGamePause = false;
    while (!timer().stop) {
        w().frames(1);
        if (ticks() > heard) tickedAt.push_back(timer().timeLeft), heard = ticks();
    }
    // Fatal on a mismatch, because the loop below indexes ten entries: the tick for 10 is at index
    // 0, the one for 1 at index 9.
    ASSERT_EQ(tickedAt.size(), 10u);
    for (int k = 10; k >= 1; --k) {
        const float at = tickedAt[static_cast<size_t>(10 - k)];
        EXPECT_LE(at, static_cast<float>(k)) << k;
        EXPECT_GT(at, static_cast<float>(k) - 1.0f / 30) << k;  // the first frame past the second
    }
    timer().startTimer(60);  // more time: quiet again until the last ten seconds come round
    w().seconds(5);
    // The list holds at most one entry per frame, so the total is what would reveal two ticks
    // within one frame.
    EXPECT_EQ(ticks(), 10);
}

TEST_F(LevelOutcomeTest, ExactlyElevenSecondsLeavesTheColourAsItWas) {
    frozenAt(11.0f);
    EXPECT_EQ(timer().text->color, sky::Color::white());
    EXPECT_FALSE(timer().timerWarning);

    // Coming from orange, a restart at exactly 11 keeps orange: below 11 turns the warning on,
    // above 11 turns it off, and 11 itself does neither.
    frozenAt(5);
    ASSERT_TRUE(timer().timerWarning);
    frozenAt(11.0f);
    EXPECT_EQ(timer().text->color, kOrange);
    EXPECT_TRUE(timer().timerWarning);
}

TEST_F(LevelOutcomeTest, TimeUpCallsFailCheckerOnceAndStaysExpired) {
    w().startPlaying();
    timer().startTimer(0.5f);
    w().seconds(1);
    EXPECT_TRUE(timer().stop);
    EXPECT_EQ(timer().minutes, 0);
    EXPECT_EQ(timer().seconds, 0);
    EXPECT_EQ(clock(), "0:00");
    EXPECT_EQ(timer().text->color, kOrange);
    EXPECT_TRUE(GameConstants::levelFailed);  // no video loaded: FailChecker failed the level
    EXPECT_EQ(w().audioRequests(sky::AudioRequest::Kind::Play, "levelFailed"), 1);

    GameConstants::isGameOver = false;  // even with the level running again, an expired clock waits
    w().seconds(2);
    EXPECT_EQ(w().audioRequests(sky::AudioRequest::Kind::Play, "levelFailed"), 1);
}

TEST_F(LevelOutcomeTest, RestartAfterExpiryReadsFiftyNineWhiteAtOnce) {
    w().startPlaying();
    timer().startTimer(0.5f);
    GameOverScript::isRewardedLoaded = true;  // the offer freezes the level instead of failing it
    w().seconds(1);
    ASSERT_TRUE(timer().stop);
    ASSERT_TRUE(timer().timerWarning);

    // startTimer takes a step at once, which leaves slightly less than 60 s: no whole minute, and
    // the rounded 60 held at 59. At scale 0.001 that step is tiny but enough.
    timer().startTimer(60);
    EXPECT_FALSE(timer().stop);
    EXPECT_EQ(clock(), "0:59");
    EXPECT_EQ(timer().text->color, sky::Color::white());
    EXPECT_FALSE(timer().timerWarning);
}

// ---- result screens ----------------------------------------------------------------------

TEST_F(LevelOutcomeTest, CompletingPaysTheRewardAndAdvances) {
    sky::CapturingLog log;
    Prefs::setInt(SaveKeys::cash, 120);
    results().LevelComplete();
    EXPECT_EQ(log.errors(), 0);

    // Level 1 pays 50 on top of the saved 120.
    EXPECT_EQ(Prefs::getInt(SaveKeys::cash), 170);
    EXPECT_EQ(w().totalCash->text, "170");
    EXPECT_EQ(w().title->text, "LeveL COMPLETE");
    EXPECT_FLOAT_EQ(sky::Time::scale(), 0.01f);
    EXPECT_TRUE(GameConstants::levelComplete && GameConstants::isGameOver);
    EXPECT_EQ(GameConstants::levelNo, 2);
    EXPECT_EQ(Prefs::getInt(SaveKeys::unlocklevel), 2);
    EXPECT_TRUE(shown("HUD/GameOver") && shown("HUD/GameOver/Next"));
    // GameOver hangs under the same HUD object, so the play panels have to go one by one rather
    // than with their parent.
    for (const char* hidden : {"HUD/PlayerUI", "HUD/Arrow", "HUD/HeroAction", "HUD/Pause", "HUD/Collected"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_TRUE(w().requested(AdRequestKind::ShowInterstitial, AdManager::interstitial_GO));
    EXPECT_EQ(w().audioRequests(sky::AudioRequest::Kind::Play, "levelComplete"), 1);
}

// The cash sound goes off after the jingle has stopped the main source (it would cut a coin
// started earlier), and only when there was cash to pay.
TEST_F(LevelOutcomeTest, PaidCashCallsItsBindingAfterTheJingle) {
    w().sound->coinCollect = sky::AudioClip::tone("coincollect", 1319, 0.2f);
    results().onCashPaid.calls.push_back(sky::Binding::to(*w().sound, "PlayAudioClip", std::string("coincollect")));
    w().frames(1);
    results().LevelComplete();
    const auto& requests = sky::AudioSystem::get().requests();
    // Requests are kept in the order they were made, so a later iterator means a later sound. A
    // missing jingle gives end(), which fails the comparison below too.
    const auto coin = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.clip == "coincollect"; });
    const auto jingle = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.clip == "levelComplete"; });
    ASSERT_NE(coin, requests.end());
    EXPECT_GT(coin, jingle);
    EXPECT_EQ(w().sound->audioSource_Component->oneShotsPlaying(), 1);

    fresh();
    GameConstants::levelNo = 11;  // past the table: nothing to pay
    sky::CapturingLog log;
    // fresh() replaced the results and the sound manager, so the binding of the first half is gone
    // and has to be made again.
    results().onCashPaid.calls.push_back(sky::Binding::to(*w().sound, "PlayAudioClip", std::string("coincollect")));
    results().LevelComplete();
    EXPECT_EQ(w().audioRequests(sky::AudioRequest::Kind::OneShot, "coincollect"), 0);
}

TEST_F(LevelOutcomeTest, CashNearTheLimitSaturates) {
    // Leaves room for 10 while level 1 pays 50; a plain int sum would overflow, so the total has
    // to stop at the largest int.
    Prefs::setInt(SaveKeys::cash, 2147483647 - 10);
    results().LevelComplete();
    EXPECT_EQ(Prefs::getInt(SaveKeys::cash), 2147483647);
}

TEST_F(LevelOutcomeTest, FailingShowsTheCashUnchanged) {
    sky::CapturingLog log;
    Prefs::setInt(SaveKeys::cash, 120);
    results().LevelFailed();
    EXPECT_EQ(log.errors(), 0);
    EXPECT_EQ(Prefs::getInt(SaveKeys::cash), 120);
    EXPECT_EQ(w().totalCash->text, "120");
    EXPECT_EQ(w().title->text, "LEVEL FAILED");
    EXPECT_FLOAT_EQ(sky::Time::scale(), 1);
    EXPECT_EQ(GameConstants::levelNo, 1);
    EXPECT_FALSE(Prefs::hasKey(SaveKeys::unlocklevel));
    EXPECT_TRUE(shown("HUD/GameOver"));
    // The world builds Next shown, so failing has to hide it.
    EXPECT_FALSE(shown("HUD/GameOver/Next"));
    EXPECT_TRUE(w().requested(AdRequestKind::ShowInterstitial, AdManager::interstitial_GO));
    EXPECT_EQ(w().audioRequests(sky::AudioRequest::Kind::Play, "levelFailed"), 1);
}

TEST_F(LevelOutcomeTest, UnlocksOnlyBeyondTheHighestLevelSoFar) {
    struct Case { int level; int unlocked; int levelAfter; int unlockedAfter; bool nextShown; };
    // Completing 1 unlocks 2; completing 2 with 5 already unlocked keeps 5; completing 10 moves on
    // to 11, which lies past the table, so Next stays hidden.
    for (Case c : {Case{1, 0, 2, 2, true}, Case{2, 5, 3, 5, true}, Case{10, 10, 11, 11, false}}) {
        fresh();
        GameConstants::levelNo = c.level;
        if (c.unlocked > 0) Prefs::setInt(SaveKeys::unlocklevel, c.unlocked);
        results().LevelComplete();
        EXPECT_EQ(GameConstants::levelNo, c.levelAfter) << c.level;
        EXPECT_EQ(Prefs::getInt(SaveKeys::unlocklevel), c.unlockedAfter) << c.level;
        EXPECT_EQ(shown("HUD/GameOver/Next"), c.nextShown) << c.level;
    }
}

TEST_F(LevelOutcomeTest, RestartReplaysTheSameLevelAfterEitherOutcome) {
    struct Case { bool complete; };
    for (Case c : {Case{true}, Case{false}}) {
        fresh();
        // Completing moves the number on to 11 while failing leaves it at 10, so restart has to
        // step back in one case and not in the other.
        GameConstants::levelNo = 10;
        c.complete ? results().LevelComplete() : results().LevelFailed();
        results().RestartButton_OnClick();
        EXPECT_EQ(GameConstants::levelNo, 10) << c.complete;
        EXPECT_FALSE(GameConstants::levelComplete || GameConstants::levelFailed || GameConstants::isGameOver);
        EXPECT_FLOAT_EQ(sky::Time::scale(), 1);
    }
}

TEST_F(LevelOutcomeTest, RateUsIsAskedOnTheThirdCompletionOfAFreshInstall) {
    sky::CapturingLog log;
    auto complete = [&] {
        w().ui("HUD/RateUs").hide();
        GameConstants::ResetAllStatic2();
        results().LevelComplete();
        return shown("HUD/RateUs");
    };
    EXPECT_FALSE(complete());
    EXPECT_EQ(Prefs::getInt(SaveKeys::rateus), 1);
    EXPECT_FALSE(complete());
    EXPECT_EQ(Prefs::getInt(SaveKeys::rateus), 2);
    // The logged number is the count before it goes up: the first completion logs 0 and stores 1,
    // the second logs 1 and stores 2, and at 2 the dialog comes instead.
    EXPECT_EQ(log.count("rate: 0"), 1);
    EXPECT_EQ(log.count("rate: 1"), 1);
    EXPECT_TRUE(complete());
    EXPECT_EQ(log.count("rate: "), 2);  // showing the dialog writes no line

    results().RateUs_Yes();
    EXPECT_FALSE(shown("HUD/RateUs"));
    EXPECT_EQ(Prefs::getInt(SaveKeys::rateus), 2);
    ASSERT_EQ(sky::Platform::openedUrls().size(), 1u);
    EXPECT_EQ(sky::Platform::openedUrls().back(), "https://store.quillfen.com/store/apps/details?id=com.quillfen.skyrook");
    EXPECT_TRUE(complete());  // after yes: asked at every completion

    results().RateUs_No();
    // No sets the count back to 1, so one completion passes quietly and raises it to 2 before the
    // dialog returns.
    EXPECT_EQ(Prefs::getInt(SaveKeys::rateus), 1);
    EXPECT_FALSE(complete());
    EXPECT_EQ(log.count("rate: 1"), 2);
    EXPECT_TRUE(complete());
}

TEST_F(LevelOutcomeTest, TimeUpWithAVideoLoadedOffersItAndDecliningFails) {
    GameOverScript::isRewardedLoaded = true;
    results().FailChecker();
    EXPECT_FLOAT_EQ(sky::Time::scale(), 0.001f);
    EXPECT_TRUE(shown("HUD/Revive"));
    EXPECT_FALSE(shown("HUD/PlayerUI"));
    EXPECT_FALSE(GameConstants::isGameOver);

    results().RV_No();
    EXPECT_FALSE(shown("HUD/Revive"));
    EXPECT_FLOAT_EQ(sky::Time::scale(), 1);
    EXPECT_TRUE(GameConstants::levelFailed && GameConstants::isGameOver);
    EXPECT_EQ(w().title->text, "LEVEL FAILED");
}

TEST_F(LevelOutcomeTest, MoreTimeRunsTheClockAgainAndASecondTimeUpNeedsANewVideo) {
    struct Case { bool newVideoLoaded; bool offeredAgain; };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        fresh();
        w().startPlaying();
        GameOverScript::isRewardedLoaded = true;
        timer().startTimer(0.5f);
        w().seconds(1);
        ASSERT_TRUE(shown("HUD/Revive"));
        results().RV_Yes();
        EXPECT_TRUE(w().requested(AdRequestKind::ShowRewardedVideo, AdManager::RewardedVideo_ID));
        EXPECT_FALSE(shown("HUD/Revive"));
        EXPECT_FLOAT_EQ(sky::Time::scale(), 0.001f);  // waiting for the video

        // The world is built without the ad listener, so the test grants the reward itself instead
        // of waiting for the video to finish.
        results().GetMoreTime();
        EXPECT_EQ(clock(), "0:59");
        EXPECT_FALSE(GameOverScript::isRewardedLoaded);
        EXPECT_TRUE(shown("HUD/PlayerUI"));
        EXPECT_FLOAT_EQ(sky::Time::scale(), 1);
        w().seconds(1.7f);
        // 60 s less 1.7 s is 58.3, which rounds to 58.
        EXPECT_EQ(clock(), "0:58");

        // GetMoreTime has used up the loaded flag, so the table decides here whether another video
        // is there for the second expiry.
        GameOverScript::isRewardedLoaded = c.newVideoLoaded;
        timer().timeLeft = 0.1f;
        w().seconds(0.5f);
        EXPECT_EQ(shown("HUD/Revive"), c.offeredAgain) << c.newVideoLoaded;
        EXPECT_EQ(GameConstants::levelFailed, !c.offeredAgain) << c.newVideoLoaded;
    }
}

TEST_F(LevelOutcomeTest, ResultButtonsLoadTheirSceneAfterTwoSeconds) {
    struct Case { void (GameOverScript::*button)(); const char* scene; int levelAfter; bool banner; };
    for (Case c : {Case{&GameOverScript::NextButton_OnClick, "GamePlay", 4, false},
                   Case{&GameOverScript::RestartButton_OnClick, "GamePlay", 3, false},
                   Case{&GameOverScript::MainMenuButton_OnClick, "MainMenu", 0, true}}) {
        fresh();
        auto& scenes = w().engine.addModule<sky::Scenes>(skyrook::testing::outcomeScenes());
        // Completing raises 3 to 4. Next keeps 4, restart steps back to 3 and the main menu clears
        // it to 0.
        GameConstants::levelNo = 3;
        results().LevelComplete();
        w().ads->clearRequests();

        (results().*c.button)();
        EXPECT_FLOAT_EQ(sky::Time::scale(), 1) << c.scene;
        EXPECT_EQ(GameConstants::levelNo, c.levelAfter) << c.scene;
        EXPECT_FALSE(GameConstants::isGameOver || GameConstants::levelComplete);
        EXPECT_FALSE(shown("HUD/GameOver"));
        EXPECT_TRUE(shown("HUD/Loading"));  // it was hidden: flipped to shown
        EXPECT_EQ(w().requested(AdRequestKind::ShowBanner, AdManager::bannerAd_Id), c.banner) << c.scene;
        EXPECT_EQ(w().requested(AdRequestKind::RequestInterstitial, AdManager::interstitial_MM), c.banner) << c.scene;

        // 1.9 s and then 0.2 s more bracket the two-second delay: nothing may be pending before
        // it, and the load may start after it.
        w().seconds(1.9f);
        EXPECT_FALSE(scenes.pending()) << c.scene;
        w().seconds(0.2f);
        // The load finishes on a worker in wall-clock time, so the loop alternates frames with
        // short sleeps; the bound of 2000 turns a load that does not finish into a failure instead
        // of a hang.
        for (int i = 0; i < 2000 && scenes.currentName() != c.scene; ++i) {
            w().frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the worker reads the file
        }
        // From here the world's component pointers belong to the scene that was replaced, so just
        // the Scenes module and the static registry handle are read.
        EXPECT_EQ(scenes.currentName(), c.scene);
        EXPECT_FALSE(GameManager::_Instence.valid());  // the old scene is gone with its registry
    }
}

}  // namespace

TEST_F(LevelOutcomeTest, EnergyRewardHealsTheHeroUpToItsMaximumAndResumesPlay) {
    struct Case { int max; int before; int after; };
    // The first hero gains 300 points, from 200 to 500; the second has room for 60 and stops at
    // its maximum of 100.
    for (Case c : {Case{1000, 200, 500}, Case{100, 40, 100}}) {
        fresh();
        sky::SceneObject& hero = w().scene().create("Hero");
        auto& health = hero.add<sky::Health>();
        health.maxHealth = c.max;
        health.currentHealth = c.before;
        w().registry->_vTPController = hero.add<sky::HeroController>();
        // HUD hidden, time nearly stopped and the flag raised: the state that the reward has to
        // undo, set up by hand.
        w().registry->player_UI->hide();
        sky::Time::setScale(0.001f);
        GameConstants::videoIsLoaded = true;
        results().GetEnergy();
        EXPECT_EQ(health.currentHealth, c.after) << c.max;
        EXPECT_TRUE(shown("HUD/PlayerUI"));
        EXPECT_EQ(sky::Time::scale(), 1.0f);
        EXPECT_FALSE(GameConstants::videoIsLoaded);
    }
}
