#pragma once
// The vehicle kit: cars and motorbikes on the engine's raycast vehicle body, their parts and
// driver status, the vehicle camera, the game control, the traffic manager and the drive controls.
#include "engine/core/schema.h"

namespace sky {

/// Registers "CarParts", "BikeParts", "VehicleDriver", "CarController", "BikeController",
/// "VehicleCamera", "TrafficManager", "VehicleGameControl" and "DriveControls".
void registerVehicleComponents(ComponentRegistry& registry);

}  // namespace sky
