/*
 * Ties an officer to the dispatch in both directions: the dispatch alerts him, and his removal
 * makes it alert another. The gameplay controller and the dispatch are looked up in the registry
 * at each use.
 */
#include "game/city/police_man.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "game/city/police_container.h"
#include "game/play/game_play_script.h"
#include "game/play/star_reason.h"
#include "game/state/registry.h"

namespace skyrook {

void PoliceMan::AlertPoliceMan() { alert(StarReason::officerHit); }

void PoliceMan::alert(std::string_view why) {
    if (isAlerted) return;
    sky::Log::info("Älerted Police Man Index is: " + std::to_string(indexNumber));
    turnAggressive();
    registry::gamePlay()->lightPoliceStar(why);
    if (auto* voice = object().get<sky::AudioSource>(); voice != nullptr && whistleClip && voice->active())
        voice->playOneShot(whistleClip);
}

void PoliceMan::RemoveThisPoliceMan() {
    sky::Log::info("My index is: " + std::to_string(indexNumber));
    PoliceContainer& police = *registry::police();
    // He leaves the list before the call, or the search could pick him again as the nearest.
    // During the lock-out the call is dropped and nobody replaces him.
    police.Remove_PoliceMan_FromList(indexNumber);
    police.call(StarReason::officerDown);
}

void PoliceMan::describe(sky::Schema<PoliceMan>& s) {
    bool PoliceMan::*alerted = &PoliceMan::isAlerted;
    s.field("indexNumber", &PoliceMan::indexNumber)
        .field("isAlerted", alerted)
        .op("AlertPoliceMan", &PoliceMan::AlertPoliceMan)
        .op("RemoveThisPoliceMan", &PoliceMan::RemoveThisPoliceMan);
}

}  // namespace skyrook
