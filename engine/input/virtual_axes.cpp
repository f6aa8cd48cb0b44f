/*
 * Keeps axis values in one map held as engine state, which every call reaches through axes(). A
 * name must be registered before set() accepts it, while value() works for unknown names too.
 */
#include "engine/input/virtual_axes.h"

#include <map>

#include "engine/core/engine_state.h"

namespace sky {
namespace {
struct Axes {
    std::map<std::string, float, std::less<>> byName;
};
std::map<std::string, float, std::less<>>& axes() { return engineState<Axes>().byName; }
}  // namespace

void VirtualAxes::registerAxis(const std::string& name) { axes()[name] = 0; }

bool VirtualAxes::set(const std::string& name, float value) {
    // Uses find because operator[] would insert the missing name.
    auto it = axes().find(name);
    if (it == axes().end()) return false;
    it->second = value;
    return true;
}

float VirtualAxes::value(const std::string& name) {
    auto it = axes().find(name);
    return it == axes().end() ? 0.0f : it->second;
}

void VirtualAxes::remove(const std::string& name) { axes().erase(name); }
bool VirtualAxes::exists(const std::string& name) { return axes().contains(name); }
// Returns a copy, so callers may remove axes while walking it.
std::vector<std::pair<std::string, float>> VirtualAxes::all() { return {axes().begin(), axes().end()}; }
void VirtualAxes::clearAll() { axes().clear(); }

}  // namespace sky
