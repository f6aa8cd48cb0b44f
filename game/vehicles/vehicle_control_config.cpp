/*
 * Applies the configured control mode to the VehicleGameControl on the same object, once at
 * creation. readMode() is static and needs no component, and an empty result means the fault was
 * reported and the control is left untouched.
 */
#include "game/vehicles/vehicle_control_config.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/state/config_file.h"
#include "kits/vehicle/vehicle_game_control.h"

namespace skyrook {

void VehicleControlConfig::onCreate() {
    auto* control = object().get<sky::VehicleGameControl>();
    if (control == nullptr) {
        sky::Log::error(object().path() + ": VehicleControlConfig needs the VehicleGameControl on its object");
        return;
    }
    if (const auto mode = readMode(file)) control->controlMode = *mode;
}

std::optional<sky::VehicleControlMode> VehicleControlConfig::readMode(const std::string& file) {
    sky::Json config;
    if (!readConfigFile(file, config)) return std::nullopt;
    // Presence is tested first because operator[] on a mutable JSON object would insert a null for
    // a missing key.
    if (!config.is_object() || !config.contains("controlMode")) {
        reportConfigError(file, "", "expected an object with \"controlMode\": \"touch\" or \"simple\"");
        return std::nullopt;
    }
    const sky::Json& mode = config["controlMode"];
    // A value that is not a string equals neither text, so 3 ends in the error below as "found 3".
    if (mode == "touch") return sky::VehicleControlMode::Touch;
    if (mode == "simple") return sky::VehicleControlMode::Simple;
    reportConfigError(file, "/controlMode", "expected \"touch\" or \"simple\", found " + mode.dump());
    return std::nullopt;
}

void VehicleControlConfig::describe(sky::Schema<VehicleControlConfig>& s) { s.field("file", &VehicleControlConfig::file); }

}  // namespace skyrook
