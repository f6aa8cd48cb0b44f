#pragma once
// A police officer of the city: patrols as an AI character until alerted, then hunts the hero and
// lights one more wanted star. Taken out of play, it leaves the police list and the nearest
// remaining officer is called.
//
// Scene bindings: the officer's damage event calls the container's FindNearestPoliceMan, its death
// event RemoveThisPoliceMan (see content/README.md).
#include <memory>
#include <string_view>

#include "game/city/alerted_character.h"

namespace sky {
struct AudioClip;
}

namespace skyrook {

class PoliceMan : public AlertedCharacter {
public:
    /// Position in the container's list when the scene started; never renumbered.
    int indexNumber = 0;
    /// Blown on the officer's own audio source when he is alerted; may be empty.
    std::shared_ptr<const sky::AudioClip> whistleClip;

    /// Once: logs "Älerted Police Man Index is: N", turns aggressive, lights a wanted star (saying
    /// by the stars that an officer was hit) and blows the whistle, so the player hears who is
    /// after him. Bound to the officer's own damage.
    void AlertPoliceMan();
    /// As AlertPoliceMan, the star lit for `why` (the dispatch's call).
    void alert(std::string_view why);
    /// Leaves the police list (by `indexNumber`) and calls the next nearest officer.
    void RemoveThisPoliceMan();

    static void describe(sky::Schema<PoliceMan>& s);
};

}  // namespace skyrook
