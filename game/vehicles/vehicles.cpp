/*
 * Adds the two vehicle components to the registry it is given, each under its class name as text.
 */
#include "game/vehicles/vehicles.h"

#include "game/vehicles/drive_vehicle_tps.h"
#include "game/vehicles/vehicle_control_config.h"

namespace skyrook {

void registerVehiclesComponents(sky::ComponentRegistry& registry) {
    registry.add<DriveVehicleTPS>("DriveVehicleTPS");
    registry.add<VehicleControlConfig>("VehicleControlConfig");
}

}  // namespace skyrook
