/*
 * Keeps a reference to the manager in charge in the engine's state, where each manager overwrites
 * it on creation, and registers the two camera references as fields.
 */
#include "kits/vehicle/traffic_manager.h"

#include "engine/core/engine_state.h"
#include "kits/vehicle/vehicle_camera.h"

namespace sky {
namespace {

struct TrafficManagerInCharge {
    Ref<TrafficManager> manager;
};

}  // namespace

Ref<TrafficManager>& TrafficManager::instance() { return engineState<TrafficManagerInCharge>().manager; }

void TrafficManager::onCreate() { instance() = Ref<TrafficManager>(*this); }

void TrafficManager::describe(Schema<TrafficManager>& s) {
    s.field("playerCamera", &TrafficManager::playerCamera).field("vehicleCamera", &TrafficManager::vehicleCamera);
}

}  // namespace sky
