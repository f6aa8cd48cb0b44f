// The part of the hero's kit that fills the registry's table.
#include "tests/game/hero_kit_world.h"

#include "game/state/game_manager.h"

namespace skyrook::testing {

void HeroKit::fillRegistry() {
    GameManager& r = *w.registry;
    r._vTPController = &controller;
    r._vTPCamera = &thirdPerson;
    r._vTPSAnimator = &animator;
    r.flyingControls = &flyingControls;
    r.playerControls = &playerControls;
    r.dishUI = &panel("DishUI", false);
}

}  // namespace skyrook::testing
