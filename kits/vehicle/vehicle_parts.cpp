/*
 * Reads a vehicle's camera view from JSON and describes the car and motorbike records to the
 * schema; both take the shared fields from describeParts, and the car adds its door.
 */
#include "kits/vehicle/vehicle_parts.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace sky {

bool FieldCodec<VehicleCameraView>::read(const Json& j, VehicleCameraView& out, FieldReader& r) {
    if (!j.is_object()) {
        r.fail(expected);
        return false;
    }
    // Filled apart from `out`, so a fault halfway leaves `out` as it was. Settings left out keep
    // their defaults: {"height": 3} gives distance 6 and angle 10.
    VehicleCameraView v;
    for (const auto& [key, value] : j.items()) {
        float* number = key == "distance" ? &v.distance : key == "height" ? &v.height : key == "angle" ? &v.angle : nullptr;
        if (key == "views") {
            if (!FieldCodec<std::vector<Vec3>>::read(value, v.views, r)) return false;
        } else if (number != nullptr && value.is_number() && std::isfinite(value.get<float>())) {
            *number = value.get<float>();
        } else {
            r.fail(std::string(expected) + " (\"" + key + "\" is not a number or not a camera-view setting)");
            return false;
        }
    }
    out = std::move(v);
    return true;
}

void CarParts::describe(Schema<CarParts>& s) {
    describeParts(s);
    s.field("door", &CarParts::door);
}

void BikeParts::describe(Schema<BikeParts>& s) { describeParts(s); }

}  // namespace sky
