/*
 * Copies the share of health left into the bar's fill; both references must be set beforehand.
 */
#include "kits/character/hero_hud.h"

#include "engine/ui/graphics.h"
#include "kits/character/health.h"

namespace sky {

void HeroHud::onFrame() { healthBar->fillAmount = health->fraction(); }

void HeroHud::describe(Schema<HeroHud>& s) {
    s.field("health", &HeroHud::health).field("healthBar", &HeroHud::healthBar);
}

}  // namespace sky
