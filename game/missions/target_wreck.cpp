/*
 * Turns a car into a burnt-out wreck once, either at start or on the first frame that finds a
 * previously seen "car" tag gone.
 */
#include "game/missions/target_wreck.h"

#include "engine/core/scene.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_model.h"

namespace skyrook {
namespace {

constexpr float kCharred = 0.3f;  // what is left of the paint's colour on a burnt-out body

}  // namespace

void TargetWreck::onStart() {
    if (wreck) becomeWreck();
}

void TargetWreck::onFrame() {
    if (wrecked_) return;
    if (object().compareTag("car")) {
        // Remembered because a missing tag alone does not tell a counted target from a car that
        // never was one.
        target_ = true;
        return;
    }
    if (target_) becomeWreck();
}

void TargetWreck::becomeWreck() {
    // The paint is scaled in place, so a second pass would take 0.3 of the colour down to 0.09;
    // this flag keeps onFrame from repeating it.
    wrecked_ = true;
    if (auto* driver = object().get<sky::VehicleDriver>()) driver->setStatus(sky::VehicleStatus::EmptyEngineOff);
    if (auto* model = object().get<sky::VehicleModel>()) {
        model->paint = {model->paint.r * kCharred, model->paint.g * kCharred, model->paint.b * kCharred, model->paint.a};
        model->build();
    }
    if (sky::SceneObject* s = smoke.tryGet()) s->show();
}

void TargetWreck::describe(sky::Schema<TargetWreck>& s) {
    s.field("smoke", &TargetWreck::smoke).field("wreck", &TargetWreck::wreck);
}

}  // namespace skyrook
