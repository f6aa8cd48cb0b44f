#include <emscripten.h>

#include "engine/core/log.h"
#include "engine/platform/internal/opener.h"

namespace {

// A new tab of the address; without a window (under node) there is nothing to open.
EM_JS(int, openInBrowser, (const char* url), {
    if (typeof window === "undefined") return 0;
    const tab = window.open(UTF8ToString(url), "_blank", "noopener");
    return tab === null ? 0 : 1;
});

}  // namespace

namespace sky::internal {

bool startOpener(const std::string& url) {
    if (openInBrowser(url.c_str()) != 0) return true;
    Log::error("could not open " + url + ": the browser opened no tab");
    return false;
}

}  // namespace sky::internal
