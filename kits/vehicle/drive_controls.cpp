/*
 * Feeds the player's vehicle from buttons and axes and switches the on-screen objects between
 * driving and not driving. onFrame() looks the vehicle up each frame, calls showDriving() only
 * when its presence changes, and then passes the summed input to the controller. showDriving()
 * records what it hides so that it can undo exactly that.
 */
#include "kits/vehicle/drive_controls.h"

#include "engine/input/virtual_axes.h"
#include "engine/ui/button.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_driver.h"

namespace sky {
namespace {

// An empty button reference reads as released, so each button is optional.
float held(const Ref<Button>& b) {
    const Button* button = b.tryGet();
    return button != nullptr && button->pressed() ? 1.0f : 0.0f;
}

}  // namespace

void DriveControls::onFrame() {
    VehicleDriver* player = VehicleDriver::playerVehicle();
    if ((player != nullptr) != showingDriving_) showDriving(player != nullptr);
    if (player == nullptr) return;
    VehicleController* controller = player->object().get<VehicleController>();
    if (controller == nullptr) return;
    // Opposite buttons cancel out. An axis at 1 plus a held button gives 2, which setDriveInput()
    // clamps to 1.
    const float throttle = VirtualAxes::value(throttleAxis) + held(throttleButton) - held(brakeButton);
    const float steering = VirtualAxes::value(steeringAxis) + held(rightButton) - held(leftButton);
    controller->setDriveInput(throttle, steering, held(handbrakeButton) > 0);
}

void DriveControls::showDriving(bool on) {
    showingDriving_ = on;
    if (SceneObject* p = panel.tryGet()) on ? p->show() : p->hide();
    if (on) {
        hidden_.clear();
        // Objects already hidden are not recorded, so the end of driving does not reveal them.
        for (const Ref<SceneObject>& o : hiddenWhileDriving)
            if (SceneObject* obj = o.tryGet(); obj != nullptr && obj->shownSelf()) {
                obj->hide();
                hidden_.push_back(o);
            }
    } else {
        for (const Ref<SceneObject>& o : hidden_)
            if (SceneObject* obj = o.tryGet()) obj->show();
        hidden_.clear();
    }
}

void DriveControls::describe(Schema<DriveControls>& s) {
    s.field("throttleButton", &DriveControls::throttleButton)
        .field("brakeButton", &DriveControls::brakeButton)
        .field("leftButton", &DriveControls::leftButton)
        .field("rightButton", &DriveControls::rightButton)
        .field("handbrakeButton", &DriveControls::handbrakeButton)
        .field("throttleAxis", &DriveControls::throttleAxis)
        .field("steeringAxis", &DriveControls::steeringAxis)
        .field("panel", &DriveControls::panel)
        .field("hiddenWhileDriving", &DriveControls::hiddenWhileDriving);
}

}  // namespace sky
