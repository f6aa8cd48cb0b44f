/*
 * Registers named numbers with Scenario, along with one setting that writes back into the game.
 * Each entry is a callable that looks up the live state when it is called, so registering needs no
 * gameplay scene. Flags become 1 or 0, and scene objects are found through the registry at each
 * call.
 */
#include "app/game_values.h"

#include "app/scenario.h"
#include "engine/audio/audio_listener.h"
#include "engine/render/camera.h"
#include "game/frontend/map_camera.h"
#include "game/outcome/countdown.h"
#include "game/outcome/game_over_script.h"
#include "game/play/game_play_script.h"
#include "game/powers/dish_controller.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"

namespace skyrook {

void addGameScenarioValues() {
    // The returned callable keeps a reference to the flag itself, not a copy, so it follows later
    // changes. Pass only variables that outlive the registration; a local or temporary would
    // dangle.
    auto flag = [](const bool& f) { return [&f] { return f ? 1.0 : 0.0; }; };
    Scenario::addValue("levelNo", [] { return GameConstants::levelNo; });
    Scenario::addValue("isGameStarted", flag(GameConstants::isGameStarted));
    Scenario::addValue("isGamePause", flag(GameConstants::isGamePause));
    Scenario::addValue("isGameOver", flag(GameConstants::isGameOver));
    Scenario::addValue("levelComplete", flag(GameConstants::levelComplete));
    Scenario::addValue("levelFailed", flag(GameConstants::levelFailed));
    Scenario::addValue("isRewardedLoaded", flag(GameOverScript::isRewardedLoaded));
    Scenario::addValue("masterVolume", [] { return sky::AudioListener::volume(); });
    // Values of the running gameplay scene read -1 outside it.
    Scenario::addValue("hitCount", [] {
        auto* play = registry::find(registry::gamePlay);
        return play ? play->hitCount : -1.0;
    });
    Scenario::addValue("timeLeft", [] {
        auto* timer = registry::find(registry::countdown);
        return timer ? timer->timeLeft : -1.0;
    });
    // The hero's world position; the current dish's turn (yaw) and tilt (z angle), degrees; the
    // mini-map's accumulated "Map X" and "Map Y" pan and its orthographic size.
    const auto hero = []() -> sky::SceneObject* {
        auto* extras = registry::find(registry::hero);
        return extras ? &extras->object() : nullptr;
    };
    // The helper and the axis are captured by value because these locals are gone once this
    // function returns.
    const auto heroAxis = [hero](int axis) { return [hero, axis] { return hero() ? hero()->position()[axis] : -1.0; }; };
    Scenario::addValue("heroX", heroAxis(0));
    Scenario::addValue("heroY", heroAxis(1));
    Scenario::addValue("heroZ", heroAxis(2));
    const auto dishAngle = [](int axis) {
        // The dish is looked up at each call, so the angle follows whichever dish is current.
        return [axis] {
            auto* dish = registry::find(registry::currentDish);
            return dish ? dish->dish->localEulerAngles()[axis] : -1.0;
        };
    };
    Scenario::addValue("dishYaw", dishAngle(1));
    Scenario::addValue("dishTilt", dishAngle(2));
    // Gives null without a hero or when the search from the hero finds no MapCamera; both cases
    // read -1.
    const auto map = [hero] { return hero() ? hero()->getInChildren<MapCamera>() : nullptr; };
    Scenario::addValue("mapX", [map] { return map() ? map()->x : -1.0; });
    Scenario::addValue("mapY", [map] { return map() ? map()->y : -1.0; });
    Scenario::addValue("mapZoom", [map] { return map() ? map()->mapCamera->orthographicSize : -1.0; });
    // This only stores the number that the levelNo value reads; it loads no scene.
    Scenario::addSetting("levelNo", {1, 10, [](int v) { GameConstants::levelNo = v; }});
}

}  // namespace skyrook
