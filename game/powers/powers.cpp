/*
 * Adds the laser, dish, camera glide and distance arrow component types to the given registry,
 * each under its class name as a string, so renaming a class does not by itself change its
 * registered name.
 */
#include "game/powers/powers.h"

#include "engine/core/schema.h"
#include "game/powers/camera_fallow_leser.h"
#include "game/powers/camera_view_gamep_lay.h"
#include "game/powers/dish_controller.h"
#include "game/powers/intelligent_distance_calculator.h"
#include "game/powers/laser.h"

namespace skyrook {

void registerPowersComponents(sky::ComponentRegistry& registry) {
    registry.add<IntelligentDistanceCalculator>("IntelligentDistanceCalculator");
    registry.add<DishController>("DishController");
    registry.add<CameraViewGamepLay>("CameraViewGamepLay");
    registry.add<Laser>("Laser");
    registry.add<CameraFallowLeser>("CameraFallowLeser");
}

}  // namespace skyrook
