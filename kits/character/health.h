#pragma once
// Health of a character (the hero or an AI character): a current value between 0 and a maximum,
// a damage event when it drops and a death event when it reaches 0.
//
// A dead character ignores every change until ResetHealth() brings it back at full health. Both
// events pass the character's scene object to their bindings (as the argument of an operation
// that takes an object) and to their code listeners.
#include "engine/core/schema.h"
#include "kits/character/character_event.h"

namespace sky {

class Health : public Component {
public:
    int maxHealth = 100;
    int currentHealth = 100;
    /// Called when a change lowers the health, before a death it causes.
    BindingList onDamage;
    /// Called once when the health reaches 0.
    BindingList onDead;

    CharacterEvent damaged;
    CharacterEvent died;

    /// Sets the health to `value`, kept within 0..maxHealth; at 0 the character dies.
    void ChangeHealth(int value);
    /// Adds `amount` (negative: damage), kept within 0..maxHealth.
    void AddHealth(int amount);
    /// Full health and alive again (respawn).
    void ResetHealth();

    bool isDead() const { return dead_; }
    /// currentHealth / maxHealth within 0..1; 0 when maxHealth is not above 0.
    float fraction() const;

    static void describe(Schema<Health>& s);

private:
    bool dead_ = false;
};

}  // namespace sky
