#pragma once
// The SDK's manager: the offline ad network behind AdSdk, one per engine (which one is in charge is
// the engine's state, engine_state.h).
//
// It sits on a shown root scene object, which it keeps across scene changes when created. A second
// manager, made when the first scene is loaded again, destroys its own object (at the end of that
// frame) and leaves the first in charge. On its first frame the manager reads its
// behaviour, initialises the SDK with `adUnits` and raises the initialised event; from then on it
// answers AdSdk's requests, raising events from its onFrame as their real-time delays run out.
// A request for an ad unit missing from `adUnits` fails to load with the error "unknown ad unit".
//
// Full-screen ads are one at a time: while an interstitial or rewarded video is on screen, another
// show is refused (an interstitial with a log line, a video with failed-to-play "an ad is already
// showing"). As on a phone, a full-screen ad takes the game's place: from the frame after it shows
// (for a video: after its shown event, which comes in a frame the game's time still runs) until it
// ends, the engine's game time is held (Engine::holdGameTime), so the game under it stands still;
// and from the show until it ends the ad has the screen (Engine::takeScreen): no press reaches the
// game under it.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/schema.h"
#include "engine/ui/ui_rect.h"
#include "kits/ads/ad_behaviour.h"
#include "kits/ads/ad_sdk.h"

namespace sky {

/// What a front end draws, as a snapshot taken by AdMediationManager::state().
struct BannerView {
    std::string adUnit;
    BannerPosition position = BannerPosition::TopCentre;
    Vec2 maxSize{0, 0};  // (width, height)
    bool loaded = false;
    bool shown = true;  // shown unless hidden by a request
    bool visible() const { return loaded && shown; }
    /// Where the banner sits on the 1280 x 720 canvas: its maximum size (320 x 50 when none is
    /// given) placed at its position.
    Rect canvasRect() const;
};
struct InterstitialView {
    std::string adUnit;
    float secondsShown = 0;  // real seconds
};
struct RewardedVideoView {
    std::string adUnit;
    float secondsLeft = 0;  // real seconds until the video ends
    std::string customData;
};
struct AdsState {
    std::vector<BannerView> banners;  // in creation order
    std::optional<InterstitialView> interstitial;
    std::optional<RewardedVideoView> rewardedVideo;
};

enum class AdRequestKind {
    Initialise,
    CreateBanner,
    ShowBanner,
    DestroyBanner,
    RequestInterstitial,
    ShowInterstitial,
    DestroyInterstitial,
    RequestRewardedVideo,
    ShowRewardedVideo,
};
const char* adRequestKindName(AdRequestKind kind);

/// One request as the SDK received it. `parameters` lists "name=value" pairs joined by "; ", texts
/// in double quotes as given, numbers in shortest form, for example
///   CreateBanner:         position=TopCentre; maxSize=320x50
///   ShowBanner:           show=false
///   RequestInterstitial:  keywords=""; userDataKeywords=""
///   RequestRewardedVideo: mediationSettings={}; keywords="a, b"; userDataKeywords="";
///                         latitude=37.7833; longitude=122.4167; customerId="c1"
///   ShowRewardedVideo:    customData=""
///   Initialise:           adUnits=["a", "b"]   (ad unit empty)
/// Destroy and ShowInterstitial requests have no parameters.
struct AdRequest {
    AdRequestKind kind;
    std::string adUnit;
    std::string parameters;
    bool operator==(const AdRequest&) const = default;
};
std::ostream& operator<<(std::ostream& out, const AdRequest& request);

class AdMediationManager : public Component {
public:
    /// Ad units the SDK is initialised with.
    std::vector<std::string> adUnits;
    /// Behaviour file, relative to the content folder; empty: `behaviour` as set in code.
    std::string configFile;
    /// The behaviour in force; replaced by the file's when `configFile` reads well.
    AdBehaviour behaviour;

    static void describe(Schema<AdMediationManager>& s);
    /// The manager in charge in the current engine, or nullptr.
    static AdMediationManager* current();

