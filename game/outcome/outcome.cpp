/*
 * Ties the outcome component types to the names under which the registry knows them; each name has
 * to match the one used in scene data.
 */
#include "game/outcome/outcome.h"

#include "engine/core/schema.h"
#include "game/outcome/countdown.h"
#include "game/outcome/game_over_script.h"
#include "game/outcome/item_bonus.h"
#include "game/outcome/slider_arrow.h"

namespace skyrook {

void registerOutcomeComponents(sky::ComponentRegistry& registry) {
    registry.add<Countdown>("Countdown");
    registry.add<GameOverScript>("GameOverScript");
    registry.add<SliderArrow>("SliderArrow");
    registry.add<ItemBonus>("ItemBonus");
}

}  // namespace skyrook
