/*
 * Vets an outside address, records it and, with the desktop flag set, passes it to the opener.
 * openUrl first asks rejectReason, which checks the whole text for spaces and control characters,
 * then the scheme, and gives the part up to the path to authorityProblem, which splits off a port
 * for portProblem. Each check answers with a reason, and an empty string lets the address through.
 * The flags and the list of accepted addresses share one PlatformState, fetched through state() at
 * each use.
 */
#include "engine/platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/platform/internal/opener.h"

namespace sky {
namespace {

struct PlatformState {
    bool desktop = false;
    bool quit = false;
    bool focused = true;
    std::vector<std::string> opened;
};

PlatformState& state() { return engineState<PlatformState>(); }

bool isControl(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20 without
    // the cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

// The address as it may appear in a log line: control characters written as \xNN.
std::string printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (isControl(c)) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
               return p == std::tolower(static_cast<unsigned char>(t));
           });
}

// True for empty text, so callers test for emptiness themselves.
bool allOf(std::string_view text, int (*isWanted)(int), std::string_view extra) {
    return std::all_of(text.begin(), text.end(), [&](char c) {
        return isWanted(static_cast<unsigned char>(c)) || extra.find(c) != std::string_view::npos;
    });
}

// "" when `port` is a port number 0..65535.
std::string portProblem(std::string_view port) {
    // The length and digit tests come before std::stoi, which therefore sees at most 99999 and
    // cannot throw.
    if (port.empty() || port.size() > 5 || !allOf(port, ::isdigit, "") || std::stoi(std::string(port)) > 65535)
        return "the port \"" + std::string(port) + "\" is not a port number";
    return "";
}

// "" when `authority` is a host name or bracketed IPv6 address with an optional port.
std::string authorityProblem(std::string_view authority) {
    if (authority.empty()) return "the address has no host";
    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    // Brackets keep an IPv6 address's own colons apart from the port's: "[::1]:8080" gives host
    // "::1" and port "8080".
    if (authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return "the host \"" + std::string(authority) + "\" is malformed";
        host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return "the host \"" + std::string(authority) + "\" is malformed";
            port = rest.substr(1);
            hasPort = true;
        }
        if (host.empty() || !allOf(host, ::isxdigit, ":.")) return "the host \"" + std::string(authority) + "\" is malformed";
    } else {
        // Splits at the last colon; in "a:b:80" the host is "a:b", which the character test below
        // then refuses.
        if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            hasPort = true;
        }
        if (host.empty()) return "the address has no host";
        if (!allOf(host, ::isalnum, "-.") || host.front() == '.' || host.front() == '-' ||
            host.find("..") != std::string_view::npos)
            return "the host \"" + std::string(host) + "\" is malformed";
    }
    // hasPort tells "host:" from "host": the first has an empty port and is refused.
    return hasPort ? portProblem(port) : "";
}

}  // namespace

std::string Platform::rejectReason(std::string_view url) {
    if (url.empty()) return "the address is empty";
    if (std::any_of(url.begin(), url.end(), [](char c) { return c == ' ' || isControl(c); }))
        return "the address contains a space or a control character";
    size_t schemeLength = 0;
    if (startsWithIgnoringCase(url, "http://"))
        schemeLength = 7;
    else if (startsWithIgnoringCase(url, "https://"))
        schemeLength = 8;
    else
        return "only http:// and https:// addresses are opened";
    const std::string_view rest = url.substr(schemeLength);
    return authorityProblem(rest.substr(0, rest.find_first_of("/?#")));
}

bool Platform::openUrl(const std::string& url) {
    if (const std::string reason = rejectReason(url); !reason.empty()) {
        // A refused address may hold line breaks, so it is escaped here; an accepted one has none.
        Log::error("not opening \"" + printable(url) + "\": " + reason);
        return false;
    }
    Log::info("opening " + url);
    // Recorded before the opener runs, so the address stays listed even when starting it fails.
    state().opened.push_back(url);
    return !state().desktop || internal::startOpener(url);
}

const std::vector<std::string>& Platform::openedUrls() { return state().opened; }
void Platform::clearOpenedUrls() { state().opened.clear(); }
void Platform::setDesktop(bool desktop) { state().desktop = desktop; }
bool Platform::desktop() { return state().desktop; }
void Platform::quit() { state().quit = true; }
bool Platform::quitRequested() { return state().quit; }
void Platform::setFocused(bool focused) { state().focused = focused; }
bool Platform::focused() { return state().focused; }
void Platform::reset() { state() = PlatformState{}; }

}  // namespace sky
