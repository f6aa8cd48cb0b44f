/*
 * Loads the ad unit identifiers and the rewarded video's targeting from ads.json and passes them
 * to the ad SDK, one request per operation. Each operation first goes through ensureConfigured,
 * which reads the file the first time and does nothing from then on. What was read lives in two
 * places, the static identifier strings and the AdConfig held in the engine's state, so whatever
 * resets one has to reset the other. Reading is all or nothing: every entry is checked and its
 * faults logged before the first identifier is written.
 */
#include "game/ads/ad_manager.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "game/state/config_file.h"
#include "kits/ads/ad_sdk.h"

namespace skyrook {
namespace {

constexpr const char* kAdsFile = "ads.json";
constexpr sky::Vec2 kBannerMaxSize{320, 50};

struct RewardedTargeting {
    std::string keywords;
    double latitude = 0;
    double longitude = 0;
    std::string customerId;
};

// What the engine's content configures, read on first use.
struct AdConfig {
    bool read = false;
    RewardedTargeting targeting;
};
AdConfig& config() { return sky::engineState<AdConfig>(); }

// The type test has to come first, since get_ref throws on a value that is not a string. An
// identifier with an uppercase digit, or with 31 digits, is refused.
bool isAdUnitId(const sky::Json& value) {
    if (!value.is_string()) return false;
    const auto& id = value.get_ref<const std::string&>();
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Fills `out` key by key even when another key turns out bad, so the caller passes a scratch
// object and copies it only on true.
bool readTargeting(const sky::Json& json, RewardedTargeting& out) {
    const std::string at = "/rewardedTargeting";
    if (!json.is_object()) {
        reportConfigError(kAdsFile, at, "expected an object with keywords, latitude, longitude and customerId");
        return false;
    }
    // A fault clears this flag instead of returning, so one run logs all the faults of the block.
    bool ok = true;
    auto text = [&](const char* key, std::string& target) {
        // contains() guards the lookup: on a const object, operator[] with an absent key is
        // undefined behaviour.
        if (json.contains(key) && json[key].is_string()) {
            target = json[key].get<std::string>();
            return;
        }
        reportConfigError(kAdsFile, at + "/" + key, "expected a text");
        ok = false;
    };
    auto degrees = [&](const char* key, double& target) {
        // Whole numbers pass as well as fractions, so 37 is read as 37.0, while a quoted "37.0" is
        // a fault.
        if (json.contains(key) && json[key].is_number()) {
            target = json[key].get<double>();
            return;
        }
        reportConfigError(kAdsFile, at + "/" + key, "expected a number of degrees");
        ok = false;
    };
    text("keywords", out.keywords);
    degrees("latitude", out.latitude);
    degrees("longitude", out.longitude);
    text("customerId", out.customerId);
    // Unknown keys are faults too, which exposes misspellings: "latitud" logs two lines, one for
    // the absent latitude and one for the unknown key.
    for (const auto& [key, value] : json.items())
        if (key != "keywords" && key != "latitude" && key != "longitude" && key != "customerId") {
            reportConfigError(kAdsFile, at + "/" + key, "unknown key, expected keywords, latitude, longitude or customerId");
            ok = false;
        }
    return ok;
}

/// Reads ads.json into the identifiers and `targeting`; on any fault leaves all of them empty and
/// returns false.
bool readConfiguration(RewardedTargeting& targeting) {
    sky::Json json;
    if (!readConfigFile(kAdsFile, json)) return false;
    if (!json.is_object()) {
        reportConfigError(kAdsFile, "/", "expected an object with the four ad units and rewardedTargeting");
        return false;
    }
    // One table drives the check, the unknown-key test and the final write, so a further ad unit
    // needs a row here and no other change to those loops.
    struct Unit {
        const char* key;
        std::string* target;
    };
    const Unit units[] = {{"bannerAd_Id", &AdManager::bannerAd_Id},
                          {"interstitial_MM", &AdManager::interstitial_MM},
                          {"interstitial_GO", &AdManager::interstitial_GO},
                          {"RewardedVideo_ID", &AdManager::RewardedVideo_ID}};
    bool ok = true;
    for (const Unit& unit : units)
        if (!json.contains(unit.key) || !isAdUnitId(json[unit.key])) {
            reportConfigError(kAdsFile, std::string("/") + unit.key, "expected an ad unit of 32 lowercase hexadecimal digits");
            ok = false;
        }
    RewardedTargeting read;
    if (!json.contains("rewardedTargeting")) {
        reportConfigError(kAdsFile, "/rewardedTargeting", "missing");
        ok = false;
    } else if (!readTargeting(json["rewardedTargeting"], read)) {
        // readTargeting has already logged each fault, so only the flag is cleared here.
        ok = false;
    }
    for (const auto& [key, value] : json.items()) {
        const std::string& name = key;  // named again: clang 14 cannot capture a structured binding
        const bool known = name == "rewardedTargeting" ||
                           std::any_of(std::begin(units), std::end(units), [&](const Unit& u) { return name == u.key; });
        if (!known) {
            reportConfigError(kAdsFile, "/" + key, "unknown key");
            ok = false;
        }
    }
    // Up to here only locals have changed. A file with three good identifiers and one bad one
    // therefore writes none of them.
    if (!ok) return false;
    for (const Unit& unit : units) *unit.target = json[unit.key].get<std::string>();
    targeting = read;
    return true;
}

}  // namespace

std::string AdManager::bannerAd_Id;
std::string AdManager::interstitial_MM;
std::string AdManager::interstitial_GO;
std::string AdManager::RewardedVideo_ID;

void AdManager::ensureConfigured() {
    AdConfig& c = config();
    if (c.read) return;
    // Set before the read and whatever its result, so a faulty file is logged once and not again
    // at every operation.
    c.read = true;
    readConfiguration(c.targeting);
}

// A successful read overwrites the static identifiers, so they are copied first and put back
// afterwards; a failed one leaves them alone and the restore changes nothing. The targeting goes
// to a local that is dropped. AdConfig::read is not touched, so a first operation that comes later
// still reads the file.
bool AdManager::checkConfigFile() {
    const std::string ids[] = {bannerAd_Id, interstitial_MM, interstitial_GO, RewardedVideo_ID};
    RewardedTargeting targeting;
    const bool ok = readConfiguration(targeting);
    bannerAd_Id = ids[0], interstitial_MM = ids[1], interstitial_GO = ids[2], RewardedVideo_ID = ids[3];
    return ok;
}

// Resets the `read` flag and the targeting along with the identifiers; with the flag left set, the
// strings would stay empty because ensureConfigured would return early.
void AdManager::forgetConfiguration() {
    config() = {};
    bannerAd_Id.clear();
    interstitial_MM.clear();
    interstitial_GO.clear();
    RewardedVideo_ID.clear();
}

void AdManager::CreateBanner() {
    ensureConfigured();
    sky::AdSdk::createBanner(bannerAd_Id, sky::BannerPosition::TopCentre, kBannerMaxSize);
}

void AdManager::ShowBanner() {
    ensureConfigured();
    sky::AdSdk::showBanner(bannerAd_Id, true);
}

void AdManager::HideBanner() {
    ensureConfigured();
    sky::AdSdk::showBanner(bannerAd_Id, false);
}

void AdManager::DestoryBanner() {
    ensureConfigured();
    sky::AdSdk::destroyBanner(bannerAd_Id);
}

// `adUnit` may refer to one of the static strings that ensureConfigured is about to fill. Taken by
// value, it would be copied before the first read and reach the SDK empty.
void AdManager::Load_Interstitial(const std::string& adUnit) {
    ensureConfigured();
    sky::AdSdk::requestInterstitial(adUnit, "", "");
}

void AdManager::Show_interstitial(const std::string& adUnit) {
    ensureConfigured();
    sky::AdSdk::showInterstitial(adUnit);
}

void AdManager::Destory_interstitial(const std::string& adUnit) {
    ensureConfigured();
    sky::AdSdk::destroyInterstitial(adUnit);
}

// The configuration has to be read before the log line is put together, or the first request would
// be logged without its ad unit.
void AdManager::Load_RewardedVideo() {
    ensureConfigured();
    const RewardedTargeting& t = config().targeting;
    sky::Log::info("requesting rewarded video with AdUnit: " + RewardedVideo_ID);
    sky::AdSdk::requestRewardedVideo(RewardedVideo_ID, {}, t.keywords, "", t.latitude, t.longitude, t.customerId);
}

void AdManager::Show_RewardedVideo() {
    ensureConfigured();
    sky::AdSdk::showRewardedVideo(RewardedVideo_ID);
}

}  // namespace skyrook
