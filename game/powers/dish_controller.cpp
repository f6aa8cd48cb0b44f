/*
 * Turns a dish by slider values and, after a delay, moves the player from the hero's view into the
 * dish's. The two slider methods act on this component's own dish, while the delayed switch works
 * on the registry's current one. The switch swaps cameras and HUDs, then stops the glide and hides
 * the hero.
 */
#include "game/powers/dish_controller.h"

#include "game/powers/camera_view_gamep_lay.h"
#include "game/state/level_in_play.h"
#include "game/state/registry.h"
#include "kits/character/third_person_camera.h"

namespace skyrook {
namespace {


constexpr float switchDelaySeconds = 3.0f;

}  // namespace

void DishController::waterhoze_movment_updown(float value) {
    // The other two angles are read back on each call, so the two sliders don't overwrite each
    // other's setting.
    const sky::Vec3 angles = dish->localEulerAngles();
    dish->setLocalEulerAngles({angles.x, angles.y, value});
}

void DishController::waterhoze_movment_leftright(float value) {
    const sky::Vec3 angles = dish->localEulerAngles();
    dish->setLocalEulerAngles({angles.x, value, angles.z});
}

// Each call starts a routine of its own: ten frames of contact give ten switches, each 3 s after
// its own call.
void DishController::DishCameraDelayCall() { start(DishCameraDelay()); }

sky::Routine DishController::DishCameraDelay() {
    co_await sky::wait(switchDelaySeconds);
    // The dish current now, which a later laser contact may have changed since the call.
    registry::currentDish()->dishCamera->show();
    sky::SceneObject& gameplayCamera = *registry::gameplayCamera();
    gameplayCamera.hide();
    registry::dishHud()->show();
    registry::playerHud()->hide();
    registry::heroCamera()->setEnabled(true);
    registry::levelInPlay()->hidePauseButton();
    // Disabled, so that the glide stays off when the back button shows the gameplay camera again.
    CameraViewGamepLay* glide = gameplayCamera.get<CameraViewGamepLay>();
    // The camera, HUD and pause button changes above have already been made when this throws; the
    // hero is then still shown.
    if (glide == nullptr) throw sky::MissingReference("tpsCamera " + gameplayCamera.path() + " has no CameraViewGamepLay");
    glide->setEnabled(false);
    sky::componentOf(registry::hero()).object().hide();
}

void DishController::describe(sky::Schema<DishController>& s) {
    s.field("dish", &DishController::dish)
        .field("dishCamera", &DishController::dishCamera)
        .field("leser", &DishController::leser);
    s.op("waterhoze_movment_updown", &DishController::waterhoze_movment_updown)
        .op("waterhoze_movment_leftright", &DishController::waterhoze_movment_leftright)
        .op("DishCameraDelayCall", &DishController::DishCameraDelayCall);
}

}  // namespace skyrook
