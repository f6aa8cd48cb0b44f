/*
 * Keeps a list of the enabled drivers so that the player's vehicle can be found without searching
 * the scene. onEnable and onDisable maintain the list, and playerVehicle reads it.
 */
#include "kits/vehicle/vehicle_driver.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine_state.h"

namespace sky {
namespace {

// The engine's enabled drivers, in the order they were enabled.
struct LiveDrivers {
    std::vector<Ref<VehicleDriver>> drivers;
};
std::vector<Ref<VehicleDriver>>& live() { return engineState<LiveDrivers>().drivers; }

}  // namespace

VehicleDriver* VehicleDriver::playerVehicle() {
    // Dropping dead references first is what lets the loop below dereference each entry without a
    // check. If several vehicles match, the one enabled earliest wins.
    std::erase_if(live(), [](const Ref<VehicleDriver>& d) { return d.tryGet() == nullptr; });
    for (const Ref<VehicleDriver>& d : live())
        if (d->status == VehicleStatus::PlayerDriven && d->active()) return d.tryGet();
    return nullptr;
}

void VehicleDriver::onEnable() { live().push_back(Ref<VehicleDriver>(*this)); }

void VehicleDriver::onDisable() {
    // Takes out this driver and, in passing, entries whose driver is already gone.
    std::erase_if(live(), [this](const Ref<VehicleDriver>& d) { return d.tryGet() == nullptr || d.tryGet() == this; });
}

void VehicleDriver::describe(Schema<VehicleDriver>& s) {
    s.field("status", &VehicleDriver::status,
            EnumNames<VehicleStatus>{{{"EmptyEngineOff", VehicleStatus::EmptyEngineOff},
                                      {"EmptyEngineOn", VehicleStatus::EmptyEngineOn},
                                      {"AIDriven", VehicleStatus::AIDriven},
                                      {"PlayerDriven", VehicleStatus::PlayerDriven}}});
}

}  // namespace sky
