/*
 * Publishes the most recently created manager as the shared instance and exposes its two camera
 * references to the schema.
 */
#include "kits/vehicle/traffic_manager.h"

#include "kits/vehicle/vehicle_camera.h"

namespace sky {

void TrafficManager::onCreate() { instance = Ref<TrafficManager>(*this); }

void TrafficManager::describe(Schema<TrafficManager>& s) {
    s.field("playerCamera", &TrafficManager::playerCamera).field("vehicleCamera", &TrafficManager::vehicleCamera);
}

}  // namespace sky
