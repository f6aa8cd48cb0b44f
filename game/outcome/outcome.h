#pragma once
// The level's outcome: the countdown and the result screens.

namespace sky {
class ComponentRegistry;
}

namespace skyrook {

/// Registers "Countdown", "GameOverScript", "SliderArrow" and "ItemBonus".
void registerOutcomeComponents(sky::ComponentRegistry& registry);

}  // namespace skyrook
