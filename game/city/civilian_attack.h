#pragma once
// A civilian who fights back: alerted, it turns aggressive like an officer, without a wanted star.
// Scene binding: the civilian's damage event calls AlertPoliceMan.
#include "game/city/alerted_character.h"

namespace skyrook {

class CivilianAttack : public AlertedCharacter {
public:
    /// Once: turns aggressive.
    void AlertPoliceMan();

    static void describe(sky::Schema<CivilianAttack>& s);
};

}  // namespace skyrook
