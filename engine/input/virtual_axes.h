#pragma once
// Named virtual axes: values (normally -1..1) that on-screen controls publish and movement code
// reads, such as "Horizontal" and "Vertical" of the movement joystick. The axes belong to the engine
// (engine_state.h): they survive scene loads, and a new engine starts with none. Main thread only.
#include <string>
#include <utility>
#include <vector>

namespace sky {

class VirtualAxes {
public:
    /// Registers a fresh axis at 0; registering a name again replaces the earlier axis with a
    /// fresh one (so doing it twice is the same as doing it once).
    static void registerAxis(const std::string& name);
    /// Sets a registered axis; returns false, changing nothing, when no axis has this name.
    static bool set(const std::string& name, float value);
    /// The axis value, or 0 for a name that is not registered.
    static float value(const std::string& name);
    static void remove(const std::string& name);
    static bool exists(const std::string& name);
    /// Every registered axis with its value, by name.
    static std::vector<std::pair<std::string, float>> all();
    /// Removes every axis (test set-up).
    static void clearAll();
};

}  // namespace sky
