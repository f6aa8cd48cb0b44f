#include "game/powers/powers.h"

#include "engine/core/schema.h"
#include "game/powers/intelligent_distance_calculator.h"

namespace skyrook {

void registerPowersComponents(sky::ComponentRegistry& registry) {
    if (registry.find("IntelligentDistanceCalculator") != nullptr) return;
    registry.add<IntelligentDistanceCalculator>("IntelligentDistanceCalculator");
}

}  // namespace skyrook
