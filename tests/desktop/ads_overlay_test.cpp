// The simulated ads over the game: drawn from the kit's state, and their pointers kept from the
// game's UI underneath.
#include <filesystem>
#include <fstream>

#include "desktop/ad_overlay.h"
#include "kits/ads/ad_mediation_manager.h"
#include "kits/ads/ad_sdk.h"
#include "tests/desktop/desktop_fixture.h"

using namespace sky;
using namespace sky::desktop::testing;

namespace {

const Rgb kCard{237, 240, 245};
const Rgb kBanner{250, 250, 235};

class AdsOverlayTest : public DesktopTest {
protected:
    AdMediationManager* manager = nullptr;
    int gameClicks = 0;
    Button* under = nullptr;  // a game button under the ad's close button

    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AdMediationManager& m = engine.scene().create("AdSdk").add<AdMediationManager>();
        m.adUnits = {"banner", "inter", "video"};
        m.behaviour.banner.loadSeconds = 0.1f;
        m.behaviour.interstitial.loadSeconds = 0.1f;
        m.behaviour.interstitial.showSeconds = 30;
        m.behaviour.rewarded.loadSeconds = 0.1f;
        m.behaviour.rewarded.showSeconds = 30;
        manager = &m;
        SceneObject& ui = canvas();
        under = &button(ui, "UnderClose", {1100, 540}, {180, 180}, {0, 1, 0, 1}, &gameClicks);
        frames(2);  // the manager initialises on its first frame
    }
    void TearDown() override { AdSdk::events().clear(); }

    void clickAt(Vec2 screen) {
        pushMouse(SDL_MOUSEBUTTONDOWN, screen);
        frames();
        pushMouse(SDL_MOUSEBUTTONUP, screen);
        frames();
    }
    // The middle of the close button, where it shows after the delay, and a point of its disc
    // below the cross drawn on it.
    static Vec2 closeButtonCentre() { return canvasToScreen(canvasSize - Vec2(24 + 32)); }
    static Vec2 closeButtonDisc() { return closeButtonCentre() - Vec2(0, 22 * canvasScale()); }
    static int framesFor(float seconds) { return static_cast<int>(std::ceil(seconds / kFrame)); }
};

}  // namespace

TEST_F(AdsOverlayTest, BannerStripSitsAtTheTopCentreAndKeepsItsPressesFromTheGame) {
    SceneObject& ui = *engine.scene().find("Canvas");
    int clicks = 0;
    button(ui, "UnderBanner", {600, 680}, {80, 40}, {0, 1, 0, 1}, &clicks);
    AdSdk::createBanner("banner", BannerPosition::TopCentre, {320, 50});
    const desktop::Pixels p = frames(framesFor(0.3f));
    EXPECT_TRUE(near(rgbAt(p, canvasToScreen({640 - 150, 720 - 25})), kBanner, 8));
    EXPECT_TRUE(near(rgbAt(p, canvasToScreen({640 + 150, 720 - 25})), kBanner, 8));
    EXPECT_FALSE(near(rgbAt(p, canvasToScreen({640 - 170, 720 - 25})), kBanner, 8));
    EXPECT_FALSE(near(rgbAt(p, canvasToScreen({640, 720 - 60})), kBanner, 8));

    clickAt(canvasToScreen({610, 700}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(AdsOverlayTest, FullScreenAdsCloseOnlyByTheirButtonAfterTheDelay) {
    struct Case {
        const char* kind;
        void (*request)();
        void (*show)();
        bool (*onScreen)(const AdsState&);
    };
    const Case cases[] = {
        {"interstitial", [] { AdSdk::requestInterstitial("inter", "", ""); }, [] { AdSdk::showInterstitial("inter"); },
         [](const AdsState& s) { return s.interstitial.has_value(); }},
        {"rewarded video", [] { AdSdk::requestRewardedVideo("video", {}, "", "", 0, 0, ""); },
         [] { AdSdk::showRewardedVideo("video"); }, [](const AdsState& s) { return s.rewardedVideo.has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        c.request();
        frames(framesFor(0.3f));
        c.show();
        const desktop::Pixels shown = frames(2);
        ASSERT_TRUE(c.onScreen(manager->state()));
        EXPECT_TRUE(near(rgbAt(shown, {640, 360}), kCard, 8)) << rgbAt(shown, {640, 360});
        EXPECT_FALSE(near(rgbAt(shown, closeButtonDisc()), kCard, 8));  // no close button yet

        clickAt(closeButtonCentre());  // too early: nothing to close, and the game hears nothing
        EXPECT_TRUE(c.onScreen(manager->state()));
        EXPECT_EQ(gameClicks, 0);

        const desktop::Pixels later = frames(framesFor(desktop::AdOverlay::closeDelay));
        EXPECT_TRUE(near(rgbAt(later, closeButtonDisc()), kCard, 8)) << rgbAt(later, closeButtonDisc());
        clickAt(closeButtonCentre());
        EXPECT_FALSE(c.onScreen(manager->state()));
        EXPECT_EQ(gameClicks, 0);
        EXPECT_FALSE(under->pressed());
    }
}

// A tap aimed at the video's close button that lands just after the video ended by itself is the
// ad's: the pause button under it hears nothing. A moment later the game has its screen back.
TEST_F(AdsOverlayTest, ATapJustAfterAFullScreenAdEndedStaysWithTheAd) {
    manager->behaviour.rewarded.showSeconds = 1;
    AdSdk::requestRewardedVideo("video", {}, "", "", 0, 0, "");
    frames(framesFor(0.3f));
    AdSdk::showRewardedVideo("video");
    frames(2);
    ASSERT_TRUE(manager->state().rewardedVideo);
    for (int i = 0; i < framesFor(2) && manager->state().rewardedVideo; ++i) frames();
    ASSERT_FALSE(manager->state().rewardedVideo);
    clickAt(closeButtonCentre());
    EXPECT_EQ(gameClicks, 0) << "the tap meant for the ad's close reached the game";
    frames(framesFor(desktop::AdOverlay::afterCloseGrace));
    clickAt(closeButtonCentre());
    EXPECT_EQ(gameClicks, 1);
}

// A key of the key map is a tap on its control: a full-screen ad in front takes it.
TEST_F(AdsOverlayTest, KeysDoNotReachTheGameUnderAFullScreenAd) {
    const auto file = std::filesystem::path(::testing::TempDir()) / "keymap_under_ad.json";
    std::ofstream(file) << R"({"keys": [{"key": "P", "press": "Canvas/UnderClose"}]})";
    ASSERT_NO_FATAL_FAILURE(reopen(1280, 720, file));
    AdSdk::requestInterstitial("inter", "", "");
    frames(framesFor(0.3f));
    AdSdk::showInterstitial("inter");
    frames(2);
    ASSERT_TRUE(manager->state().interstitial);
    pushKey(SDL_KEYDOWN, SDLK_p);
    pushKey(SDL_KEYUP, SDLK_p);
    frames(3);
    EXPECT_EQ(gameClicks, 0);
}
