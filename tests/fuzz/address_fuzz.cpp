// Outside addresses: the check that decides what may be opened. Headless, an accepted address is
// only recorded; whatever is accepted must be an http or https address (the scheme in any case).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "engine/platform/platform.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string url = fuzz::text(data, size);
    sky::Platform::setDesktop(false);
    const bool opened = sky::Platform::openUrl(url);
    if (opened != sky::Platform::rejectReason(url).empty()) std::abort();
    std::string scheme = url.substr(0, url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (opened && scheme != "http" && scheme != "https") std::abort();
    sky::Platform::clearOpenedUrls();
    return 0;
}
