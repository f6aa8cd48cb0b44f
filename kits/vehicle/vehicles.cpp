/*
 * Adds the vehicle kit's component types to the registry it is handed, each under the name of its
 * class.
 */
#include "kits/vehicle/vehicles.h"

#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/traffic_manager.h"
#include "kits/vehicle/vehicle_camera.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_game_control.h"
#include "kits/vehicle/vehicle_parts.h"

namespace sky {

void registerVehicleComponents(ComponentRegistry& registry) {
    // The common base VehicleParts is not added: it has no describe() of its own, only the
    // describeParts template that these two call.
    registry.add<CarParts>("CarParts");
    registry.add<BikeParts>("BikeParts");
    registry.add<VehicleDriver>("VehicleDriver");
    registry.add<CarController>("CarController");
    registry.add<BikeController>("BikeController");
    registry.add<VehicleCamera>("VehicleCamera");
    registry.add<TrafficManager>("TrafficManager");
    registry.add<VehicleGameControl>("VehicleGameControl");
    registry.add<DriveControls>("DriveControls");
}

}  // namespace sky
