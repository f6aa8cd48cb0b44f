#pragma once
// Powers and cameras: the laser beams, the dish view with its camera glide, the objective distance
// arrow.

namespace sky {
class ComponentRegistry;
}

namespace skyrook {

/// Registers "IntelligentDistanceCalculator", "DishController", "CameraViewGamepLay", "Laser" and
/// "CameraFallowLeser"; doing it again changes nothing.
void registerPowersComponents(sky::ComponentRegistry& registry);

}  // namespace skyrook
