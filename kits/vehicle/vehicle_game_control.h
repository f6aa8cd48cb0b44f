#pragma once
// The vehicle kit's game control, one per scene: how the player asks to get in and out (the
// control mode), the on-screen get-in button, and the driving flag that the get-in and get-out
// buttons set.
//
// Simple mode (1): the player holds a key to get in and out; the buttons' flag is not used.
// Touch mode (2): the get-in button sets `driving` true, the get-out button sets it false. A press
// that comes less than `pressInterval` seconds of game time after the previous accepted press of
// either button is ignored, so one tap never gets in and out again.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {

enum class VehicleControlMode { Simple = 1, Touch = 2 };

class VehicleGameControl : public Component {
public:
    /// The control of the current scene; empty before one is created and after it is destroyed.
    /// Kept by the engine, as the driving flag is.
    static Ref<VehicleGameControl>& instance();
    /// Set by the get-in button, cleared by the get-out button; cleared when a control is created.
    static bool& driving();

    VehicleControlMode controlMode = VehicleControlMode::Touch;
    /// The on-screen button that asks to get in; shown while the player stands at a door handle.
    Ref<SceneObject> getInVehicleButton;
    /// Seconds during which a press after an accepted one is ignored.
    float pressInterval = 3;

    /// The get-in button's click.
    void GetInVehicle();
    /// The get-out button's click.
    void GetOutVehicle();

    /// Claims `instance` and clears `driving`.
    void onCreate() override;
    static void describe(Schema<VehicleGameControl>& s);

private:
    void press(bool drive);

    double lastAccepted_ = 0;
    bool pressed_ = false;  // a press has been accepted
};

}  // namespace sky
