#pragma once
// The drive controls of the player's vehicle: on-screen hold buttons (throttle, brake, left,
// right, handbrake) for a finger or the mouse, and the virtual axes that keys or a stick publish
// ("Vertical": throttle forwards, brake backwards; "Horizontal": steering). Every frame in which a
// vehicle is player-driven, the sum of buttons and axes goes to its controller.
//
// While a player drives, `panel` (the drive buttons, the get-out and change-view buttons) is
// shown and the objects of `hiddenWhileDriving` that were shown are hidden; once nobody drives,
// the panel hides and those objects come back.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {

class Button;

class DriveControls : public Component {
public:
    Ref<Button> throttleButton;
    Ref<Button> brakeButton;
    Ref<Button> leftButton;
    Ref<Button> rightButton;
    Ref<Button> handbrakeButton;
    std::string throttleAxis = "Vertical";
    std::string steeringAxis = "Horizontal";
    Ref<SceneObject> panel;
    std::vector<Ref<SceneObject>> hiddenWhileDriving;

    void onFrame() override;
    static void describe(Schema<DriveControls>& s);

private:
    void showDriving(bool on);

    bool showingDriving_ = false;
    std::vector<Ref<SceneObject>> hidden_;  // what this component hid
};

}  // namespace sky
