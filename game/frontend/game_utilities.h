#pragma once
// The game's identity and its outside links: the store page for rating, more apps, privacy.
//
// The web hosts of the store and of the publisher come from <content>/config/links.json, read at
// the first link opened:
//   {"storeHost": "play.example.com", "publisherHost": "www.example.com"}
// Both must be plain host names. A missing or malformed file is reported once (file and place);
// the links that need a host then open nothing. Pages are opened over https.
#include <string>

#include "engine/core/schema.h"

namespace skyrook {

/// Static apart from being a (field-less) component a scene may carry.
class GameUtilities : public sky::Component {
public:
    static inline std::string GAME_NAME = "Skyrook";
    /// The application id in the platform's store; the store page's "id".
    static inline std::string PACKAGE_NAME = "com.quillfen.skyrook";
    static inline std::string MORE_APPS_URL;
    static inline std::string PRIVACY_URL;

    /// Opens https://<storeHost>/store/apps/details?id=<PACKAGE_NAME>.
    static void rateUsLink();
    /// Opens `MORE_APPS_URL`; an empty address opens nothing (a log line).
    static void moreAppsLink();
    /// Opens `PRIVACY_URL`; an empty address opens nothing (a log line).
    static void PrivacyPolicyLink();
    /// Opens the publisher's privacy-policy page, https://<publisherHost>/categories.php (the
    /// settings panel's privacy button).
    static void privacyPolicyPage();

    /// The link hosts are read again at the next link (tests).
    static void forgetConfiguration();
    /// Reads links.json afresh, as the links do; false after its faults were logged.
    static bool checkConfigFile();

    static void describe(sky::Schema<GameUtilities>&) {}
};

}  // namespace skyrook
