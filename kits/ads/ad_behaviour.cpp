/*
 * Turns JSON into an AdBehaviour, from a file or from an already parsed value. The file reader
 * hands the parsed value to readAdBehaviour, which passes each section to readSection, which picks
 * a small reader by key. Mistakes travel back up as text, each layer putting its own part in
 * front, and only the file reader logs them.
 */
#include "kits/ads/ad_behaviour.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace sky {
namespace {

// Keys a section may hold, by kind; the later kinds add to the earlier ones.
constexpr const char* kLoadKeys = "fills, loadSeconds, failLoad";
// These lists only feed the unknown-key message. What is accepted is decided by the branches of
// readSection, so a new key has to go in both places.
constexpr const char* kInterstitialKeys = "fills, loadSeconds, failLoad, showSeconds";
constexpr const char* kRewardedKeys = "fills, loadSeconds, failLoad, showSeconds, failPlay, closeBeforeShown";

enum class Section { Banner, Interstitial, Rewarded };

bool readFlag(const Json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

bool readSeconds(const Json& j, float& out) {
    const auto seconds = jsonFloat(j);
    if (!seconds || *seconds < 0) return false;
    out = *seconds;
    return true;
}

bool readFailure(const Json& j, std::optional<std::string>& out) {
    if (j.is_null()) {
        // null clears a failure that out already held, so a file can switch off one set in code.
        out.reset();
        return true;
    }
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

// Reads one section into `out`; returns the mistake, or an empty text when all is well.
std::string readSection(const Json& j, Section section, AdKindBehaviour& out) {
    // The text starts with ":" or "." because the caller puts the section name in front, as in
    // "rewarded.fills: expected true or false".
    if (!j.is_object()) return ": expected an object";
    const char* allowed = section == Section::Banner         ? kLoadKeys
                          : section == Section::Interstitial ? kInterstitialKeys
                                                             : kRewardedKeys;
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
            expected = "a number of seconds, at least 0";
        } else if (key == "failLoad") {
            ok = readFailure(value, out.failLoad);
            expected = "an error text or null";
        } else if (key == "showSeconds" && shows) {
            ok = readSeconds(value, out.showSeconds);
            expected = "a number of seconds, at least 0";
        } else if (key == "failPlay" && rewarded) {
            ok = readFailure(value, out.failPlay);
            expected = "an error text or null";
        } else if (key == "closeBeforeShown" && rewarded) {
            ok = readFlag(value, out.closeBeforeShown);
            expected = "true or false";
        } else {
            // A known key in a section that lacks it also lands here, such as showSeconds under
            // banner, because the flags in the conditions above fail.
            return "." + key + ": unknown key, expected one of " + allowed;
        }
        // Each branch that gets this far has set expected, so it is not null here.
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
    // Work on a copy: absent keys keep their current values, and a mistake in a later section
    // throws away what earlier ones had already changed.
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
    std::ifstream in(path);
    if (!in) {
        Log::error("ad behaviour " + path + ": cannot be read; ignored, the behaviour stays as it was");
        return false;
    }
    std::string error;
    try {
        // A false result falls through to the log line below with error filled in, the same line a
        // parse failure reaches through the catch.
        if (readAdBehaviour(Json::parse(in), out, error)) return true;
    } catch (const Json::exception& e) {  // syntax errors and numbers too large for a double
        error = std::string("not valid JSON: ") + e.what();
    }
    Log::error("ad behaviour " + path + ": " + error + "; ignored, the behaviour stays as it was");
    return false;
}

}  // namespace sky
