#pragma once
// The simulated ads on screen, drawn over the game's UI from the ad kit's state: a banner strip
// where the banner sits (320 x 50 canvas units at the top centre unless asked otherwise), and
// full-screen interstitials and rewarded videos (with the video's countdown), whose close button
// shows once they have been on screen for closeDelay seconds of real time.
//
// Pointers go to the overlay before the game: a press on a full-screen ad or on a banner belongs
// to the overlay up to its release and the game never hears of it. A press and release on the
// close button close the ad through the kit. For a moment after a full-screen ad has gone
// (afterCloseGrace) the overlay still takes every press: a tap meant for the ad's close button
// that lands just after the ad ended is the ad's, not the game's (the pause button lies under it).
#include <optional>
#include <set>

#include "desktop/painter.h"
#include "engine/ui/ui_rect.h"
#include "kits/ads/ad_mediation_manager.h"

namespace sky::desktop {

class AdOverlay {
public:
    static constexpr float closeDelay = AdMediationManager::closeButtonDelay;  // real seconds
    static constexpr float afterCloseGrace = 0.5f;  // real seconds

    /// Takes this frame's state from the kit's manager (nothing to show when there is none).
    void update();
    void draw(Painter& painter) const;

    /// A press at `screen` (pixels from the bottom-left) would be the overlay's.
    bool covers(Vec2 screen) const;
    /// A pointer went down at `screen`; true when the overlay takes it.
    bool pointerDown(int id, Vec2 screen);
    /// True for a pointer the overlay took at its press, until its release.
    bool owns(int id) const { return owned_.contains(id); }
    /// A pointer went up; true when it was the overlay's. Closes the ad when it went down and up on
    /// the close button.
    bool pointerUp(int id, Vec2 screen);

    /// Closes the full-screen ad as its close button does, once that button shows; false before
    /// (or with no full-screen ad).
    bool close();

    /// An interstitial or rewarded video covers the screen.
    bool fullScreen() const { return state_.interstitial || state_.rewardedVideo; }
    /// The close button of the full-screen ad, in screen pixels; none while it is not shown.
    std::optional<Rect> closeButton() const;
    /// Visible banners' rects in screen pixels.
    std::vector<Rect> bannerRects() const;

private:
    /// Real seconds the full-screen ad has been on screen.
    float secondsShown() const;

    /// The full-screen ad went away (ended or closed) now.
    void fullScreenEnded();

    AdsState state_;
    double fullScreenEndedAt_ = -1e9;  // real time
    float videoLength_ = 0;  // real seconds, from the kit's behaviour
    std::set<int> owned_;
    std::set<int> pressedClose_;
};

}  // namespace sky::desktop
