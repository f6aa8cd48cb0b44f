#pragma once
// The game state: process-wide flags and the level number. They live as long as the process and
// carry over from one scene to the next; nothing of them is saved.

namespace skyrook {

struct GameConstants {
    static inline bool isGameOver = false;     // the level ended with a result screen
    static inline bool isGamePause = false;    // the pause menu is open
    static inline bool isGameStarted = false;  // the player has control and the clock runs
    static inline bool isPlayerDead = false;
    /// Level being played, 1..10; 0 after leaving a level for the menu, 11 after the last level.
    static inline int levelNo = 1;
    static inline int carNo = 1;
    static inline bool levelComplete = false;
    static inline bool levelFailed = false;
    static inline bool timeup = false;
    static inline bool isBusyCollectingMoney = false;
    static inline bool videoIsLoaded = false;

    /// Leaving a level for the main menu: outcome flags cleared, level number 0, car number 1.
    /// `isGameStarted` is left as it is.
    static void ResetAllStatic();
    /// Restarting or moving on to the next level: outcome flags and `isGameStarted` cleared; the
    /// level number stays.
    static void ResetAllStatic2();
};

}  // namespace skyrook
