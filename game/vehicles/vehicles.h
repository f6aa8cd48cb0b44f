#pragma once
// Subsystem 8, vehicles: the hero getting into and out of the vehicle kit's cars and motorbikes.
#include "engine/core/schema.h"

namespace skyrook {

/// Registers "DriveVehicleTPS" and "VehicleControlConfig".
void registerVehiclesComponents(sky::ComponentRegistry& registry);

}  // namespace skyrook
