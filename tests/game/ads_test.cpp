/*
 * Drives the ads from both ends: game actions are checked by the requests they leave with the ad
 * SDK, and SDK events by what they change in the log, the static video flag, the timer and the
 * level's outcome. Tests that need the event listener build their world through the fixture, and
 * some then play a level up to its time-up offer before raising an event or accepting the video.
 * Much of the state is static, in AdManager, GameOverScript and GameConstants, so the order of
 * resetting the world, restoring statics and forgetting the configuration matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "engine//core/log.h"
#include "engine/scene/content_folder.h"
#include "game/ads/ad_test_panel.h"
#include "game/game_runtime.h"
#include "game/state/config_file.h"
#include "game/state/game_manager.h"
#include "tests/game/outcome_world.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_folder.h"

using namespace skyrook;
using skyrook::testing::OutcomeWorld;
using sky::AdRequest;
using sky::AdRequestKind;

namespace {

// The world is not built in a SetUp, because tests differ in the ad behaviour they need and some
// watch the log while it is being built.
class AdBridgeTest : public GameStateTest {
protected:
    // The world is destroyed before the base class tidies up, the same order as in the test that
    // rebuilds its world for each case.
    void TearDown() override {
        world.reset();
        GameStateTest::TearDown();
    }
    // emplace destroys a world already held before building the next, so a reference kept from an
    // earlier call is dead afterwards.
    OutcomeWorld& listening(sky::AdBehaviour behaviour = OutcomeWorld::quickAds()) {
        world.emplace(true, behaviour);
        return *world;
    }
    /// The log line of `text`, if one was written.
    static const sky::LogLine* line(const sky::CapturingLog& log, const std::string& text) {
        for (const auto& l : log.lines())
            if (l.text == text) return &l;
        return nullptr;
    }
    /// Runs the level to its time-up offer with a loaded video.
    void toTheOffer() {
        // Needs a world, so listening() must come first; an empty optional is dereferenced
        // otherwise. A failed ASSERT in here leaves only this helper, and the calling test carries
        // on.
        OutcomeWorld& w = *world;
        w.frames(2);  // the first rewarded video loads
        ASSERT_TRUE(GameOverScript::isRewardedLoaded);
        w.startPlaying();
        // Half a second on the clock and a full second of play: the time is surely up, and the
        // offer is on screen.
        w.timer->startTimer(0.5f);
        w.seconds(1);
        ASSERT_TRUE(w.ui("HUD/Revive").shownSelf());
        // The offer holds the game almost still; tests tell an answered offer from a pending one
        // by whether the scale is back at 1.
        ASSERT_FLOAT_EQ(sky::Time::scale(), 0.001f);
    }

    std::optional<OutcomeWorld> world;
};

TEST_F(AdBridgeTest, InitialisationRequestsBannerMenuInterstitialAndVideoInOrder) {
    sky::CapturingLog log;
    std::optional<size_t> requestsAtLine;
    // Counts the requests already made at the moment the line is logged. The requests are made
    // while listening() is still building the world, so the manager is reached through current()
    // rather than through w. The sink captures locals by reference and has to be removed before
    // they go.
    const int sink = sky::Log::addSink([&](const sky::LogLine& l) {
        if (l.text.rfind("requesting rewarded video with AdUnit: ", 0) == 0)
            requestsAtLine = sky::AdMediationManager::current()->requests().size();
    });
    OutcomeWorld& w = listening();
    sky::Log::removeSink(sink);

    const std::vector<AdRequest> expected = {
        {AdRequestKind::CreateBanner, AdManager::bannerAd_Id, "position=TopCentre; maxSize=320x50"},
        {AdRequestKind::RequestInterstitial, AdManager::interstitial_MM, R"(keywords=""; userDataKeywords="")"},
        {AdRequestKind::RequestRewardedVideo, AdManager::RewardedVideo_ID,
         R"(mediationSettings={}; keywords="rewarded, video, admediation"; userDataKeywords=""; )"
         R"(latitude=37.7833; longitude=122.4167; customerId="customer101")"},
    };
    // An ASSERT, since the indexing and the begin() + 1 below need the entries to exist.
    // Initialise is checked by kind alone; the other three must match in kind, ad unit and details
    // text.
    ASSERT_EQ(w.adRequests().size(), 4u);
    EXPECT_EQ(w.adRequests()[0].kind, AdRequestKind::Initialise);
    EXPECT_EQ(std::vector<AdRequest>(w.adRequests().begin() + 1, w.adRequests().end()), expected);
    EXPECT_TRUE(line(log, "requesting rewarded video with AdUnit: " + AdManager::RewardedVideo_ID));
    // Three are Initialise, the banner and the interstitial; had the video been requested first,
    // the count would be 4.
    EXPECT_EQ(requestsAtLine, 3u);  // the line comes before the video's request
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(AdBridgeTest, ShippedAdUnitsAreFourDistinctHexIdentifiers) {
    const std::string ids[] = {AdManager::bannerAd_Id, AdManager::interstitial_MM, AdManager::interstitial_GO,
                               AdManager::RewardedVideo_ID};
    for (const auto& id : ids) {
        EXPECT_EQ(id.size(), 32u) << id;
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    }
    // A set drops duplicates, so two equal identifiers would leave 3.
    EXPECT_EQ(std::set<std::string>(std::begin(ids), std::end(ids)).size(), 4u);
}

TEST_F(AdBridgeTest, ShippedBehaviourFillsEverythingWithinASecond) {
    sky::CapturingLog log;
    sky::AdBehaviour b;
    // Zeroed first, so that the 5 expected below can only have come from the file and not from a
    // default.
    b.rewarded.showSeconds = 0;
    ASSERT_TRUE(sky::loadAdBehaviourFile(SKYROOK_CONTENT_DIR "/config/ad_behaviour.json", b));
    for (const sky::AdKindBehaviour* kind : {&b.banner, &b.interstitial, &b.rewarded}) {
        EXPECT_TRUE(kind->fills);
        EXPECT_LE(kind->loadSeconds, 1);
        EXPECT_FALSE(kind->failLoad.has_value());
    }
    EXPECT_FLOAT_EQ(b.rewarded.showSeconds, 5);
    EXPECT_FALSE(b.rewarded.failPlay.has_value() || b.rewarded.closeBeforeShown);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(AdBridgeTest, EventsBecomeLogLinesAndTheVideoFlag) {
    listening();
    sky::AdEvents& e = sky::AdSdk::events();
    // An empty videoLoaded means the flag is not checked for that event. An empty reason must also
    // drop the colon: "i1" with "" ends at the unit, while "b1" with "no fill" ends in ": no
    // fill".
    struct Case { std::function<void()> raise; std::string says; std::optional<bool> videoLoaded; };
    const Case cases[] = {
        {[&] { e.bannerLoaded.raise("b1", 50); }, "Banner is Created with adUnit: b1", {}},
        {[&] { e.bannerFailed.raise("b1", "no fill"); }, "Error: Failed to load banner ad unit b1: no fill", {}},
        {[&] { e.interstitialFailed.raise("i1", ""); }, "Error: Failed to load interstitial ad unit i1", {}},
        {[&] { e.rewardedVideoLoaded.raise("v1"); }, "Rewarded Video is Loaded with ad Unit: v1", true},
        {[&] { e.rewardedVideoFailed.raise("v1", ""); }, "Error: Failed to load rewarded video ad unit v1", false},
        {[&] { e.rewardedVideoFailed.raise("v1", "timeout"); }, "Error: Failed to load rewarded video ad unit v1: timeout",
         false},
        {[&] { e.rewardedVideoFailedToPlay.raise("v1", "not ready"); },
         "Error: Failed to play rewarded video ad unit v1: not ready", {}},
    };
    for (const Case& c : cases) {
        // The flag starts at the opposite of what is expected, so a handler that does nothing
        // fails the case: the loaded event starts from false, the failed ones from true.
        GameOverScript::isRewardedLoaded = !c.videoLoaded.value_or(true);
        sky::CapturingLog log;
        c.raise();
        ASSERT_EQ(log.lines().size(), 1u) << c.says;
        EXPECT_EQ(log.lines()[0].text, c.says);
        // Even the texts beginning with "Error:" are logged at Info level, which is why a failed
        // video does not count in log.errors() in the tests below.
        EXPECT_EQ(log.lines()[0].level, sky::LogLevel::Info) << c.says;
        if (c.videoLoaded) {
            EXPECT_EQ(GameOverScript::isRewardedLoaded, *c.videoLoaded) << c.says;
        }
    }
    sky::CapturingLog quiet;
    e.interstitialLoaded.raise("i1");
    e.interstitialDismissed.raise("i1");
    e.rewardedVideoClosed.raise("v1");
    EXPECT_TRUE(quiet.lines().empty());
}

TEST_F(AdBridgeTest, ShownVideoGrantsMoreTimeThroughTheRegistry) {
    OutcomeWorld& w = listening();
    toTheOffer();
    w.results->RV_Yes();
    // Raised by hand straight after the offer is accepted, with no frames run, so the result does
    // not depend on the simulated video's timing.
    sky::AdSdk::events().rewardedVideoShown.raise(AdManager::RewardedVideo_ID);
    EXPECT_FALSE(w.timer->stop);
    EXPECT_EQ(w.timer->text->text, "0:59");
    EXPECT_FALSE(GameOverScript::isRewardedLoaded);
    EXPECT_TRUE(w.ui("HUD/PlayerUI").shownSelf());
    EXPECT_FLOAT_EQ(sky::Time::scale(), 1);
}

TEST_F(AdBridgeTest, ShownVideoWithoutARegistryGrantsNothing) {
    OutcomeWorld& w = listening();
    toTheOffer();
    GameManager::_Instence.reset();  // as between gameplay scenes
    sky::CapturingLog log;
    sky::AdSdk::events().rewardedVideoShown.raise(AdManager::RewardedVideo_ID);
    // The clock still stopped and the scale still at 0.001 are the offer's own state, left as it
    // was.
    EXPECT_TRUE(w.timer->stop);
    EXPECT_FLOAT_EQ(sky::Time::scale(), 0.001f);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(AdBridgeTest, AcceptedVideoThatIsNeverShownFailsTheLevel) {
    struct Case { const char* what; sky::AdBehaviour behaviour; bool fails; };
    // The declarators initialise from left to right, so broken and closedEarly start as copies of
    // plays and each differs from it in one setting.
    sky::AdBehaviour plays = OutcomeWorld::quickAds(), broken = plays, closedEarly = plays;
    broken.rewarded.failPlay = "renderer lost";
    closedEarly.rewarded.closeBeforeShown = true;
    for (const Case& c : {Case{"plays", plays, false}, Case{"fails to play", broken, true},
                          Case{"closed before shown", closedEarly, true}}) {
        // Each case needs a new world and restored statics. A levelFailed left true by the second
        // case, for instance, would let the third pass without its video failing anything.
        world.reset();
        skyrook::testing::restoreStatics();
        OutcomeWorld& w = listening(c.behaviour);
        toTheOffer();
        // Opened only after the offer is reached, so it holds just the lines that follow from
        // accepting.
        sky::CapturingLog log;
        w.results->RV_Yes();
        w.seconds(2);  // long enough for the video to start, end and close
        EXPECT_TRUE(w.requested(AdRequestKind::ShowRewardedVideo, AdManager::RewardedVideo_ID)) << c.what;
        EXPECT_FLOAT_EQ(sky::Time::scale(), 1) << c.what;
        EXPECT_EQ(GameConstants::levelFailed, c.fails) << c.what;
        EXPECT_EQ(w.ui("HUD/GameOver").shownSelf(), c.fails) << c.what;
        EXPECT_EQ(w.timer->stop, c.fails) << c.what;  // after the video the clock runs on
        EXPECT_EQ(log.contains("Error: Failed to play rewarded video ad unit " + AdManager::RewardedVideo_ID +
                               ": renderer lost"),
                  c.behaviour.rewarded.failPlay.has_value())
            << c.what;
        EXPECT_EQ(log.errors(), 0) << c.what;
    }
}

TEST_F(AdBridgeTest, DisablingTheListenerRemovesItsElevenSubscriptions) {
    OutcomeWorld& w = listening();
    sky::AdEvents& e = sky::AdSdk::events();
    // Reads the live counts at each call. The expected vectors use parentheses: (11, 1) is eleven
    // ones, where braces would make the two elements 11 and 1.
    auto counts = [&] {
        return std::vector<int>{e.sdkInitialised.subscriberCount(), e.bannerLoaded.subscriberCount(),
                                e.bannerFailed.subscriberCount(), e.interstitialLoaded.subscriberCount(),
                                e.interstitialFailed.subscriberCount(), e.interstitialDismissed.subscriberCount(),
                                e.rewardedVideoLoaded.subscriberCount(), e.rewardedVideoFailed.subscriberCount(),
                                e.rewardedVideoFailedToPlay.subscriberCount(), e.rewardedVideoShown.subscriberCount(),
                                e.rewardedVideoClosed.subscriberCount()};
    };
    EXPECT_EQ(counts(), std::vector<int>(11, 1));
    w.listener->setEnabled(false);
    EXPECT_EQ(counts(), std::vector<int>(11, 0));
    e.rewardedVideoLoaded.raise("v1");  // lost while disabled
    EXPECT_FALSE(GameOverScript::isRewardedLoaded);
    w.listener->setEnabled(true);
    // Exactly one each again; a count of 2 would mean every event is handled twice.
    EXPECT_EQ(counts(), std::vector<int>(11, 1));
}

TEST_F(AdBridgeTest, TestPanelButtonsMakeOneRequestEach) {
    OutcomeWorld& w = world.emplace();
    registerGameComponents(sky::ComponentRegistry::global());
    const sky::ComponentType* type = sky::ComponentRegistry::global().find("AdTestPanel");
    ASSERT_NE(type, nullptr);
    auto& panel = w.scene().create("AdTests").add<AdTestPanel>();
    // unit is a reference, so the comparison sees AdManager's current string even if the
    // configuration is only read when the first operation runs.
    struct Case { const char* op; AdRequestKind kind; const std::string& unit; };
    // Hiding is recorded as a ShowBanner request too, so the kind alone does not tell those two
    // buttons apart.
    for (Case c : {Case{"CreateBanner", AdRequestKind::CreateBanner, AdManager::bannerAd_Id},
                   Case{"HideBanner", AdRequestKind::ShowBanner, AdManager::bannerAd_Id},
                   Case{"ShowBanner", AdRequestKind::ShowBanner, AdManager::bannerAd_Id},
                   Case{"DestroyBanner", AdRequestKind::DestroyBanner, AdManager::bannerAd_Id},
                   Case{"LoadInterstitial", AdRequestKind::RequestInterstitial, AdManager::interstitial_MM},
                   Case{"ShowInterstitial", AdRequestKind::ShowInterstitial, AdManager::interstitial_MM},
                   Case{"LoadRV", AdRequestKind::RequestRewardedVideo, AdManager::RewardedVideo_ID},
                   Case{"ShowRV", AdRequestKind::ShowRewardedVideo, AdManager::RewardedVideo_ID}}) {
        // Cleared for each button, so the single request counted below is the one this operation
        // made.
        w.ads->clearRequests();
        ASSERT_NE(type->operation(c.op), nullptr) << c.op;
        type->operation(c.op)->call(panel, {});
        ASSERT_EQ(w.adRequests().size(), 1u) << c.op;
        EXPECT_EQ(w.adRequests()[0].kind, c.kind) << c.op;
        EXPECT_EQ(w.adRequests()[0].adUnit, c.unit) << c.op;
    }
}

TEST_F(AdBridgeTest, ConfigurationIsReadAtFirstUseAndABadFileLeavesNoAdUnits) {
    const skyrook::testing::TempFolder folder("skyrook-ads-config");
    const std::filesystem::path& dir = folder.path();
    std::filesystem::create_directories(dir / "config");
    sky::setContentFolder(dir.string());
    const std::string file = (dir / "config" / "ads.json").string();
    const std::string unit(32, 'a');
    // Only the banner's identifier varies; the other three are 32 times 'a', which is valid, so a
    // complaint about an identifier points at the banner.
    auto good = [&](const std::string& banner) {
        return R"({"bannerAd_Id": ")" + banner + R"(", "interstitial_MM": ")" + unit + R"(", "interstitial_GO": ")" + unit +
               R"(", "RewardedVideo_ID": ")" + unit +
               R"(", "rewardedTargeting": {"keywords": "k", "latitude": 1, "longitude": 2, "customerId": "c"}})";
    };
    struct Case { std::string text; const char* says; };
    // A null says marks the sound file, and an empty text means no file at all. The cut-off text
    // is 16 characters long, hence the error at column 17. The uppercase identifier has the right
    // length but the wrong case, and the next is one digit short. The last case swaps the 13
    // characters of "latitude": 1 for a string value; good() gives the same text each time, so a
    // position found in one copy fits the other.
    const Case cases[] = {
        {good(std::string(32, 'b')), nullptr},
        {"", "ads.json: cannot be read"},
        {"{\"bannerAd_Id\": ", "ads.json: line 1, column 17"},
        {good("ABCDEF0123456789ABCDEF0123456789"), "ads.json: /bannerAd_Id: expected an ad unit of 32 lowercase hexadecimal digits"},
        {good(std::string(31, 'b')), "ads.json: /bannerAd_Id: expected an ad unit"},
        {R"({"bannerAd_Id": "x"})", "ads.json: /interstitial_MM: expected an ad unit"},
        {good(std::string(32, 'b')).replace(good(std::string(32, 'b')).find("\"latitude\": 1"), 13, "\"latitude\": \"n\""),
         "ads.json: /rewardedTargeting/latitude: expected a number of degrees"},
    };
    for (const Case& c : cases) {
        // Without this the case with no text would find the file of the case before it. Removing a
        // file that does not exist is not an error here.
        std::filesystem::remove(file);
        if (!c.text.empty()) std::ofstream(file) << c.text;
        // Makes the next use of AdManager read the file again; otherwise every case would be
        // judged by the first one's configuration.
        AdManager::forgetConfiguration();
        sky::CapturingLog log;
        AdManager::HideBanner();  // no SDK runs: dropped with a warning, but the class is in use
        if (c.says == nullptr) {
            EXPECT_EQ(log.errors(), 0);
            EXPECT_EQ(AdManager::bannerAd_Id, std::string(32, 'b'));
            EXPECT_EQ(AdManager::RewardedVideo_ID, unit);
            std::ofstream(file) << good(std::string(32, 'c'));  // read once: a later change is not seen
            AdManager::ShowBanner();
            EXPECT_EQ(AdManager::bannerAd_Id, std::string(32, 'b'));
            continue;
        }
        // At least one, because a single file can break several rules: the one holding only a
        // short banner identifier lacks the others as well.
        EXPECT_GE(log.errors(), 1) << c.says;
        EXPECT_TRUE(log.contains(c.says)) << c.says;
        // A file counts as a whole: with only the latitude wrong, the four valid identifiers are
        // still left empty. The sound case runs first, so this also shows that its values do not
        // linger.
        for (const auto* id : {&AdManager::bannerAd_Id, &AdManager::interstitial_MM, &AdManager::interstitial_GO,
                               &AdManager::RewardedVideo_ID})
            EXPECT_TRUE(id->empty()) << c.says;
    }
}

}  // namespace
