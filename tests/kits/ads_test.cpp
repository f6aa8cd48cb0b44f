#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "engine/scene/content_folder.h"
#include "engine//core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "kits/ads/ad_mediation_manager.h"
#include "kits/ads/ad_sdk.h"
#include "tests/support/temp_folder.h"

using namespace sky;

namespace {

constexpr float kFrame = 0.1f;  // real seconds per test frame
const std::string kBanner = "b1", kInterstitial = "i1", kVideo = "rv1";

// Short delays so that the tests count frames: 0.1 s each.
AdBehaviour quickBehaviour() {
    AdBehaviour b;
    b.banner.loadSeconds = 0.3f;
    b.interstitial.loadSeconds = 0.5f;
    b.interstitial.showSeconds = 1.0f;
    b.rewarded.loadSeconds = 0.8f;
    b.rewarded.showSeconds = 2.0f;
    return b;
}

// Base fixture: owns the engine, held in an optional so that a test can replace it halfway, and
// turns each event into one line of text. Comparing the whole list also catches events that should
// not have been raised.
struct AdsTest : testing::Test {
    std::optional<Engine> engine{std::in_place};
    CapturingLog log;
    std::vector<std::string> heard;  // every event, as "name(arguments)"
    std::vector<long long> heardAt;  // the frame of each

    // Starts over as a new process would (table cases).
    void restart() {
        // The old engine goes before the lists are cleared, so anything heard during its teardown
        // is wiped too. The log is left alone; a case that counts log lines has to clear it
        // itself. Managers obtained from the old engine must not be used after this.
        engine.reset();
        heard.clear();
        heardAt.clear();
        engine.emplace();
    }

    // The fields are set after the component is added, which works because the manager initialises
    // on its first frame. Callers can still change settings such as configFile until they tick the
    // engine.
    AdMediationManager& addManager(AdBehaviour behaviour = quickBehaviour(), const std::string& name = "AdSdk") {
        auto& m = engine->scene().create(name).add<AdMediationManager>();
        m.adUnits = {kBanner, kInterstitial, kVideo};
        m.behaviour = behaviour;
        return m;
    }
    // A manager that has had its first frame; the listener is on before it.
    AdMediationManager& startedManager(AdBehaviour behaviour = quickBehaviour()) {
        auto& m = addManager(behaviour);
        listen();
        // The initialisation event is raised in this frame and wiped by the clears below, so tests
        // start with empty lists. The manager's own request record still holds the initialisation.
        frames(1);
        heard.clear();
        heardAt.clear();
        return m;
    }

