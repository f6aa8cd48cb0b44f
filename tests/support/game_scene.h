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

/// A tester's hand for the tests of level 1's site: puts the hero in the police pound's lot, 14 m in
/// front of the gangsters' car and facing it, near the site's parked vehicles (the level itself
/// starts him down the street, 300 m away). Call it once the level is in play (the wake-up puts him
/// on the spawn point).
inline void putHeroInThePoundLot(sky::SceneObject& hero) {
    hero.setPosition({-361, 0.15f, -195});
    hero.setEulerAngles({0, 0, 0});
}

}  // namespace skyrook::testing
