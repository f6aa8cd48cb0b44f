/*
 * Filters trigger arrivals by tag and passes those that still count to the level's play script.
 */
#include "game/play/finish_point.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/play/game_play_script.h"
#include "game/state/registry.h"

namespace skyrook {

void FinishPoint::onTriggerBegin(sky::Collider& other) {
    sky::SceneObject& arrival = other.object();
    if (!arrival.compareTag("car")) return;
    GamePlayScript& play = *registry::gamePlay();
    // Asked before the hit, because the completing hit itself turns the answer to false.
    if (play.countsHits()) {
        sky::Log::info("hit");
        play.Hit_Increament();
        onCarCounted.invoke();
    }
    arrival.setTag("Untagged");
}

}  // namespace skyrook
