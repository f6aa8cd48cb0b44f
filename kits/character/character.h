#pragma once
// The third-person character kit: the hero (controller and motor, locomotion animation, camera and
// the screen area that turns it, health, HUD, inventory, trigger actions), AI characters and a
// rotator. It knows nothing of any game; games reach it through fields, operations and the hooks of
// its headers.
#include "engine/core/schema.h"

namespace sky {

/// Registers "HeroController", "HeroAnimation", "ThirdPersonCamera", "LookDragArea", "Health",
/// "HeroHud", "AIController", "ItemManager", "TriggerAction" and "Rotator"; doing it again changes
/// nothing.
void registerCharacterComponents(ComponentRegistry& registry);

}  // namespace sky
