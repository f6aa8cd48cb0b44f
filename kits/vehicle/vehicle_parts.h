#pragma once
// The parts record on the root object of every vehicle: where a driver stands to get in (the door
// handle), where the driver sits, the car's door, how the vehicle camera looks at this vehicle,
// and whether it is being driven. The kit reads the record; scene content places the points.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {

/// How the vehicle camera follows one vehicle. {"views": [[0, 2, -6], ...], "distance", "height", "angle"}
struct VehicleCameraView {
    /// Switchable views: camera offsets in the vehicle's space, metres; an empty list keeps only the
    /// chase view made of distance, height and angle.
    std::vector<Vec3> views;
    /// Metres behind the vehicle.
    float distance = 6;
    /// Metres above the vehicle's origin.
    float height = 2;
    /// Degrees the camera looks down.
    float angle = 10;
};

template <>
struct FieldCodec<VehicleCameraView> {
    static constexpr const char* expected =
        "a camera view {\"views\": [[x, y, z], ...], \"distance\", \"height\", \"angle\"}";
    static bool read(const Json& j, VehicleCameraView& out, FieldReader& r);
};

class VehicleParts : public Component {
public:
    /// The door-handle point: where the driver stands to get in and is put on getting out.
    Ref<SceneObject> handleTrigger;
    /// The seat the driver is parented to.
    Ref<SceneObject> sitPoint;
    VehicleCameraView cameraView;
    /// Someone drives the vehicle.
    bool driving = false;

protected:
    template <class C>
    static void describeParts(Schema<C>& s) {
        s.template field<Ref<SceneObject>>("handleTrigger", &VehicleParts::handleTrigger);
        s.template field<Ref<SceneObject>>("sitPoint", &VehicleParts::sitPoint);
        s.template field<VehicleCameraView>("cameraView", &VehicleParts::cameraView);
        s.template field<bool>("driving", &VehicleParts::driving);
    }
};

/// The parts of a car: the common parts and the door that swings open.
class CarParts : public VehicleParts {
public:
    Ref<SceneObject> door;
    static void describe(Schema<CarParts>& s);
};

/// The parts of a motorbike.
class BikeParts : public VehicleParts {
public:
    static void describe(Schema<BikeParts>& s);
};

}  // namespace sky
