#pragma once
// Opening the game's own GamePlay scene on a new engine, as the tests that play it headless do.
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "game/state/game_constants.h"

namespace skyrook::testing {

/// Level 1 starts the hero down the street, 300 m from the police pound. The tests that play the
/// city round the pound (its traffic, people, parked vehicles and the gangsters' car) start him in
/// the pound's lot instead, 14 m in front of the gangsters' car and facing it: this moves level 1's
/// spawn point there. Call it after the scene has loaded and before its first frame.
inline void startLevelOneInThePoundLot(sky::Scene& scene) {
    if (sky::SceneObject* spawn = scene.find("Levels/Level1/SpawnPoint")) {
        spawn->setPosition({-361, 0.15f, -195});
        spawn->setEulerAngles({0, 0, 0});
    }
}

/// A new engine in `engine` with the whole game installed on the repository's content/ (saved
/// values in memory), then the GamePlay scene of level `level` loaded, before its first frame
/// (level 1 with the hero in the pound's lot, as above). False when the scene does not load.
inline bool openGamePlay(std::unique_ptr<sky::Engine>& engine, int level) {
    engine = std::make_unique<sky::Engine>();
    installGame(*engine, {SKYROOK_CONTENT_DIR, ""});
    GameConstants::levelNo = level;
    if (!sky::Scenes::get().loadNow("GamePlay")) return false;
    if (level == 1) startLevelOneInThePoundLot(engine->scene());
    return true;
}

}  // namespace skyrook::testing
