/*
 * Reports no display only when DISPLAY and WAYLAND_DISPLAY are both missing or empty.
 */
#include <cstdlib>

#include "app/options.h"

namespace skyrook {

bool noDisplay() {
    const auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr || *value == '\0';
    };
    return unset("DISPLAY") && unset("WAYLAND_DISPLAY");
}

}  // namespace skyrook
