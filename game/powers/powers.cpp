#include "game/powers/powers.h"

#include "engine/core/schema.h"
#include "game/powers/camera_view_gamep_lay.h"
#include "game/powers/dish_controller.h"
#include "game/powers/intelligent_distance_calculator.h"

namespace skyrook {

void registerPowersComponents(sky::ComponentRegistry& registry) {
    if (registry.find("IntelligentDistanceCalculator") != nullptr) return;
    registry.add<IntelligentDistanceCalculator>("IntelligentDistanceCalculator");
    registry.add<DishController>("DishController");
    registry.add<CameraViewGamepLay>("CameraViewGamepLay");
}

}  // namespace skyrook
