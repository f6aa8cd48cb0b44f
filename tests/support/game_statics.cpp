#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"
#include "tests/support/game_fixture.h"

namespace skyrook::testing {

void restoreStatics() {
    GameConstants::isGameOver = false;
    GameConstants::isGamePause = false;
    GameConstants::isGameStarted = false;
    GameConstants::isPlayerDead = false;
    GameConstants::levelNo = 1;
    GameConstants::carNo = 1;
    GameConstants::levelComplete = false;
    GameConstants::levelFailed = false;
    GameConstants::timeup = false;
    GameConstants::isBusyCollectingMoney = false;
    GameConstants::videoIsLoaded = false;
    GameManager::_Instence.reset();
    sky::Screen::setSize(sky::Screen::referenceWidth, sky::Screen::referenceHeight);
}

}  // namespace skyrook::testing
