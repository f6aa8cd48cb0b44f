/*
 * Turns C++ run-time type information into the short names that log lines and error messages show.
 */
#include "engine/core/ref.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace sky {

std::string prettyTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so it must be released with free, not delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Drop namespaces: log lines name types as the game does.
    if (auto pos = name.rfind("::"); pos != std::string::npos && name.find('<') == std::string::npos)
        name = name.substr(pos + 2);
    return name;
}

std::string prettyPointeeName(const std::type_info& pointerType) {
    std::string name = prettyTypeName(pointerType);
    // For Button in sky, "sky::Button*" arrives here as "Button*" and leaves as "Button".
    if (!name.empty() && name.back() == '*') name.pop_back();
    return name;
}

}  // namespace sky
