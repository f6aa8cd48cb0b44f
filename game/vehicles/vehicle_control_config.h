#pragma once
// The player's way of getting in and out of vehicles, from content/config/vehicles.json:
//   {"controlMode": "touch"}   on-screen get-in and get-out buttons (the default)
//   {"controlMode": "simple"}  hold F at a door handle to get in, and in the vehicle to get out
// Put it on the object of the vehicle kit's game control; when the scene is created it sets that
// control's mode. A missing or faulty file is an error line and leaves the mode as the scene set it.
#include <optional>
#include <string>

#include "engine/core/schema.h"
#include "kits/vehicle/vehicle_game_control.h"

namespace skyrook {

class VehicleControlConfig : public sky::Component {
public:
    /// The file under content/config.
    std::string file = "vehicles.json";

    void onCreate() override;
    /// The mode configuration file `file` asks for; nothing after its faults were logged.
    static std::optional<sky::VehicleControlMode> readMode(const std::string& file);
    static void describe(sky::Schema<VehicleControlConfig>& s);
};

}  // namespace skyrook