    // Both lists grow together, so heardAt[i] is the frame in which heard[i] was raised.
    void hear(std::string what) {
        heard.push_back(std::move(what));
        heardAt.push_back(Time::frame());
    }
    std::function<void(const std::string&)> note(std::string name) {
        return [this, name](const std::string& unit) { hear(name + "(" + unit + ")"); };
    }
    // An empty error text stays visible as a trailing comma and space, for example
    // "interstitialFailed(i1, )", which tells it apart from an event that was not raised.
    std::function<void(const std::string&, const std::string&)> noteError(std::string name) {
        return [this, name](const std::string& unit, const std::string& e) { hear(name + "(" + unit + ", " + e + ")"); };
    }
    // Subscriptions belong to the current engine, so this has to be called again after restart().
    void listen() {
        AdEvents& e = AdSdk::events();
        e.sdkInitialised.subscribe(note("sdkInitialised"));
        // The height is cast to int because std::to_string on a float would give "50.000000"
        // instead of "50".
        e.bannerLoaded.subscribe([this](const std::string& unit, float height) {
            hear("bannerLoaded(" + unit + ", " + std::to_string(static_cast<int>(height)) + ")");
        });
        e.bannerFailed.subscribe(noteError("bannerFailed"));
        e.interstitialLoaded.subscribe(note("interstitialLoaded"));
        e.interstitialFailed.subscribe(noteError("interstitialFailed"));
        e.interstitialDismissed.subscribe(note("interstitialDismissed"));
        e.rewardedVideoLoaded.subscribe(note("rewardedVideoLoaded"));
        e.rewardedVideoFailed.subscribe(noteError("rewardedVideoFailed"));
        e.rewardedVideoFailedToPlay.subscribe(noteError("rewardedVideoFailedToPlay"));
        e.rewardedVideoShown.subscribe(note("rewardedVideoShown"));
        e.rewardedVideoClosed.subscribe(note("rewardedVideoClosed"));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->tick(kFrame);
    }
    // Frames from now until `what` is heard (at most `limit`), or -1.
    int framesUntil(const std::string& what, int limit = 100) {
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (std::find(heard.begin(), heard.end(), what) != heard.end()) return i;
        }
        return -1;
    }
    void requestVideo() { AdSdk::requestRewardedVideo(kVideo, {}, "", "", 0, 0, ""); }
    // The default video load of 0.8 s takes 8 frames. Events heard on the way are cleared as well,
    // so checks after this call see only what the test does next. A failed assertion here leaves
    // just this helper, and the test body carries on.
    void loadVideo() {
        requestVideo();
        ASSERT_GT(framesUntil("rewardedVideoLoaded(rv1)"), 0);
        heard.clear();
    }
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(AdsTest, InitialisesOnceOnItsFirstFrameWithItsAdUnits) {
    auto& m = addManager();
    listen();
    EXPECT_FALSE(AdSdk::initialised());
    frames(5);
    EXPECT_TRUE(AdSdk::initialised());
    EXPECT_EQ(heard, Strings{"sdkInitialised(b1, i1, rv1)"});
    // The first tick of a new engine is frame 1; four more frames bring no second initialisation.
    EXPECT_EQ(heardAt, std::vector<long long>{1});
    ASSERT_EQ(m.requests().size(), 1u);
    EXPECT_EQ(m.requests()[0], (AdRequest{AdRequestKind::Initialise, "", R"(adUnits=["b1", "i1", "rv1"])"}));
}

TEST_F(AdsTest, RequestsBeforeInitialisationAreLoggedAndDropped) {
    AdSdk::showRewardedVideo(kVideo);  // no manager yet
    auto& m = addManager();
    listen();
    AdSdk::requestInterstitial(kInterstitial, "", "");  // manager made, SDK not yet initialised
    EXPECT_EQ(log.count("dropped: the SDK is not initialised yet"), 2);
    EXPECT_TRUE(log.contains("ads: showRewardedVideo for ad unit \"rv1\" dropped"));
    // 2 s, well past the 0.5 s interstitial load, so a request that had been queued instead of
    // dropped would have reported by now.
    frames(20);
    EXPECT_EQ(heard, Strings{"sdkInitialised(b1, i1, rv1)"});
    EXPECT_EQ(m.requests().size(), 1u);  // the initialisation only
}

struct AdsLoadTiming : AdsTest, testing::WithParamInterface<float> {};  // the game's time scale

// The three requests are made in the same frame but load independently. At a time scale of 0.001 a
// frame is only 0.0001 s of game time, so a 0.3 s load measured in game time would need 3000
// frames; the same expected frames for both scales show that loading follows real time.
TEST_P(AdsLoadTiming, EachKindFillsAfterItsLoadSecondsOfRealTime) {
    startedManager();
    Time::setScale(GetParam());
    const long long requestedIn = Time::frame();
    AdSdk::createBanner(kBanner, BannerPosition::TopCentre, {320, 50});
    AdSdk::requestInterstitial(kInterstitial, "", "");
    requestVideo();
    frames(10);
    EXPECT_EQ(heard, (Strings{"bannerLoaded(b1, 50)", "interstitialLoaded(i1)", "rewardedVideoLoaded(rv1)"}));
    // 0.3, 0.5 and 0.8 real seconds at 0.1 s a frame
    EXPECT_EQ(heardAt, (std::vector<long long>{requestedIn + 3, requestedIn + 5, requestedIn + 8}));
}

INSTANTIATE_TEST_SUITE_P(TimeScales, AdsLoadTiming, testing::Values(1.0f, 0.001f));

// Callers rely on events arriving from a later tick: a handler does not run while the request call
// is still on the stack, even with nothing to wait for.
TEST_F(AdsTest, ZeroSecondLoadsReportOnTheNextFrameNeverInsideTheRequest) {
    AdBehaviour b = quickBehaviour();
    b.interstitial.loadSeconds = 0;
    startedManager(b);
    AdSdk::requestInterstitial(kInterstitial, "", "");
    EXPECT_TRUE(heard.empty());
    frames(1);
    EXPECT_EQ(heard, Strings{"interstitialLoaded(i1)"});
}

// One way for a load to fail: configure changes the behaviour before the manager starts, request
// asks for the ad, and expected is the single event that must follow.
struct LoadFailureCase {
    const char* name;
    std::function<void(AdBehaviour&)> configure;
    std::function<void()> request;
    std::string expected;
};

TEST_F(AdsTest, InjectedLoadFailuresRaiseTheFailedEventWithTheirText) {
    const auto banner = [] { AdSdk::createBanner(kBanner, BannerPosition::BottomCentre, {320, 50}); };
    const auto interstitial = [] { AdSdk::requestInterstitial(kInterstitial, "", ""); };
    const auto video = [] { AdSdk::requestRewardedVideo(kVideo, {}, "", "", 0, 0, ""); };
    // An error text that is set but empty still counts as a failure, so the empty cases must not
    // turn into successful loads. With both an error and no fill configured, the error text is the
    // one reported.
    const std::vector<LoadFailureCase> cases = {
        {"banner error", [](AdBehaviour& b) { b.banner.failLoad = "timeout"; }, banner, "bannerFailed(b1, timeout)"},
        {"interstitial empty error", [](AdBehaviour& b) { b.interstitial.failLoad = ""; }, interstitial,
         "interstitialFailed(i1, )"},
        {"video error", [](AdBehaviour& b) { b.rewarded.failLoad = "network down"; }, video,
         "rewardedVideoFailed(rv1, network down)"},
        {"video empty error", [](AdBehaviour& b) { b.rewarded.failLoad = ""; }, video, "rewardedVideoFailed(rv1, )"},
        {"no fill", [](AdBehaviour& b) { b.rewarded.fills = false; }, video, "rewardedVideoFailed(rv1, no fill)"},
        {"injected error wins over no fill",
         [](AdBehaviour& b) {
             b.banner.fills = false;
             b.banner.failLoad = "boom";
         },
         banner, "bannerFailed(b1, boom)"},
        {"unknown unit", [](AdBehaviour&) {}, [] { AdSdk::requestInterstitial("nope", "", ""); },
         "interstitialFailed(nope, unknown ad unit)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own engine, so neither a loaded ad nor a subscription carries over
        // from the case before.
        restart();
        AdBehaviour b = quickBehaviour();
        c.configure(b);
        startedManager(b);
        c.request();
        // 1 s covers the longest load, 0.8 s for the video.
        frames(10);
        EXPECT_EQ(heard, Strings{c.expected});
        // a failed ad is not loaded: showing it fails
        AdSdk::showRewardedVideo(kVideo);
        frames(1);
        // In the banner and interstitial cases no video was requested at all, and the answer is
        // the same "not ready".
        EXPECT_EQ(heard.back(), "rewardedVideoFailedToPlay(rv1, not ready)");
    }
}

TEST_F(AdsTest, RewardedVideoIsShownThenClosedAfterItsLengthInRealTime) {
    auto& m = startedManager();
    loadVideo();
    Time::setScale(0.001f);  // the game slows down while the offer is open
    AdSdk::showRewardedVideo(kVideo, "level 3");
    // The state already holds the video as soon as the show call returns, while the event waits
    // for the next frame.
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(m.state().rewardedVideo);
    EXPECT_EQ(m.state().rewardedVideo->customData, "level 3");
    frames(1);
    EXPECT_EQ(heard, Strings{"rewardedVideoShown(rv1)"});
    // One frame of 0.1 s has been taken off the 2 s length, by real time although the game runs at
    // a thousandth of its speed.
    EXPECT_NEAR(m.state().rewardedVideo->secondsLeft, 1.9f, 1e-4f);
    // 19 frames and the one already run make 20, which is 2 s at 0.1 s each.
    EXPECT_EQ(framesUntil("rewardedVideoClosed(rv1)"), 19);  // 2 s after the show
    EXPECT_EQ(heard, (Strings{"rewardedVideoShown(rv1)", "rewardedVideoClosed(rv1)"}));
    EXPECT_FALSE(m.state().rewardedVideo);
    // a shown video is used up
    AdSdk::showRewardedVideo(kVideo);
    frames(1);
    EXPECT_EQ(heard.back(), "rewardedVideoFailedToPlay(rv1, not ready)");
}

// One way for a loaded video to fail at play time; expected is the full list of events after the
// show call, so a stray "shown" event would break the match.
struct PlayFailureCase {
    const char* name;
    std::function<void(AdKindBehaviour&)> configure;
    Strings expected;
};

TEST_F(AdsTest, InjectedPlayFailuresNeverRaiseTheShownEvent) {
    const std::vector<PlayFailureCase> cases = {
        {"fails to play", [](AdKindBehaviour& b) { b.failPlay = "codec"; }, {"rewardedVideoFailedToPlay(rv1, codec)"}},
        {"fails with empty error", [](AdKindBehaviour& b) { b.failPlay = ""; }, {"rewardedVideoFailedToPlay(rv1, )"}},
        {"closed before shown", [](AdKindBehaviour& b) { b.closeBeforeShown = true; }, {"rewardedVideoClosed(rv1)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        AdBehaviour b = quickBehaviour();
        c.configure(b.rewarded);
        auto& m = startedManager(b);
        loadVideo();
        AdSdk::showRewardedVideo(kVideo);
        // 4 s, twice the configured video length, so a late "shown" or "closed" event would have
        // been recorded.
        frames(40);
        EXPECT_EQ(heard, c.expected);
        EXPECT_FALSE(m.state().rewardedVideo);
        // the failed show still used the video up
        heard.clear();
        AdSdk::showRewardedVideo(kVideo);
        frames(1);
        EXPECT_EQ(heard, Strings{"rewardedVideoFailedToPlay(rv1, not ready)"});
    }
}

TEST_F(AdsTest, FrontEndClosesTheVideoEarlyAndItIsClosedOnce) {
    auto& m = startedManager();
    loadVideo();
    AdSdk::showRewardedVideo(kVideo);
    frames(3);
    m.closeRewardedVideo();
    // The state is emptied by the call itself, without waiting for a frame.
    EXPECT_FALSE(m.state().rewardedVideo);
    // The video had 17 of its 20 frames left. Running 40 more shows that the original end time no
    // longer raises a second "closed".
    frames(40);
    EXPECT_EQ(heard, (Strings{"rewardedVideoShown(rv1)", "rewardedVideoClosed(rv1)"}));
}

TEST_F(AdsTest, InterstitialShowsUntilDismissedAndIsUsedUp) {
    auto& m = startedManager();
    AdSdk::showInterstitial(kInterstitial);  // nothing loaded yet
    EXPECT_TRUE(log.contains("ads: interstitial i1 is not loaded; nothing is shown"));
    EXPECT_FALSE(m.state().interstitial);
    AdSdk::requestInterstitial(kInterstitial, "", "");
    ASSERT_GT(framesUntil("interstitialLoaded(i1)"), 0);
    AdSdk::showInterstitial(kInterstitial);
    frames(4);
    ASSERT_TRUE(m.state().interstitial);
    EXPECT_EQ(m.state().interstitial->adUnit, kInterstitial);
    // An interstitial counts up the time it has been shown, unlike the video, which counts down
    // what is left: 4 frames give 0.4 s, and 6 more reach the 1 s at which it is dismissed.
    EXPECT_NEAR(m.state().interstitial->secondsShown, 0.4f, 1e-4f);
    EXPECT_EQ(framesUntil("interstitialDismissed(i1)"), 6);  // 1 s after the show
    EXPECT_FALSE(m.state().interstitial);
    // The same message was logged at the start of the test, so the log is cleared to prove that
    // the second refusal writes it again.
    log.clear();
    AdSdk::showInterstitial(kInterstitial);
    frames(20);
    EXPECT_TRUE(log.contains("ads: interstitial i1 is not loaded; nothing is shown"));
    EXPECT_EQ(heard, (Strings{"interstitialLoaded(i1)", "interstitialDismissed(i1)"}));
}

TEST_F(AdsTest, FrontEndClosesTheInterstitialEarly) {
    auto& m = startedManager();
    AdSdk::requestInterstitial(kInterstitial, "", "");
    ASSERT_GT(framesUntil("interstitialLoaded(i1)"), 0);
    AdSdk::showInterstitial(kInterstitial);
    frames(2);
    m.closeInterstitial();
    // Closing early raises the normal dismissed event, heard by the end of the next frame. The 20
    // frames after it run past the original 1 s end, where a second event would appear.
    EXPECT_EQ(framesUntil("interstitialDismissed(i1)"), 1);
    frames(20);
    EXPECT_EQ(heard, (Strings{"interstitialLoaded(i1)", "interstitialDismissed(i1)"}));
}

// As on a phone, a full-screen ad takes the game's place: while it shows, frames run with no game
// time, and the game goes on where it stood once the ad is gone.
TEST_F(AdsTest, TheGameStandsStillWhileAFullScreenAdShows) {
    auto& m = startedManager();
    AdSdk::requestInterstitial(kInterstitial, "", "");
    ASSERT_GT(framesUntil("interstitialLoaded(i1)"), 0);
    AdSdk::showInterstitial(kInterstitial);
    frames(1);
    // Read after the ad's first frame, so the frozen clock is checked only over the frames that
    // follow. The comparison below is exact on purpose: not even a tiny step of game time is
    // allowed.
    const double gameTime = engine->time();
    frames(3);
    // Guards the clock check: 4 of the ad's 10 frames have run, so the ad must still be up for a
    // standing clock to mean anything.
    ASSERT_TRUE(m.state().interstitial);
    EXPECT_EQ(engine->time(), gameTime) << "the game ran on under the ad";
    EXPECT_EQ(Time::delta(), 0.0f);
    ASSERT_GT(framesUntil("interstitialDismissed(i1)"), 0);
    frames(2);
    EXPECT_GT(engine->time(), gameTime);
    EXPECT_GT(Time::delta(), 0.0f);

    loadVideo();
    AdSdk::showRewardedVideo(kVideo);
    frames(2);
    ASSERT_TRUE(m.state().rewardedVideo);
    const double underVideo = engine->time();
    frames(3);
    EXPECT_EQ(engine->time(), underVideo);
    // The video is ended by the front end here, whereas the interstitial above ran out by itself;
    // game time has to resume either way.
    m.closeRewardedVideo();
    frames(2);
    EXPECT_GT(engine->time(), underVideo);
}

TEST_F(AdsTest, OneFullScreenAdAtATime) {
    auto& m = startedManager();
    AdSdk::requestInterstitial(kInterstitial, "", "");
    requestVideo();
    // The video takes 0.8 s and the interstitial 0.5 s, so waiting for the video means both are
    // ready.
    ASSERT_GT(framesUntil("rewardedVideoLoaded(rv1)"), 0);
    AdSdk::showInterstitial(kInterstitial);
    AdSdk::showRewardedVideo(kVideo);
    frames(1);
    // A refusal because another ad is up leaves the loaded video in place, unlike an injected play
    // failure, which uses it up.
    EXPECT_EQ(heard.back(), "rewardedVideoFailedToPlay(rv1, an ad is already showing)");
    EXPECT_FALSE(m.state().rewardedVideo);
    // the refused video is still there once the interstitial has gone
    ASSERT_GT(framesUntil("interstitialDismissed(i1)"), 0);
    AdSdk::showRewardedVideo(kVideo);
    frames(1);
    EXPECT_EQ(heard.back(), "rewardedVideoShown(rv1)");
}

TEST_F(AdsTest, RepeatedRequestsAddNothingWhileLoadingAndReannounceWhenLoaded) {
    startedManager();
    requestVideo();
    frames(2);
    requestVideo();  // still loading
    // 12 frames since the first request. A second load started by the repeated request would have
    // reported 10 frames after the first one, within this span, and added another entry.
    frames(10);
    EXPECT_EQ(heard, Strings{"rewardedVideoLoaded(rv1)"});
    requestVideo();  // already loaded
    EXPECT_EQ(framesUntil("rewardedVideoLoaded(rv1)", 1), 1);
    // The list was not cleared, so the second entry is what shows the new announcement. It comes
    // one frame after the request rather than eight, since the loaded video is not fetched again.
    EXPECT_EQ(heard, (Strings{"rewardedVideoLoaded(rv1)", "rewardedVideoLoaded(rv1)"}));
}

TEST_F(AdsTest, BannerShowsWhenLoadedHidesAndIsDestroyed) {
    auto& m = startedManager();
    AdSdk::createBanner(kBanner, BannerPosition::TopCentre, {320, 50});
    // A banner has its entry in the state from the moment it is created and only becomes visible
    // once loaded, so front-end code must check visible() and not mere presence.
    ASSERT_EQ(m.state().banners.size(), 1u);
    EXPECT_FALSE(m.state().banners[0].visible());  // still loading
    frames(3);
    EXPECT_EQ(heard, Strings{"bannerLoaded(b1, 50)"});
    // A copy, so these checks do not depend on the list that later calls change.
    BannerView view = m.state().banners[0];
    EXPECT_TRUE(view.visible());
    EXPECT_EQ(view.position, BannerPosition::TopCentre);
    EXPECT_EQ(view.maxSize, Vec2(320, 50));
    AdSdk::showBanner(kBanner, false);
    // Hiding, showing and destroying change the state at once; no frame runs between these calls
    // and their checks.
    EXPECT_FALSE(m.state().banners[0].visible());
    AdSdk::showBanner(kBanner, true);
    EXPECT_TRUE(m.state().banners[0].visible());
    AdSdk::destroyBanner(kBanner);
    EXPECT_TRUE(m.state().banners.empty());
    // a banner destroyed while loading reports nothing
    heard.clear();
    AdSdk::createBanner(kBanner, BannerPosition::BottomLeft, {300, 60});
    frames(1);
    AdSdk::destroyBanner(kBanner);
    frames(10);
    EXPECT_TRUE(heard.empty());
}

TEST_F(AdsTest, DestroyedInterstitialDoesNotReportItsLoad) {
    startedManager();
    AdSdk::requestInterstitial(kInterstitial, "", "");
    frames(2);
    AdSdk::destroyInterstitial(kInterstitial);
    // The load needed 5 frames and was destroyed after 2, so its report would have fallen within
    // these 10.
    frames(10);
    EXPECT_TRUE(heard.empty());
    AdSdk::showInterstitial(kInterstitial);
    EXPECT_TRUE(log.contains("ads: interstitial i1 is not loaded; nothing is shown"));
}

TEST_F(AdsTest, UnsubscribedHandlersGetNothingAndUnheardEventsAreLost) {
    startedManager();
    int loaded = 0, shown = 0;
    AdEvents& e = AdSdk::events();
    const Subscription onLoaded = e.rewardedVideoLoaded.subscribe([&](const std::string&) { ++loaded; });
    const Subscription onShown = e.rewardedVideoShown.subscribe([&](const std::string&) { ++shown; });
    // Each counter is the second subscription to its own event, after the fixture's recorder. A
    // handle that carried only a position within its event would therefore match the other counter
    // here, and loaded would stay at 0 below.
    e.rewardedVideoLoaded.unsubscribe(onShown);  // a handle of another event removes nothing
    e.rewardedVideoShown.unsubscribe(onShown);
    loadVideo();
    EXPECT_EQ(loaded, 1);
    e.rewardedVideoLoaded.unsubscribe(onLoaded);
    AdSdk::showRewardedVideo(kVideo);
    requestVideo();
    // Long enough for the 2 s video to run out, so its closed event has already been raised when
    // the late handler subscribes.
    frames(40);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(shown, 0);
    // subscribing after the event replays nothing
    int late = 0;
    e.rewardedVideoClosed.subscribe([&](const std::string&) { ++late; });
    frames(5);
    EXPECT_EQ(late, 0);
}

// The throwing handler sits between the recorder and the counter, so the counter reaching 1 shows
// that delivery goes on past it. The exception becomes one log line naming the event and does not
// escape the tick.
TEST_F(AdsTest, FailingHandlerIsLoggedAndTheOthersStillRun) {
    startedManager();
    AdSdk::events().interstitialLoaded.subscribe([](const std::string&) { throw std::runtime_error("listener broke"); });
    int after = 0;
    AdSdk::events().interstitialLoaded.subscribe([&](const std::string&) { ++after; });
    AdSdk::requestInterstitial(kInterstitial, "", "");
    frames(10);
    EXPECT_EQ(log.count("ad event interstitialLoaded: listener broke"), 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(heard, Strings{"interstitialLoaded(i1)"});
}

TEST_F(AdsTest, ManagerSurvivesSceneChangesAndASecondOneRemovesItself) {
    auto& first = startedManager();
    requestVideo();
    frames(2);
    engine->replaceScene("MainMenu");  // mid-load
    // 2 frames before the scene change and 6 after make the 8 frames of a 0.8 s load: progress is
    // kept, not restarted.
    EXPECT_EQ(framesUntil("rewardedVideoLoaded(rv1)"), 6);
    EXPECT_EQ(AdMediationManager::current(), &first);
    // The manager's object has moved into the new scene; it is not left behind in the replaced
    // one.
    EXPECT_EQ(&first.object().scene(), &engine->scene());

    // the first scene is loaded again, with its own manager
    engine->replaceScene("Splash");
    auto& second = addManager();
    EXPECT_TRUE(log.contains("AdSdk: an ad mediation manager is already running; this one removes itself"));
    // The second manager is destroyed within the next frames, after which the plain reference is
    // dead. The Ref can still be asked whether its target exists.
    Ref<AdMediationManager> secondRef(second);
    frames(3);
    EXPECT_FALSE(secondRef.valid());
    EXPECT_EQ(AdMediationManager::current(), &first);
    // The duplicate's whole scene object is gone, not just its component.
    EXPECT_EQ(engine->scene().roots(), std::vector<SceneObject*>{&first.object()});
    EXPECT_EQ(first.requests().front().kind, AdRequestKind::Initialise);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "sdkInitialised(b1, i1, rv1)"), 0);  // not again
    // The video loaded before the second scene change can still be shown, so loaded ads outlive
    // scenes too.
    AdSdk::showRewardedVideo(kVideo);
    frames(1);
    EXPECT_EQ(heard.back(), "rewardedVideoShown(rv1)");
}

TEST_F(AdsTest, ANewEngineHasNoManagerInChargeAndNoSubscriptions) {
    startedManager();  // listening in the first engine
    restart();
    EXPECT_EQ(AdMediationManager::current(), nullptr);
    // Events are reached through a static call, yet the subscriptions made in the first engine
    // must not leak into the next.
    EXPECT_EQ(AdSdk::events().sdkInitialised.subscriberCount(), 0);
    auto& own = addManager();
    frames(1);
    EXPECT_FALSE(log.contains("already running"));
    EXPECT_EQ(AdMediationManager::current(), &own);
    EXPECT_TRUE(own.initialised());
    // The new manager did raise its initialisation event, but listen() was not called for this
    // engine, so the recorder stays silent.
    EXPECT_TRUE(heard.empty()) << "the first engine's listeners hear nothing of the next";
}

// No frame runs between these calls, so nothing ever finishes loading. Requests are recorded in
// call order whether or not they have an effect: the show calls appear although no ad is ready.
// Only calls made before initialisation go unrecorded.
TEST_F(AdsTest, RequestsAreRecordedWithTheirParameters) {
    auto& m = startedManager();
    m.clearRequests();
    AdSdk::createBanner(kBanner, BannerPosition::TopCentre, {320, 50});
    AdSdk::showBanner(kBanner, false);
    AdSdk::requestInterstitial(kInterstitial, "sports", "age:30");
    AdSdk::showInterstitial(kInterstitial);
    AdSdk::requestRewardedVideo(kVideo, {}, "rewarded, video, kit", "", 37.7833, 122.4167, "customer101");
    AdSdk::requestRewardedVideo(kVideo, {{"netA", "on"}, {"netB", "2"}}, "", "", -1.5, 0, "");
    AdSdk::showRewardedVideo(kVideo);
    AdSdk::showRewardedVideo(kVideo, "bonus");
    AdSdk::destroyInterstitial(kInterstitial);
    AdSdk::destroyBanner(kBanner);
    using K = AdRequestKind;
    // Parameters are written in one fixed text form: strings are quoted, so the commas inside a
    // keyword list stay apart from the separators, and whole numbers have no decimals, as in
    // "longitude=0". Empty values are written out, not left out.
    const std::vector<AdRequest> expected = {
        {K::CreateBanner, "b1", "position=TopCentre; maxSize=320x50"},
        {K::ShowBanner, "b1", "show=false"},
        {K::RequestInterstitial, "i1", R"(keywords="sports"; userDataKeywords="age:30")"},
        {K::ShowInterstitial, "i1", ""},
        {K::RequestRewardedVideo, "rv1",
         R"(mediationSettings={}; keywords="rewarded, video, kit"; userDataKeywords=""; latitude=37.7833; longitude=122.4167; customerId="customer101")"},
        {K::RequestRewardedVideo, "rv1",
         R"(mediationSettings={netA="on", netB="2"}; keywords=""; userDataKeywords=""; latitude=-1.5; longitude=0; customerId="")"},
        {K::ShowRewardedVideo, "rv1", R"(customData="")"},
        {K::ShowRewardedVideo, "rv1", R"(customData="bonus")"},
        {K::DestroyInterstitial, "i1", ""},
        {K::DestroyBanner, "b1", ""},
    };
    EXPECT_EQ(m.requests(), expected);
    m.clearRequests();
    EXPECT_TRUE(m.requests().empty());
}

// ---- behaviour files ----

struct BehaviourFileCase {
    const char* text;
    const char* error;  // nullptr: reads well
};

TEST(AdBehaviourFile, ReadsEveryKeyAndRejectsMistakesWithTheirPlace) {
    const std::vector<BehaviourFileCase> cases = {
        {R"({"rewarded": {"fills": false, "loadSeconds": 2.5, "failLoad": "", "showSeconds": 12,
             "failPlay": "codec", "closeBeforeShown": true},
            "interstitial": {"showSeconds": 0}, "banner": {"failLoad": null}})",
         nullptr},
        {R"({"rewarded": {"loadSeconds": -1}})", "rewarded.loadSeconds: expected a number of seconds from 0 to 120"},
        {R"({"rewarded": {"showSeconds": 1e30}})", "rewarded.showSeconds: expected a number of seconds from 0 to 120"},
        {R"({"interstitial": {"loadSeconds": 121}})", "interstitial.loadSeconds: expected a number of seconds from 0 to 120"},
        {R"({"banner": {"fills": "yes"}})", "banner.fills: expected true or false"},
        {R"({"banner": {"showSeconds": 3}})", "banner.showSeconds: unknown key, expected one of fills, loadSeconds, failLoad"},
        {R"({"interstitial": {"failPlay": "x"}})", "interstitial.failPlay: unknown key"},
        {R"({"rewarded": {"failPlay": 4}})", "rewarded.failPlay: expected an error text or null"},
        {R"({"video": {}})", "video: unknown section, expected banner, interstitial or rewarded"},
        {R"({"banner": []})", "banner: expected an object"},
        {R"([1, 2])", "top level: expected an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        AdBehaviour b;
        std::string error;
        const bool ok = readAdBehaviour(Json::parse(c.text), b, error);
        if (c.error == nullptr) {
            ASSERT_TRUE(ok) << error;
            EXPECT_FALSE(b.rewarded.fills);
            EXPECT_FLOAT_EQ(b.rewarded.loadSeconds, 2.5f);
            EXPECT_EQ(b.rewarded.failLoad, std::optional<std::string>(""));
            EXPECT_FLOAT_EQ(b.rewarded.showSeconds, 12);
            EXPECT_EQ(b.rewarded.failPlay, std::optional<std::string>("codec"));
            EXPECT_TRUE(b.rewarded.closeBeforeShown);
            EXPECT_FLOAT_EQ(b.interstitial.showSeconds, 0);
            EXPECT_TRUE(b.banner.fills);
            EXPECT_FALSE(b.banner.failLoad);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_TRUE(b.rewarded.fills);  // untouched
            EXPECT_FLOAT_EQ(b.rewarded.showSeconds, AdBehaviour::rewardedDefaults().showSeconds);
        }
    }
}

struct AdsConfigFileTest : AdsTest {
    skyrook::testing::TempFolder folder{"skyrook-ads"};
    const std::filesystem::path dir = folder.path();
    void SetUp() override {
        setContentFolder(dir.string());
    }
    void TearDown() override {
        AdsTest::TearDown();
        setContentFolder("content");
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};

TEST_F(AdsConfigFileTest, ManagerReadsItsFileBeforeInitialising) {
    write("ads.json", R"({"rewarded": {"loadSeconds": 0.2, "failPlay": "codec"}})");
    auto& m = addManager();
    m.configFile = "ads.json";
    listen();
    frames(1);
    EXPECT_EQ(log.errors(), 0);
    EXPECT_EQ(m.behaviour.rewarded.failPlay, std::optional<std::string>("codec"));
    EXPECT_TRUE(log.contains((dir / "ads.json").string() + ": rewarded.failPlay: every rewarded show fails with the error \"codec\""));
    requestVideo();
    EXPECT_EQ(framesUntil("rewardedVideoLoaded(rv1)"), 2);
}

TEST_F(AdsConfigFileTest, BadFileIsOneErrorLineAndTheBehaviourStays) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"broken.json", "{\"rewarded\": {\"loadSeconds\": 1,}}"},
        {"wrong.json", R"({"rewarded": {"loadSeconds": "soon"}})"},
        {"missing.json", ""},
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        if (!text.empty()) write(name, text);
        restart();
        log.clear();
        auto& m = addManager();
        m.configFile = name;
        listen();
        frames(1);
        EXPECT_EQ(log.errors(), 1);
        EXPECT_EQ(log.count((dir / name).string() + ": "), 1);
        EXPECT_FLOAT_EQ(m.behaviour.rewarded.loadSeconds, quickBehaviour().rewarded.loadSeconds);
        EXPECT_EQ(heard.size(), 1u);  // initialised all the same
    }
}