    bool initialised() const { return initialised_; }
    AdsState state() const;
    /// The front end closes the interstitial on screen: dismissed event next frame.
    void closeInterstitial();
    /// The front end closes the playing video early: closed event next frame.
    void closeRewardedVideo();
    /// Real seconds a full-screen ad is on screen before its close button shows.
    static constexpr float closeButtonDelay = 2;
    /// Closes the full-screen ad on screen as its close button does, once that button shows;
    /// false when there is none or it is too early.
    bool closeFullScreen();
    /// Every request received since initialisation or the last clear, in order.
    const std::vector<AdRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onDestroy() override;

private:
    friend class AdSdk;
    enum class Kind { Banner, Interstitial, Rewarded };
    enum class Load { Empty, Loading, Ready };
    /// One ad unit of one kind. A delayed event finds its slot by (kind, unit) again when it fires
    /// and is dropped unless the slot still holds the ticket the event was scheduled with.
    struct Slot {
        Kind kind;
        std::string adUnit;
        Load load = Load::Empty;
        unsigned ticket = 0;  // changes whenever pending work for this slot must be dropped
        // banners only
        BannerPosition position = BannerPosition::TopCentre;
        Vec2 maxSize{0, 0};
        bool shown = true;
    };
    /// A full-screen ad on screen.
    struct Showing {
        std::string adUnit;
        double startedAt = 0;  // real time
        double endsAt = 0;
        std::string customData;
        unsigned id = 0;  // a ticket: tells a stale end-of-show event from the current show
        bool announced = false;  // a video's shown event has been raised
    };
    struct Pending {
        double due;           // real time
        long long notBefore;  // first frame it may fire in: never the frame of the request
        std::function<void()> fire;
    };

    // Requests, forwarded by AdSdk.
    void createBanner(const std::string& adUnit, BannerPosition position, Vec2 maxSize);
    void showBanner(const std::string& adUnit, bool show);
    void destroyBanner(const std::string& adUnit);
    void requestInterstitial(const std::string& adUnit, const std::string& keywords, const std::string& userDataKeywords);
    void showInterstitial(const std::string& adUnit);
    void destroyInterstitial(const std::string& adUnit);
    void requestRewardedVideo(const std::string& adUnit, const MediationSettings& mediationSettings,
                              const std::string& keywords, const std::string& userDataKeywords, double latitude,
                              double longitude, const std::string& customerId);
    void showRewardedVideo(const std::string& adUnit, const std::string& customData);

    void record(AdRequestKind kind, const std::string& adUnit, std::string parameters);
    const AdKindBehaviour& behaviourOf(Kind kind) const;
    Slot* find(Kind kind, const std::string& adUnit);
    Slot& findOrAdd(Kind kind, const std::string& adUnit);
    void discard(Kind kind, const std::string& adUnit);
    void requestLoad(Kind kind, const std::string& adUnit);
    void load(Slot& slot);
    void finishLoad(Kind kind, const std::string& adUnit, unsigned ticket);
    void announceLoaded(Kind kind, const std::string& adUnit, unsigned ticket);
    /// Takes the loaded ad of the slot for a show: it must be requested again.
    void useUp(Slot& slot);
    bool fullScreenBusy() const { return interstitial_.has_value() || rewarded_.has_value(); }
    /// Takes the screen and holds the game's time while a full-screen ad shows, and gives both
    /// back when none does.
    void holdGameWhileFullScreen();
    Showing startShowing(const std::string& adUnit, float seconds, std::string customData);
    /// Ends `showing` if it is still the show of `id`, raising `ended` with its ad unit.
    void endShow(std::optional<Showing>& showing, unsigned id, const AdEvent<const std::string&>& ended);
    /// Ends `showing` now, on the front end's word; `ended` follows next frame.
    void closeShow(std::optional<Showing>& showing, const AdEvent<const std::string&>& ended, const char* what);
    unsigned newTicket() { return ++lastTicket_; }
    void schedule(double delaySeconds, std::function<void()> fire);
    template <class... Args, class... Values>
    void raiseLater(double delaySeconds, const AdEvent<Args...>& event, Values... values) {
        schedule(delaySeconds, [&event, values...] { event.raise(values...); });
    }

    bool duplicate_ = false;
    bool initialised_ = false;
    std::vector<Slot> slots_;  // in creation order
    std::optional<Showing> interstitial_;
    std::optional<Showing> rewarded_;
    unsigned lastTicket_ = 0;  // tickets and show ids are unique for the manager's life
    std::vector<Pending> pending_;  // in scheduling order
    std::vector<AdRequest> requests_;
};

}  // namespace sky
