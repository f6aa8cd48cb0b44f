#pragma once
// Engine-wide state: what a service keeps for the whole run of an engine rather than for one scene
// (the screen's size, the master volume, the virtual axes, the platform's links, the ad network's
// manager). The engine owns it, as it owns the time: every engine has its own, made fresh the
// first time it is asked for, so a new engine starts clean, and a scene load keeps it.
//
// Code that runs with no engine at all (option parsing, a unit test of one class) reads and
// writes one default state per kind that lives as long as the process; no engine ever sees it.
// Main thread only, like the engine.
#include "engine/core/engine.h"

namespace sky {

/// The current engine's state of kind T, or the default one when no engine exists.
template <class T>
T& engineState() {
    if (Engine::exists()) return Engine::current().state<T>();
    static T outsideAnyEngine;
    return outsideAnyEngine;
}

}  // namespace sky
