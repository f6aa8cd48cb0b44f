#pragma once
// Delivery of the physics hooks (trigger and 2D contact) to the components of an object.
#include <cstddef>

#include "engine/core/engine.h"

namespace sky {

/// Calls `call(component)` through Engine::guard (as `hook`) on every active component of
/// `object` in order, as long as `stillValid()` holds before each call. Components added by a
/// call wait for the next report.
template <class Valid, class Call>
void callOnActiveComponents(SceneObject& object, const char* hook, Valid stillValid, Call call) {
    const auto& components = object.components();
    const std::size_t n = components.size();
    for (std::size_t i = 0; i < n && i < components.size(); ++i) {
        if (!stillValid()) return;
        Component& c = *components[i];
        if (!c.active() || c.destroyed()) continue;
        Engine::guard(c, hook, [&] { call(c); });
    }
}

}  // namespace sky
