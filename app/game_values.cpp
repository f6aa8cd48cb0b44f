#include "app/game_values.h"

#include "app/scenario.h"
#include "engine/audio/audio_listener.h"
#include "game/outcome/countdown.h"
#include "game/outcome/game_over_script.h"
#include "game/play/game_play_script.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"

namespace skyrook {

void addGameScenarioValues() {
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
        auto* registry = GameManager::_Instence.tryGet();
        auto* play = registry ? registry->_gamePlayScript.tryGet() : nullptr;
        return play ? play->hitCount : -1.0;
    });
    Scenario::addValue("timeLeft", [] {
        auto* registry = GameManager::_Instence.tryGet();
        auto* timer = registry ? registry->timer.tryGet() : nullptr;
        return timer ? timer->timeLeft : -1.0;
    });
    Scenario::addSetting("levelNo", [](double v) { GameConstants::levelNo = static_cast<int>(v); });
}

}  // namespace skyrook
