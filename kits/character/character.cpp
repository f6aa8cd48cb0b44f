/*
 * Ties the kit's component types to the names they are registered under, so that one call makes
 * the whole character kit available to a registry.
 */
#include "kits/character/character.h"

#include "kits/character/ai_controller.h"
#include "kits/character/health.h"
#include "kits/character/hero_animation.h"
#include "kits/character/hero_controller.h"
#include "kits/character/hero_hud.h"
#include "kits/character/item_manager.h"
#include "kits/character/look_drag_area.h"
#include "kits/character/rotator.h"
#include "kits/character/third_person_camera.h"
#include "kits/character/trigger_action.h"

namespace sky {

void registerCharacterComponents(ComponentRegistry& registry) {
    // Names are given as text, so renaming a class does not rename its entry. A component added to
    // the kit needs a line here.
    registry.add<HeroController>("HeroController");
    registry.add<HeroAnimation>("HeroAnimation");
    registry.add<ThirdPersonCamera>("ThirdPersonCamera");
    registry.add<LookDragArea>("LookDragArea");
    registry.add<Health>("Health");
    registry.add<HeroHud>("HeroHud");
    registry.add<AIController>("AIController");
    registry.add<ItemManager>("ItemManager");
    registry.add<TriggerAction>("TriggerAction");
    registry.add<Rotator>("Rotator");
}

}  // namespace sky
