#pragma once
// How the offline SDK behaves: whether ads fill, how long they take and which failures to inject.
//
// The behaviour file is a JSON object with up to three sections; missing keys keep their defaults:
//
//   {
//     "banner":       { "fills": true, "loadSeconds": 1, "failLoad": null },
//     "interstitial": { "fills": true, "loadSeconds": 1, "failLoad": null, "showSeconds": 5 },
//     "rewarded":     { "fills": true, "loadSeconds": 1, "failLoad": null, "showSeconds": 30,
//                       "failPlay": null, "closeBeforeShown": false }
//   }
//
// All seconds are real seconds from 0 to kMostAdSeconds (two minutes: the longest video an ad
// network plays is well within it). A text in "failLoad" or "failPlay" injects that
// failure with the text as its error (an empty text gives a failure with an empty error); null or
// absent injects nothing. Keys outside these lists are errors.
#include <optional>
#include <string>

#include "engine/core/schema.h"

namespace sky {

constexpr float kMostAdSeconds = 120;

struct AdKindBehaviour {
    /// The ad network has an ad to give; when false a load fails with the error "no fill".
    bool fills = true;
    /// Real seconds from the request until the loaded or failed event.
    float loadSeconds = 1;
    /// When set, every load fails with this error text (before `fills` is looked at).
    std::optional<std::string> failLoad;
    /// Interstitial: real seconds on screen until dismissed. Rewarded: length of the video.
    float showSeconds = 5;
    /// Rewarded: when set, a show fails to play with this error text.
    std::optional<std::string> failPlay;
    /// Rewarded: the video is closed before it is shown (closed event, no shown event).
    bool closeBeforeShown = false;
};

struct AdBehaviour {
    AdKindBehaviour banner;
    AdKindBehaviour interstitial;
    AdKindBehaviour rewarded = rewardedDefaults();

    static AdKindBehaviour rewardedDefaults() {
        AdKindBehaviour b;
        b.showSeconds = 30;
        return b;
    }
};

/// Reads a behaviour from parsed JSON into `out`. On a mistake returns false, leaves `out` as it
/// was and sets `error` to "<json path>: <what was expected>".
bool readAdBehaviour(const Json& json, AdBehaviour& out, std::string& error);

/// Reads the behaviour file at `path` into `out`. On a mistake writes one error line per fault,
/// "<file>: <place>: <what>", leaves `out` as it was and returns false. An injected failure is a
/// warning line.
bool loadAdBehaviourFile(const std::string& path, AdBehaviour& out);

}  // namespace sky
