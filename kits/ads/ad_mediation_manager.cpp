/*
 * Simulates an ad SDK: calls are recorded as requests, and outcomes arrive as events on
 * AdSdk::events(), timed and chosen by `behaviour`. Work that takes time is queued by schedule()
 * and run by onFrame(). A queued closure keeps an ad unit and ticket, or a show's id, and does
 * nothing to a slot or show that has since been replaced. A slot goes from Empty through Loading
 * to Ready and back to Empty once its ad is used, while the ad on screen lives apart in
 * `interstitial_` or `rewarded_`. Code that starts or ends a show must call
 * holdGameWhileFullScreen() afterwards.
 */
#include "kits/ads/ad_mediation_manager.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <ostream>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/std_gaps.h"
#include "engine/core/time.h"
#include "engine/scene/content_folder.h"
#include "engine/ui/canvas.h"

namespace sky {
namespace {

// The manager in charge belongs to the engine it runs in: a new engine has none.
struct ManagerInCharge {
    AdMediationManager* manager = nullptr;
};

// Delays compare accumulated real time; allow for float drift over many small frames.
constexpr double kTimeSlack = 1e-7;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

template <class Number>
std::string number(Number value) {
    return sky::shortestText(value);
}

std::string joined(const std::vector<std::string>& items, const char* separator, std::string (*format)(const std::string&)) {
    std::string out;
    // The separator goes in front of an item once `out` holds text, so none trails: a and b with
    // quoted() and ", " become "a", "b".
    for (const auto& item : items) out += (out.empty() ? "" : separator) + format(item);
    return out;
}

std::string asIs(const std::string& text) { return text; }

}  // namespace

const char* adRequestKindName(AdRequestKind kind) {
    switch (kind) {
        case AdRequestKind::Initialise: return "Initialise";
        case AdRequestKind::CreateBanner: return "CreateBanner";
        case AdRequestKind::ShowBanner: return "ShowBanner";
        case AdRequestKind::DestroyBanner: return "DestroyBanner";
        case AdRequestKind::RequestInterstitial: return "RequestInterstitial";
        case AdRequestKind::ShowInterstitial: return "ShowInterstitial";
        case AdRequestKind::DestroyInterstitial: return "DestroyInterstitial";
        case AdRequestKind::RequestRewardedVideo: return "RequestRewardedVideo";
        case AdRequestKind::ShowRewardedVideo: return "ShowRewardedVideo";
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new kind has no name here.
    return "?";
}

std::ostream& operator<<(std::ostream& out, const AdRequest& request) {
    return out << adRequestKindName(request.kind) << " \"" << request.adUnit << "\" " << request.parameters;
}

void AdMediationManager::describe(Schema<AdMediationManager>& s) {
    s.field("adUnits", &AdMediationManager::adUnits).field("configFile", &AdMediationManager::configFile);
}

AdMediationManager* AdMediationManager::current() { return engineState<ManagerInCharge>().manager; }

// ---- lifetime ----

void AdMediationManager::onCreate() {
    // A reference into the engine's state, so the assignment below registers this manager for
    // current().
    AdMediationManager*& inCharge = engineState<ManagerInCharge>().manager;
    if (inCharge != nullptr && inCharge != this) {
        // The flag makes onStart() and the screen handling do nothing should they still run on the
        // object after destroy() was asked for.
        duplicate_ = true;
        Log::info(object().path() + ": an ad mediation manager is already running; this one removes itself");
        object().destroy();
        return;
    }
    inCharge = this;
    object().keepAcrossScenes();
}

void AdMediationManager::onStart() {
    if (duplicate_) return;
    // The result is not needed: a faulty file has been logged and leaves `behaviour` as it was,
    // and the SDK initialises all the same. An empty `configFile` skips the reading.
    if (!configFile.empty()) loadAdBehaviourFile((std::filesystem::path(contentFolder()) / configFile).string(), behaviour);
    initialised_ = true;
    record(AdRequestKind::Initialise, "", "adUnits=[" + joined(adUnits, ", ", quoted) + "]");
    const std::string units = joined(adUnits, ", ", asIs);
    Log::info("ads: SDK initialised with ad units: " + units);
    AdSdk::events().sdkInitialised.raise(units);
}

void AdMediationManager::onFrame() {
    const double now = Time::unscaledTime();
    const long long frame = Time::frame();
    // Take out what is due first: events fired now may schedule more, which wait for a later frame.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Both conditions must hold. The frame test keeps a zero delay from firing in the frame
        // that scheduled it, and the slack lets a timer fire whose accumulated time falls a hair
        // short of its due time.
        if (frame >= it->notBefore && it->due <= now + kTimeSlack) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Order follows the due time, not the order of scheduling. Being stable, the sort keeps ties
    // as they were queued, so for a video of 0 seconds the shown event still comes before the
    // closed one.
    std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
    // The closures run from the local list, so a handler that schedules more work may grow
    // `pending_` without disturbing the one running.
    for (auto& p : due) p.fire();
    holdGameWhileFullScreen();
}

void AdMediationManager::holdGameWhileFullScreen() {
    if (duplicate_ || !Engine::exists()) return;
    Engine::current().takeScreen(fullScreenBusy());
    // An interstitial holds game time from the moment it starts, a rewarded video only once its
    // shown event has been due, which sets `announced`. The screen is taken without waiting for
    // that. Both calls pass the current state, so repeating them each frame also releases the hold
    // when nothing is showing.
    Engine::current().holdGameTime(interstitial_.has_value() || (rewarded_ && rewarded_->announced));
}

void AdMediationManager::onDestroy() {
    AdMediationManager*& inCharge = engineState<ManagerInCharge>().manager;
    // A duplicate that removes itself must not release the screen or the game time held by the
    // manager in charge.
    if (inCharge != this) return;
    inCharge = nullptr;
    if (!Engine::exists()) return;
    Engine::current().holdGameTime(false);
    Engine::current().takeScreen(false);
}

void AdMediationManager::schedule(double delaySeconds, std::function<void()> fire) {
    // A delay of 0 means the next frame at the earliest: scheduled in frame 10, it can fire from
    // frame 11 on. Callers can thus finish their own work before the event reaches them.
    pending_.push_back({Time::unscaledTime() + delaySeconds, Time::frame() + 1, std::move(fire)});
}

void AdMediationManager::record(AdRequestKind kind, const std::string& adUnit, std::string parameters) {
    requests_.push_back({kind, adUnit, std::move(parameters)});
}

// ---- loading ----

const AdKindBehaviour& AdMediationManager::behaviourOf(Kind kind) const {
    switch (kind) {
        case Kind::Banner: return behaviour.banner;
        case Kind::Interstitial: return behaviour.interstitial;
        // Leaves the switch for the return below, which also gives the compiler a return on every
        // path.
        case Kind::Rewarded: break;
    }
    return behaviour.rewarded;
}

AdMediationManager::Slot* AdMediationManager::find(Kind kind, const std::string& adUnit) {
    for (auto& s : slots_)
        if (s.kind == kind && s.adUnit == adUnit) return &s;
    return nullptr;
}

AdMediationManager::Slot& AdMediationManager::findOrAdd(Kind kind, const std::string& adUnit) {
    if (Slot* s = find(kind, adUnit)) return *s;
    slots_.push_back({kind, adUnit});
    return slots_.back();
}

void AdMediationManager::discard(Kind kind, const std::string& adUnit) {
    // Timers still queued for the slot need no cancelling, as they look it up again and find
    // nothing.
    std::erase_if(slots_, [&](const Slot& s) { return s.kind == kind && s.adUnit == adUnit; });
}

void AdMediationManager::requestLoad(Kind kind, const std::string& adUnit) {
    Slot& s = findOrAdd(kind, adUnit);
    switch (s.load) {
        case Load::Loading:
            // The load under way answers this request too, so two requests in a row give one
            // loaded or failed event.
            Log::info("ads: ad unit " + adUnit + " is already loading; the request adds nothing");
            return;
        case Load::Ready:
            // An ad that is already there is announced again instead of loaded again. The ticket
            // ties the announcement to this very ad, so it is dropped if the ad is shown or
            // destroyed before the next frame.
            schedule(0, [this, kind, adUnit, ticket = s.ticket] { announceLoaded(kind, adUnit, ticket); });
            return;
        case Load::Empty:
            load(s);
            return;
    }
}

void AdMediationManager::load(Slot& slot) {
    slot.load = Load::Loading;
    // A fresh ticket disowns an earlier load of the same slot. If a banner is created twice within
    // its loading time, the first timer finds another ticket and only the second one finishes the
    // load.
    slot.ticket = newTicket();
    schedule(behaviourOf(slot.kind).loadSeconds,
             [this, kind = slot.kind, adUnit = slot.adUnit, ticket = slot.ticket] { finishLoad(kind, adUnit, ticket); });
}

void AdMediationManager::finishLoad(Kind kind, const std::string& adUnit, unsigned ticket) {
    Slot* s = find(kind, adUnit);
    // The slot may have been destroyed, used or loaded anew since the timer was set; then this
    // result belongs to nobody.
    if (s == nullptr || s->ticket != ticket || s->load != Load::Loading) return;
    const AdKindBehaviour& b = behaviourOf(kind);
    std::optional<std::string> error;
    // The first reason that applies wins: an unlisted ad unit fails as such even when `failLoad`
    // is set, and `failLoad` comes before `fills`.
    if (std::find(adUnits.begin(), adUnits.end(), adUnit) == adUnits.end()) {
        Log::warning("ads: ad unit " + adUnit + " is not among the ad units the SDK was initialised with");
        error = "unknown ad unit";
    } else if (b.failLoad) {
        error = b.failLoad;
    } else if (!b.fills) {
        error = "no fill";
    }
    if (!error) {
        s->load = Load::Ready;
        announceLoaded(kind, adUnit, ticket);
        return;
    }
    // The state is settled before the event goes out, so a handler that asks again at once finds
    // an empty slot and starts a new load.
    s->load = Load::Empty;
    AdEvents& events = AdSdk::events();
    switch (kind) {
        case Kind::Banner: events.bannerFailed.raise(adUnit, *error); break;
        case Kind::Interstitial: events.interstitialFailed.raise(adUnit, *error); break;
        case Kind::Rewarded: events.rewardedVideoFailed.raise(adUnit, *error); break;
    }
}

void AdMediationManager::announceLoaded(Kind kind, const std::string& adUnit, unsigned ticket) {
    const Slot* s = find(kind, adUnit);
    if (s == nullptr || s->ticket != ticket || s->load != Load::Ready) return;
    AdEvents& events = AdSdk::events();
    switch (kind) {
        // For a banner the event carries the height asked for in createBanner(), which is 0 if
        // that was 0, not the fallback height canvasRect() uses.
        case Kind::Banner: events.bannerLoaded.raise(adUnit, s->maxSize.y); break;
        case Kind::Interstitial: events.interstitialLoaded.raise(adUnit); break;
        case Kind::Rewarded: events.rewardedVideoLoaded.raise(adUnit); break;
    }
}

void AdMediationManager::useUp(Slot& slot) {
    slot.load = Load::Empty;
    // Together with the empty state, the new ticket stops a repeated loaded announcement still in
    // the queue for the ad just spent.
    slot.ticket = newTicket();
}

// ---- banners ----

void AdMediationManager::createBanner(const std::string& adUnit, BannerPosition position, Vec2 maxSize) {
    record(AdRequestKind::CreateBanner, adUnit,
           std::string("position=") + bannerPositionName(position) + "; maxSize=" + number(maxSize.x) + "x" +
               number(maxSize.y));
    Slot& s = findOrAdd(Kind::Banner, adUnit);
    s.position = position;
    s.maxSize = maxSize;
    s.shown = true;
    // Loads without asking whether the slot already holds a banner, unlike requestLoad(): a second
    // call takes over the new position and size, and the banner is not ready again until this load
    // ends.
    load(s);
}

void AdMediationManager::showBanner(const std::string& adUnit, bool show) {
    record(AdRequestKind::ShowBanner, adUnit, show ? "show=true" : "show=false");
    if (Slot* s = find(Kind::Banner, adUnit)) {
        // Only visibility changes. The load goes on, so a banner hidden while loading still raises
        // its event and can be shown later.
        s->shown = show;
    } else {
        Log::info("ads: no banner was created for ad unit " + adUnit);
    }
}

void AdMediationManager::destroyBanner(const std::string& adUnit) {
    record(AdRequestKind::DestroyBanner, adUnit, "");
    discard(Kind::Banner, adUnit);
}

// ---- interstitials ----

void AdMediationManager::requestInterstitial(const std::string& adUnit, const std::string& keywords,
                                             const std::string& userDataKeywords) {
    record(AdRequestKind::RequestInterstitial, adUnit,
           "keywords=" + quoted(keywords) + "; userDataKeywords=" + quoted(userDataKeywords));
    requestLoad(Kind::Interstitial, adUnit);
}

void AdMediationManager::showInterstitial(const std::string& adUnit) {
    record(AdRequestKind::ShowInterstitial, adUnit, "");
    Slot* s = find(Kind::Interstitial, adUnit);
    if (s == nullptr || s->load != Load::Ready) {
        // A refused interstitial raises no event, only this line, so a caller must not wait for a
        // dismissal.
        Log::info("ads: interstitial " + adUnit + " is not loaded; nothing is shown");
        return;
    }
    if (fullScreenBusy()) {
        Log::info("ads: interstitial " + adUnit + " is not shown: an ad is already showing");
        return;
    }
    // Spent only after both checks, so an interstitial refused because another ad is showing stays
    // ready for a later try.
    useUp(*s);
    interstitial_ = startShowing(adUnit, behaviour.interstitial.showSeconds, "");
    holdGameWhileFullScreen();
    const auto& dismissed = AdSdk::events().interstitialDismissed;
    // The id names this one show. If it is closed early, the timer finds no show or a different
    // one and does nothing.
    schedule(behaviour.interstitial.showSeconds,
             [this, id = interstitial_->id, &dismissed] { endShow(interstitial_, id, dismissed); });
}

void AdMediationManager::destroyInterstitial(const std::string& adUnit) {
    record(AdRequestKind::DestroyInterstitial, adUnit, "");
    // Drops the loaded or loading ad only; an interstitial already on screen is held in
    // `interstitial_` and runs on.
    discard(Kind::Interstitial, adUnit);
}

void AdMediationManager::closeInterstitial() {
    closeShow(interstitial_, AdSdk::events().interstitialDismissed, "interstitial");
}

// ---- rewarded videos ----

void AdMediationManager::requestRewardedVideo(const std::string& adUnit, const MediationSettings& mediationSettings,
                                              const std::string& keywords, const std::string& userDataKeywords,
                                              double latitude, double longitude, const std::string& customerId) {
    std::vector<std::string> settings;
    for (const auto& [name, value] : mediationSettings) settings.push_back(name + "=" + quoted(value));
    record(AdRequestKind::RequestRewardedVideo, adUnit,
           "mediationSettings={" + joined(settings, ", ", asIs) + "}; keywords=" + quoted(keywords) +
               "; userDataKeywords=" + quoted(userDataKeywords) + "; latitude=" + number(latitude) +
               "; longitude=" + number(longitude) + "; customerId=" + quoted(customerId));
    requestLoad(Kind::Rewarded, adUnit);
}

void AdMediationManager::showRewardedVideo(const std::string& adUnit, const std::string& customData) {
    record(AdRequestKind::ShowRewardedVideo, adUnit, "customData=" + quoted(customData));
    AdEvents& events = AdSdk::events();
    Slot* s = find(Kind::Rewarded, adUnit);
    if (s == nullptr || s->load != Load::Ready) {
        // Unlike an interstitial, a refused video reports back with an event, so the game can tell
        // the player that no reward is coming. The ad is not spent by either refusal.
        raiseLater(0, events.rewardedVideoFailedToPlay, adUnit, std::string("not ready"));
        return;
    }
    if (fullScreenBusy()) {
        raiseLater(0, events.rewardedVideoFailedToPlay, adUnit, std::string("an ad is already showing"));
        return;
    }
    // The ad is spent before the injected outcomes are looked at, so a video that fails to play or
    // closes early has to be requested again. Of the two, `failPlay` goes first.
    useUp(*s);
    const AdKindBehaviour& b = behaviour.rewarded;
    if (b.failPlay) {
        raiseLater(0, events.rewardedVideoFailedToPlay, adUnit, *b.failPlay);
    } else if (b.closeBeforeShown) {
        raiseLater(0, events.rewardedVideoClosed, adUnit);
    } else {
        rewarded_ = startShowing(adUnit, b.showSeconds, customData);
        holdGameWhileFullScreen();
        // The game hears that the video is on screen in a frame of its own time (a grant of more
        // time reads the clock there); the hold follows from the next frame.
        schedule(0, [this, id = rewarded_->id, &events, adUnit] {
            // The video may have been closed since it was started. The id check then leaves any
            // other video's flag alone, while the shown event is raised either way.
            if (rewarded_ && rewarded_->id == id) rewarded_->announced = true;
            events.rewardedVideoShown.raise(adUnit);
        });
        schedule(b.showSeconds, [this, id = rewarded_->id, &events] { endShow(rewarded_, id, events.rewardedVideoClosed); });
    }
}

void AdMediationManager::closeRewardedVideo() {
    closeShow(rewarded_, AdSdk::events().rewardedVideoClosed, "rewarded video");
}

// ---- full-screen shows ----

AdMediationManager::Showing AdMediationManager::startShowing(const std::string& adUnit, float seconds,
                                                             std::string customData) {
    const double now = Time::unscaledTime();
    // The id comes from the same counter as the load tickets. With a start at 12 and a length of
    // 30 seconds, `endsAt` is 42.
    return {adUnit, now, now + seconds, std::move(customData), newTicket()};
}

void AdMediationManager::endShow(std::optional<Showing>& showing, unsigned id, const AdEvent<const std::string&>& ended) {
    if (!showing || showing->id != id) return;
    // Copied because reset() destroys the text that the event is about to hand out.
    const std::string adUnit = showing->adUnit;
    showing.reset();
    // The show is cleared and the game released before the event, so a handler already sees the
    // screen free and may start the next ad.
    holdGameWhileFullScreen();
    ended.raise(adUnit);
}

void AdMediationManager::closeShow(std::optional<Showing>& showing, const AdEvent<const std::string&>& ended,
                                   const char* what) {
    if (!showing) {
        Log::info(std::string("ads: no ") + what + " is on screen to close");
        return;
    }
    const std::string adUnit = showing->adUnit;
    showing.reset();
    holdGameWhileFullScreen();
    // The show ends at once, but its event goes through raiseLater() instead of being raised
    // inside the caller's own call. The end timer still queued finds its id gone, so the event is
    // not raised twice.
    raiseLater(0, ended, adUnit);
}

// ---- what a front end sees ----

bool AdMediationManager::closeFullScreen() {
    // With no show the start counts as 0, which gives a meaningless time; the busy test below
    // rejects that case.
    const double shownFor = Time::unscaledTime() - (interstitial_ ? interstitial_->startedAt : rewarded_ ? rewarded_->startedAt : 0);
    // False tells the caller that nothing was closed, either because no ad is up or because
    // `closeButtonDelay` has not passed. With a delay of 5, a press after 4 seconds is refused and
    // one after 5 is accepted.
    if (!fullScreenBusy() || shownFor < closeButtonDelay) return false;
    interstitial_ ? closeInterstitial() : closeRewardedVideo();
    return true;
}

AdsState AdMediationManager::state() const {
    const double now = Time::unscaledTime();
    AdsState out;
    for (const auto& s : slots_)
        if (s.kind == Kind::Banner) out.banners.push_back({s.adUnit, s.position, s.maxSize, s.load == Load::Ready, s.shown});
    if (interstitial_) out.interstitial = InterstitialView{interstitial_->adUnit, static_cast<float>(now - interstitial_->startedAt)};
    if (rewarded_)
        out.rewardedVideo = RewardedVideoView{rewarded_->adUnit, static_cast<float>(std::max(0.0, rewarded_->endsAt - now)),
                                              rewarded_->customData};
    return out;
}

Rect BannerView::canvasRect() const {
    // Both sides must be positive for the asked size to count; 300 by 0 falls back to 320 by 50 as
    // a whole.
    const Vec2 size = maxSize.x > 0 && maxSize.y > 0 ? maxSize : Vec2{320, 50};
    const Vec2 canvas = canvasSize;
    const float left = 0, centreX = (canvas.x - size.x) * 0.5f, right = canvas.x - size.x;
    // The origin is the bottom left with y pointing up. On a canvas of 1000 by 600, a 320 by 50
    // banner at the top centre starts at x = (1000 - 320) * 0.5 = 340 and y = 600 - 50 = 550.
    const float top = canvas.y - size.y, bottom = 0, middle = (canvas.y - size.y) * 0.5f;
    switch (position) {
        case BannerPosition::TopLeft: return {{left, top}, size};
        case BannerPosition::TopCentre: return {{centreX, top}, size};
        case BannerPosition::TopRight: return {{right, top}, size};
        case BannerPosition::Centre: return {{centreX, middle}, size};
        case BannerPosition::BottomLeft: return {{left, bottom}, size};
        case BannerPosition::BottomCentre: return {{centreX, bottom}, size};
        case BannerPosition::BottomRight: return {{right, bottom}, size};
    }
    // A position outside the enum is placed like TopCentre.
    return {{centreX, top}, size};
}

}  // namespace sky
