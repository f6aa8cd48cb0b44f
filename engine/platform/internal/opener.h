#pragma once
// Hands an address that has passed Platform's checks (http or https, no blanks or control
// characters) to the platform's opener: the desktop's, or the browser's in the web build. The
// build compiles one of opener_desktop.cpp and opener_browser.cpp.
#include <string>

namespace sky::internal {

/// False, with an error line, when the opener could not be started.
bool startOpener(const std::string& url);

}  // namespace sky::internal
