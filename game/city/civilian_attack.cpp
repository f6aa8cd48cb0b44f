/*
 * Turns a civilian aggressive through the inherited turnAggressive, unless isAlerted, which scene
 * data can also set, already holds.
 */
#include "game/city/civilian_attack.h"

namespace skyrook {

void CivilianAttack::AlertPoliceMan() {
    if (isAlerted) return;
    turnAggressive();
}

void CivilianAttack::describe(sky::Schema<CivilianAttack>& s) {
    bool CivilianAttack::*alerted = &CivilianAttack::isAlerted;
    s.field("isAlerted", alerted).op("AlertPoliceMan", &CivilianAttack::AlertPoliceMan);
}

}  // namespace skyrook
