/*
 * Turns the game's outside links into addresses and hands them to the platform to open. The store
 * and privacy-policy pages take their host from a configuration file that is validated as a whole
 * and then kept in a cache, while the other two links use static strings directly. The four links
 * end in one helper that stops an empty address, so a failed configuration shows up as a link that
 * does not open.
 */
#include "game/frontend/game_utilities.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "game/state/config_file.h"

namespace skyrook {
namespace {

constexpr const char* kLinksFile = "links.json";

struct LinkHosts {
    std::string storeHost;
    std::string publisherHost;
};

/// Letters, digits, dots and hyphens: a host name and nothing more (no scheme, port or path).
bool isHostName(const std::string& host) {
    // The empty test comes first because front() and back() need at least one character.
    if (host.empty() || host.front() == '.' || host.back() == '.') return false;
    for (char c : host) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '.' && c != '-') return false;
    }
    return true;
}

/// The hosts of links.json, or nothing after the faults were logged.
std::optional<LinkHosts> readHosts() {
    sky::Json json;
    if (!readConfigFile(kLinksFile, json)) return std::nullopt;
    if (!json.is_object()) {
        reportConfigError(kLinksFile, "/", "expected an object with storeHost and publisherHost");
        return std::nullopt;
    }
    LinkHosts hosts;
    // A fault clears this flag without leaving the loop, so one read reports the faults of several
    // keys.
    bool ok = true;
    for (const auto& [key, value] : json.items()) {
        std::string* target = key == "storeHost" ? &hosts.storeHost : key == "publisherHost" ? &hosts.publisherHost : nullptr;
        if (target == nullptr) {
            reportConfigError(kLinksFile, "/" + key, "unknown key, expected storeHost or publisherHost");
            ok = false;
        } else if (!value.is_string() || !isHostName(value.get<std::string>())) {
            reportConfigError(kLinksFile, "/" + key, "expected a host name such as \"www.example.com\"");
            ok = false;
        } else {
            *target = value.get<std::string>();
        }
    }
    // A key with a bad value still counts as present here, so it is not reported a second time as
    // missing.
    for (const char* key : {"storeHost", "publisherHost"})
        if (!json.contains(key)) {
            reportConfigError(kLinksFile, std::string("/") + key, "missing");
            ok = false;
        }
    // One fault discards both hosts: with a bad publisherHost the store link opens nothing either.
    if (!ok) return std::nullopt;
    return hosts;
}

// The hosts the engine's content names, read on first use.
struct HostsCache {
    // Set after a failed read too, so later links neither read the file nor log its faults again.
    bool read = false;
    std::optional<LinkHosts> hosts;
};
HostsCache& cache() { return sky::engineState<HostsCache>(); }

const std::optional<LinkHosts>& hosts() {
    HostsCache& c = cache();
    if (!c.read) {
        c.hosts = readHosts();
        c.read = true;
    }
    return c.hosts;
}

/// Opens `url`; an empty one (an address the game leaves unset) opens nothing and says so.
void open(const std::string& url, const char* what) {
    if (url.empty()) {
        sky::Log::info(std::string("links: no address is set for ") + what + "; nothing is opened");
        return;
    }
    sky::Platform::openUrl(url);
}

}  // namespace

void GameUtilities::rateUsLink() {
    const auto& h = hosts();
    open(h ? "https://" + h->storeHost + "/store/apps/details?id=" + PACKAGE_NAME : "", "the store page");
}

// Goes past the cache: it neither uses nor changes the hosts the links hold.
bool GameUtilities::checkConfigFile() { return readHosts().has_value(); }

void GameUtilities::moreAppsLink() { open(MORE_APPS_URL, "more apps"); }

void GameUtilities::PrivacyPolicyLink() { open(PRIVACY_URL, "the privacy page"); }

void GameUtilities::privacyPolicyPage() {
    const auto& h = hosts();
    open(h ? "https://" + h->publisherHost + "/categories.php" : "", "the privacy-policy page");
}

void GameUtilities::forgetConfiguration() { cache() = {}; }

}  // namespace skyrook
