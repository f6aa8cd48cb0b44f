/*
 * Turns a behaviour file into AdBehaviour values and rejects it whole on the first mistake in its
 * content. loadAdBehaviourFile() parses the file and does the logging, readAdBehaviour() walks the
 * sections, and readSection() checks the keys of one section. Mistakes travel upwards as text,
 * each level putting its own part of the place in front. Values are read into a copy, which
 * replaces the caller's behaviour only when the whole document was accepted.
 */
#include "kits/ads/ad_behaviour.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/json_file.h"
#include "engine/scene/scene_errors.h"

namespace sky {
namespace {

// Keys a section may hold, by kind; the later kinds add to the earlier ones.
constexpr const char* kLoadKeys = "fills, loadSeconds, failLoad";
constexpr const char* kInterstitialKeys = "fills, loadSeconds, failLoad, showSeconds";
constexpr const char* kRewardedKeys = "fills, loadSeconds, failLoad, showSeconds, failPlay, closeBeforeShown";

enum class Section { Banner, Interstitial, Rewarded };

// The upper limit is written out here, so it has to change together with kMostAdSeconds.
constexpr const char* kSecondsExpected = "a number of seconds from 0 to 120";

bool readFlag(const Json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

bool readSeconds(const Json& j, float& out) {
    const auto seconds = jsonFloat(j);
    // Both ends are allowed: 0 and 120 pass, while -1 and 121 are refused and leave `out` alone.
    if (!seconds || *seconds < 0 || *seconds > kMostAdSeconds) return false;
    out = *seconds;
    return true;
}

bool readFailure(const Json& j, std::optional<std::string>& out) {
    if (j.is_null()) {
        // An explicit null clears a failure that `out` already held, whereas an absent key would
        // leave it in place.
        out.reset();
        return true;
    }
    if (!j.is_string()) return false;
    // An empty text still fills the optional, so it counts as a failure to inject.
    out = j.get<std::string>();
    return true;
}

// Reads one section into `out`; returns the mistake, or an empty text when all is well.
std::string readSection(const Json& j, Section section, AdKindBehaviour& out) {
    // The returned text begins with ":" or "." because the caller puts the section name in front:
    // "banner" gives "banner: expected an object" or "banner.fills: expected true or false".
    if (!j.is_object()) return ": expected an object";
    const char* allowed = section == Section::Banner         ? kLoadKeys
                          : section == Section::Interstitial ? kInterstitialKeys
                                                             : kRewardedKeys;
    // These flags are part of the key tests below, so a known key in the wrong section, such as
    // "showSeconds" under "banner", falls through to the unknown key error. A new key needs its
    // branch here and its name in the matching key list above.
    const bool shows = section != Section::Banner;
    const bool rewarded = section == Section::Rewarded;
    for (const auto& [key, value] : j.items()) {
        bool ok = true;
        const char* expected = nullptr;
        if (key == "fills") {
            ok = readFlag(value, out.fills);
            expected = "true or false";
        } else if (key == "loadSeconds") {
            ok = readSeconds(value, out.loadSeconds);
            expected = kSecondsExpected;
        } else if (key == "failLoad") {
            ok = readFailure(value, out.failLoad);
            expected = "an error text or null";
        } else if (key == "showSeconds" && shows) {
            ok = readSeconds(value, out.showSeconds);
            expected = kSecondsExpected;
        } else if (key == "failPlay" && rewarded) {
            ok = readFailure(value, out.failPlay);
            expected = "an error text or null";
        } else if (key == "closeBeforeShown" && rewarded) {
            ok = readFlag(value, out.closeBeforeShown);
            expected = "true or false";
        } else {
            return "." + key + ": unknown key, expected one of " + allowed;
        }
        // Keys read before the faulty one have already been written to `out`, so the caller must
        // pass a copy it can throw away.
        if (!ok) return "." + key + ": expected " + expected;
    }
    return {};
}

}  // namespace

bool readAdBehaviour(const Json& json, AdBehaviour& out, std::string& error) {
    if (!json.is_object()) {
        error = "top level: expected an object with banner, interstitial or rewarded";
        return false;
    }
    // Starting from the current values lets absent keys keep them: if rewarded.showSeconds is 30
    // and the file sets only "fills", it stays 30. An empty object is therefore valid and changes
    // nothing.
    AdBehaviour read = out;
    for (const auto& [key, value] : json.items()) {
        std::string mistake;
        if (key == "banner") {
            mistake = readSection(value, Section::Banner, read.banner);
        } else if (key == "interstitial") {
            mistake = readSection(value, Section::Interstitial, read.interstitial);
        } else if (key == "rewarded") {
            mistake = readSection(value, Section::Rewarded, read.rewarded);
        } else {
            error = key + ": unknown section, expected banner, interstitial or rewarded";
            return false;
        }
        if (!mistake.empty()) {
            error = key + mistake;
            return false;
        }
    }
    out = read;
    return true;
}

bool loadAdBehaviourFile(const std::string& path, AdBehaviour& out) {
    SceneErrors errors;
    Json json;
    std::string error;
    // A file that cannot be read or parsed may give several error lines, a mistake in its content
    // gives one.
    if (!readJsonFile(path, json, errors)) {
        for (const auto& line : errors.lines()) Log::error(line + "; ignored, the ad behaviour stays as it was");
        return false;
    }
    if (!readAdBehaviour(json, out, error)) {
        Log::error(path + ": " + error + "; ignored, the ad behaviour stays as it was");
        return false;
    }
    // Injected failures change what every player sees: each is said once.
    const std::pair<const char*, const AdKindBehaviour*> kinds[] = {
        {"banner", &out.banner}, {"interstitial", &out.interstitial}, {"rewarded", &out.rewarded}};
    // The merged result is examined, so a failure that was already set in `out` and not cleared by
    // the file is announced too.
    for (const auto& [name, kind] : kinds) {
        if (kind->failLoad)
            Log::warning(path + ": " + name + ".failLoad: every " + name + " load fails with the error \"" + *kind->failLoad + "\"");
        if (kind->failPlay)
            Log::warning(path + ": " + name + ".failPlay: every " + name + " show fails with the error \"" + *kind->failPlay + "\"");
    }
    return true;
}

}  // namespace sky
