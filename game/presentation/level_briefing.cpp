/*
 * Polls isGameStarted each frame and, once it is set, decides from levelNo a single time.
 */
#include "game/presentation/level_briefing.h"

#include <algorithm>

#include "game/state/game_constants.h"

namespace skyrook {

void LevelBriefing::onFrame() {
    if (done_ || !GameConstants::isGameStarted) return;
    // Set before the level check, so an unlisted level ends the watching too.
    done_ = true;
    if (std::find(levels.begin(), levels.end(), GameConstants::levelNo) == levels.end()) return;
    for (sky::Ref<sky::SceneObject>& shown : content) shown->show();
}

void LevelBriefing::describe(sky::Schema<LevelBriefing>& s) {
    s.field("levels", &LevelBriefing::levels).field("content", &LevelBriefing::content);
}

}  // namespace skyrook
