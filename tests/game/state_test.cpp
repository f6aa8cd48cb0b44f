/*
 * Checks the game's static state and its level tables: what each of two resets clears and what it
 * leaves, sample rows of the per-level arrays, and the lookup that turns a level number into an
 * array index. The flags are static, so they are set before each reset; a flag that was false
 * already would prove nothing. Levels count from 1 and the arrays from 0.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/state/game_constants.h"
#include "game/state/level_constants.h"
#include "tests/support/game_fixture.h"

using namespace skyrook;

TEST_F(GameStateTest, ResetsClearTheirOwnFlags) {
    auto setAll = [] {
        GameConstants::isGameOver = GameConstants::isGamePause = GameConstants::isGameStarted = true;
        GameConstants::levelComplete = GameConstants::levelFailed = GameConstants::timeup = true;
        GameConstants::isBusyCollectingMoney = true;
        GameConstants::levelNo = 7;
        GameConstants::carNo = 4;
    };
    setAll();
    GameConstants::ResetAllStatic();
    EXPECT_FALSE(GameConstants::isGameOver || GameConstants::isGamePause || GameConstants::levelComplete ||
                 GameConstants::levelFailed || GameConstants::timeup);
    EXPECT_TRUE(GameConstants::isGameStarted);  // leaving for the menu does not touch it
    EXPECT_EQ(GameConstants::levelNo, 0);
    EXPECT_EQ(GameConstants::carNo, 1);

    // Set again because the first reset has cleared most of these flags and levelNo, and the
    // checks below would then pass without ResetAllStatic2 doing anything.
    setAll();
    GameConstants::ResetAllStatic2();
    EXPECT_FALSE(GameConstants::isGameOver || GameConstants::isGamePause || GameConstants::isGameStarted ||
                 GameConstants::levelComplete || GameConstants::levelFailed || GameConstants::isBusyCollectingMoney);
    EXPECT_EQ(GameConstants::levelNo, 7);  // a restart keeps the level
}

TEST_F(GameStateTest, LevelTableRows) {
    struct Row { int level; int time; int kills; int pennies; };
    for (Row r : {Row{1, 90, 1, 50}, Row{2, 80, 1, 50}, Row{3, 90, 3, 60}, Row{6, 120, 1, 70}, Row{9, 110, 3, 100},
                  Row{10, 110, 3, 90}}) {
        const int i = r.level - 1;
        EXPECT_EQ(LevelConstants::levelTime[i], r.time) << r.level;
        EXPECT_EQ(LevelConstants::totalEnemyKill[i], r.kills) << r.level;
        EXPECT_EQ(LevelConstants::totalPenniesToCollect[i], r.pennies) << r.level;
    }
    // Indices 6 and 8 are levels 7 and 9; both repeat level 1's text with " ." added.
    EXPECT_EQ(LevelConstants::levelObjective[6], LevelConstants::levelObjective[8]);
    EXPECT_EQ(LevelConstants::levelObjective[6], LevelConstants::levelObjective[0] + " .");
    EXPECT_EQ(LevelConstants::levelMistakes[10], 100);
}

TEST_F(GameStateTest, LookUpOutsideTheTableIsAnErrorNotARead) {
    sky::CapturingLog log;
    EXPECT_EQ(LevelConstants::index(1, "time"), 0);
    EXPECT_EQ(LevelConstants::index(10, "time"), 9);
    // 0 and 11 lie just outside the range 1 to 10. Each refused lookup logs one error, which makes
    // the 3 counted below.
    for (int bad : {0, 11, -3}) EXPECT_FALSE(LevelConstants::index(bad, "time").has_value()) << bad;
    EXPECT_EQ(log.errors(), 3);
    EXPECT_TRUE(log.contains("level 11 has no time"));
}
