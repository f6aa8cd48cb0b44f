/*
 * Keeps a copy of the ad kit's state, taken by update(), and answers both drawing and pointer
 * questions from it, so that what is pressed is what was last drawn. Layout is worked out in
 * canvas units with y upwards, then turned into pixels by toScreen(). The rect from closeButton()
 * doubles as permission to close: draw(), the pointer methods and close() all ask it. A press that
 * covers() accepts is recorded by pointer id, and its release is judged by that record, not by
 * what is on screen by then.
 */
#include "desktop/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"

namespace sky::desktop {
namespace {

const Vec2 kCardSize{880, 460};
constexpr float kCloseSize = 64;
constexpr float kCloseMargin = 24;
const Color kShade{0.03f, 0.03f, 0.05f, 0.94f};
const Color kCard{0.93f, 0.94f, 0.96f, 1};
const Color kInk{0.12f, 0.13f, 0.16f, 1};
const Color kSoftInk{0.40f, 0.42f, 0.46f, 1};
const Color kAccent{0.20f, 0.56f, 0.95f, 1};
const Color kBanner{0.98f, 0.98f, 0.92f, 1};

Rect toScreen(Vec2 canvasMin, Vec2 canvasSize) {
    return {canvasToScreen(canvasMin), canvasSize * canvasScale()};
}

// Font sizes are whole pixels, rounded to the nearest: 24 units at a scale of 0.7 are 16.8, so 17.
int pixels(float canvasUnits) { return static_cast<int>(std::lround(canvasUnits * canvasScale())); }

void drawCard(Painter& painter, const std::string& title, const std::string& adUnit) {
    const Vec2 cardMin = (canvasSize - kCardSize) * 0.5f;
    const Rect card = toScreen(cardMin, kCardSize);
    painter.rect(card.min, card.size, kCard, Shape::Rounded, 18 * canvasScale());
    // Measured down from the card's top: the box starts 130 units below it and is 90 high, which
    // leaves 40 above the title.
    painter.text(title, canvasToScreen(cardMin + Vec2{0, kCardSize.y - 130}), Vec2{kCardSize.x, 90} * canvasScale(),
                 pixels(52), kInk);
    painter.text("Test ad \xC2\xB7 " + adUnit, canvasToScreen(cardMin + Vec2{0, kCardSize.y - 190}),
                 Vec2{kCardSize.x, 50} * canvasScale(), pixels(24), kSoftInk);
}

}  // namespace

void AdOverlay::update() {
    const AdMediationManager* manager = AdMediationManager::current();
    // fullScreen() reads state_, so the old answer has to be taken before the copy is replaced.
    // The comparison catches an ad that ended by itself; close() has already emptied state_ and
    // started the grace period.
    const bool wasFullScreen = fullScreen();
    state_ = manager != nullptr ? manager->state() : AdsState{};
    if (wasFullScreen && !fullScreen()) fullScreenEnded();
    videoLength_ = manager != nullptr ? manager->behaviour.rewarded.showSeconds : 0;
}

float AdOverlay::secondsShown() const {
    if (state_.interstitial) return state_.interstitial->secondsShown;
    // The kit counts a video down, so the time shown is the rest: 11 s left of 15 means 4 s shown.
    if (state_.rewardedVideo) return videoLength_ - state_.rewardedVideo->secondsLeft;
    return 0;
}

std::optional<Rect> AdOverlay::closeButton() const {
    if (!fullScreen() || secondsShown() < closeDelay) return std::nullopt;
    // 64 + 24 = 88 units in from the right and top edges.
    const Vec2 min = canvasSize - Vec2(kCloseSize + kCloseMargin);
    return toScreen(min, Vec2(kCloseSize));
}

std::vector<Rect> AdOverlay::bannerRects() const {
    std::vector<Rect> out;
    for (const BannerView& b : state_.banners)
        if (b.visible()) out.push_back(toScreen(b.canvasRect().min, b.canvasRect().size));
    return out;
}

void AdOverlay::draw(Painter& painter) const {
    for (const Rect& r : bannerRects()) {
        painter.rect(r.min, r.size, kBanner, Shape::Plain);
        painter.rect(r.min, {r.size.x, std::max(2.0f, canvasScale() * 2)}, kAccent);
        painter.text("Test ad banner", r.min, r.size, pixels(20), kInk);
    }
    if (!fullScreen()) return;

    painter.rect({0, 0}, {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, kShade);
    if (state_.interstitial) {
        drawCard(painter, "Interstitial ad", state_.interstitial->adUnit);
    } else {
        // There is a full-screen ad and it is no interstitial, so the optional holds a video.
        const RewardedVideoView& video = *state_.rewardedVideo;
        drawCard(painter, "Rewarded video", video.adUnit);
        // Rounded up, so 3.2 s left reads 4 and 0 appears only when nothing is left.
        const int left = static_cast<int>(std::ceil(video.secondsLeft));
        const Vec2 cardMin = (canvasSize - kCardSize) * 0.5f;
        painter.text("Reward in " + std::to_string(left) + " s", canvasToScreen(cardMin + Vec2{0, 150}),
                     Vec2{kCardSize.x, 60} * canvasScale(), pixels(36), kInk);
        const Vec2 barMin = cardMin + Vec2{80, 90}, barSize{kCardSize.x - 160, 18};
        const Rect bar = toScreen(barMin, barSize);
        // With 6 s left of 15 the bar is 0.6 full. An unknown length (0) gives a full bar instead
        // of a division by zero.
        const float done = videoLength_ > 0 ? std::clamp(1 - video.secondsLeft / videoLength_, 0.0f, 1.0f) : 1;
        painter.rect(bar.min, bar.size, kSoftInk, Shape::Rounded, bar.size.y * 0.5f);
        painter.rect(bar.min, bar.size, kAccent, Shape::Rounded, bar.size.y * 0.5f, done);
    }
    if (const auto close = closeButton()) {
        painter.rect(close->min, close->size, kCard, Shape::Round);
        painter.text("\xE2\x9C\x95", close->min, close->size, pixels(36), kInk);  // a cross
    } else {
        const int wait = static_cast<int>(std::ceil(closeDelay - secondsShown()));
        // The box is 260 wide and starts 284 from the right edge, so its right-aligned text ends
        // where the close button will.
        const Vec2 min = canvasSize - Vec2{260 + kCloseMargin, kCloseSize + kCloseMargin};
        painter.text("Close in " + std::to_string(std::max(wait, 1)), canvasToScreen(min),
                     Vec2{260, kCloseSize} * canvasScale(), pixels(26), kCard, TextAlignment::MiddleRight);
    }
}

void AdOverlay::fullScreenEnded() { fullScreenEndedAt_ = Time::unscaledTime(); }

bool AdOverlay::covers(Vec2 screen) const {
    // The start value of -1e9 keeps the grace period from applying before any ad has been shown.
    if (fullScreen() || Time::unscaledTime() - fullScreenEndedAt_ < afterCloseGrace) return true;
    const auto banners = bannerRects();
    return std::any_of(banners.begin(), banners.end(), [&](const Rect& r) { return r.contains(screen); });
}

bool AdOverlay::pointerDown(int id, Vec2 screen) {
    if (!covers(screen)) return false;
    owned_.insert(id);
    // Remembered only if the button shows at the press: holding a finger there until it appears
    // does not close the ad.
    if (const auto close = closeButton(); close && close->contains(screen)) pressedClose_.insert(id);
    return true;
}

bool AdOverlay::pointerUp(int id, Vec2 screen) {
    if (owned_.erase(id) == 0) return false;
    // Both records go before anything is decided, so a later pointer with the same id starts
    // afresh.
    const bool wasOnClose = pressedClose_.erase(id) > 0;
    if (const auto button = closeButton(); wasOnClose && button && button->contains(screen)) close();
    return true;
}

bool AdOverlay::close() {
    AdMediationManager* manager = AdMediationManager::current();
    // closeButton() is also empty without a full-screen ad, so this one test covers both refusals.
    if (!closeButton() || manager == nullptr) return false;
    if (state_.interstitial) {
        manager->closeInterstitial();
    } else if (state_.rewardedVideo) {
        manager->closeRewardedVideo();
    }
    // Emptied here instead of at the next update(), so that fullScreen() is false at once and the
    // same ad cannot be closed twice.
    state_.interstitial.reset();
    state_.rewardedVideo.reset();
    fullScreenEnded();
    return true;
}

}  // namespace sky::desktop
