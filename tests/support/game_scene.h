#pragma once
// Opening the game's own GamePlay scene on a new engine, as the tests that play it headless do.
#include <memory>

#include "engine/core/engine.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "game/state/game_constants.h"

namespace skyrook::testing {

/// A new engine in `engine` with the whole game installed on the repository's content/ (saved
/// values in memory), then the GamePlay scene of level `level` loaded, before its first frame.
/// False when the scene does not load.
inline bool openGamePlay(std::unique_ptr<sky::Engine>& engine, int level) {
    engine = std::make_unique<sky::Engine>();
    installGame(*engine, {SKYROOK_CONTENT_DIR, ""});
    GameConstants::levelNo = level;
    return sky::Scenes::get().loadNow("GamePlay");
}

}  // namespace skyrook::testing
