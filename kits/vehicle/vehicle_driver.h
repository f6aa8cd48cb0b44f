#pragma once
// The driver status on the root object of every vehicle: who, if anyone, drives it.
//
// Empty with the engine off (0) and empty with the engine running (1) stand still with the brakes
// on; an AI-driven vehicle (2) is moved by traffic code (a path follower), which must hold still
// while the status is anything else; a player-driven vehicle (3) takes the drive controls.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {

enum class VehicleStatus { EmptyEngineOff = 0, EmptyEngineOn = 1, AIDriven = 2, PlayerDriven = 3 };

class VehicleDriver : public Component {
public:
    VehicleStatus status = VehicleStatus::EmptyEngineOff;

    void setStatus(VehicleStatus s) { status = s; }
    /// The first active vehicle that a player drives, or nullptr.
    static VehicleDriver* playerVehicle();

    void onEnable() override;
    void onDisable() override;
    static void describe(Schema<VehicleDriver>& s);
};

}  // namespace sky
