/*
 * Turns the get-in and get-out clicks into one driving flag, which other code reads. Both clicks
 * go through press and so share one waiting time; the flag and the current control live in the
 * engine's state, not in the component.
 */
#include "kits/vehicle/vehicle_game_control.h"

#include "engine/core/engine_state.h"
#include "engine/core/time.h"

namespace sky {
namespace {

struct GameControlState {
    Ref<VehicleGameControl> instance;
    bool driving = false;
};

}  // namespace

Ref<VehicleGameControl>& VehicleGameControl::instance() { return engineState<GameControlState>().instance; }

bool& VehicleGameControl::driving() { return engineState<GameControlState>().driving; }

void VehicleGameControl::GetInVehicle() { press(true); }

void VehicleGameControl::GetOutVehicle() { press(false); }

void VehicleGameControl::press(bool drive) {
    const double now = Time::time();
    // pressed_ lets the very first press through however early it comes. With an interval of 3 and
    // a press accepted at 10 s, one at 12 s is dropped without extending the wait, and one at 13 s
    // counts.
    if (pressed_ && now - lastAccepted_ < pressInterval) return;
    pressed_ = true;
    lastAccepted_ = now;
    driving() = drive;
}

void VehicleGameControl::onCreate() {
    instance() = Ref<VehicleGameControl>(*this);
    driving() = false;
}

void VehicleGameControl::describe(Schema<VehicleGameControl>& s) {
    s.field("controlMode", &VehicleGameControl::controlMode,
            EnumNames<VehicleControlMode>{{{"simple", VehicleControlMode::Simple}, {"touch", VehicleControlMode::Touch}}})
        .field("getInVehicleButton", &VehicleGameControl::getInVehicleButton)
        .field("pressInterval", &VehicleGameControl::pressInterval)
        .op("GetInVehicle", &VehicleGameControl::GetInVehicle)
        .op("GetOutVehicle", &VehicleGameControl::GetOutVehicle);
}

}  // namespace sky
