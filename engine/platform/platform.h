#pragma once
// The platform's outside links, window focus and quitting, main thread only. What they keep (the desktop flag,
// the addresses opened, a quit asked for) belongs to the engine (engine_state.h): a new engine
// starts headless, with nothing opened and no quit asked; a scene load keeps it.
//
// openUrl accepts only well-formed http:// and https:// addresses. Every accepted address is
// recorded and logged ("opening <url>"); on the desktop it is also handed to the desktop's opener
// (xdg-open), started directly with the address as its one argument (never through a shell) and
// not waited for. The game keeps running underneath.
#include <string>
#include <string_view>
#include <vector>

namespace sky {

class Platform {
public:
    /// Opens an outside address; false, with an error line naming the address, when it is not a
    /// well-formed http or https address or the opener could not be started.
    static bool openUrl(const std::string& url);
    /// Why `url` is not an address openUrl accepts, or "" when it is one.
    static std::string rejectReason(std::string_view url);
    /// Addresses accepted so far, oldest first.
    static const std::vector<std::string>& openedUrls();
    static void clearOpenedUrls();

    /// On the desktop, accepted addresses also start the opener; headless runs only record them.
    static void setDesktop(bool desktop);
    static bool desktop();

    /// The game's window has the player's attention (the desktop clears it while another window
    /// has the focus); headless runs always have it.
    static void setFocused(bool focused);
    static bool focused();

    /// Asks the main loop to end after the current frame.
    static void quit();
    static bool quitRequested();

    /// Back to a headless platform with nothing opened and no quit asked (tests).
    static void reset();
};

}  // namespace sky
