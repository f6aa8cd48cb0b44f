#pragma once
// The traffic manager, one per scene: names the player's own camera object and the vehicle
// camera, so that whoever takes a vehicle can hand the view over and take it back.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {

class VehicleCamera;

class TrafficManager : public Component {
public:
    /// The manager of the current scene; empty before one is created and after it is destroyed.
    /// Kept by the engine.
    static Ref<TrafficManager>& instance();

    /// The camera object that follows the player on foot.
    Ref<SceneObject> playerCamera;
    /// The camera that follows a driven vehicle (its object carries a Camera).
    Ref<VehicleCamera> vehicleCamera;

    /// Claims `instance`, replacing one of an earlier scene.
    void onCreate() override;
    static void describe(Schema<TrafficManager>& s);
};

}  // namespace sky
