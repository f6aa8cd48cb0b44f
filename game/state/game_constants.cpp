/*
 * Two partial resets of the process-wide state; neither touches isPlayerDead or videoIsLoaded.
 */
#include "game/state/game_constants.h"

namespace skyrook {

void GameConstants::ResetAllStatic() {
    levelComplete = false;
    levelFailed = false;
    timeup = false;
    isGameOver = false;
    isGamePause = false;
    // TpsPlayerController takes 0 as no level and looks for no enemy.
    levelNo = 0;
    carNo = 1;
}

void GameConstants::ResetAllStatic2() {
    levelComplete = false;
    levelFailed = false;
    timeup = false;
    isGameOver = false;
    isGamePause = false;
    isGameStarted = false;
    isBusyCollectingMoney = false;
}

}  // namespace skyrook
