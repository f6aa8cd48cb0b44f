/*
 * Keeps a character's health and reports its loss. Damage and healing both pass through
 * ChangeHealth(), which clamps, then announces damage, then death; ResetHealth() bypasses it and
 * raises no event.
 */
#include "kits/character/health.h"

#include <algorithm>

#include "engine/math/math.h"

namespace sky {

void Health::ChangeHealth(int value) {
    if (dead_) return;
    const int before = currentHealth;
    // max first: a maximum below 0 must not make the range empty.
    currentHealth = std::max(0, std::min(value, maxHealth));
    if (currentHealth < before) {
        onDamage.invoke(Ref<SceneObject>(object()));
        damaged.raise(object());
    }
    // Read again after the damage listeners have run, so one that heals the character here
    // prevents the death.
    if (currentHealth > 0) return;
    // Set before the death events, so a listener that changes the health then has no effect.
    dead_ = true;
    onDead.invoke(Ref<SceneObject>(object()));
    died.raise(object());
}

// Saturating, because 90 plus the largest int would overflow before the clamp could bring it to
// maxHealth.
void Health::AddHealth(int amount) { ChangeHealth(saturatingAdd(currentHealth, amount)); }

void Health::ResetHealth() {
    dead_ = false;
    currentHealth = std::max(0, maxHealth);
}

float Health::fraction() const {
    if (maxHealth <= 0) return 0;
    return clamp01(static_cast<float>(currentHealth) / static_cast<float>(maxHealth));
}

void Health::describe(Schema<Health>& s) {
    s.field("maxHealth", &Health::maxHealth)
        .field("currentHealth", &Health::currentHealth)
        .field("onDamage", &Health::onDamage)
        .field("onDead", &Health::onDead)
        .op("ChangeHealth", &Health::ChangeHealth)
        .op("AddHealth", &Health::AddHealth)
        .op("ResetHealth", &Health::ResetHealth);
}

}  // namespace sky
