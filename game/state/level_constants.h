#pragma once
// The level table: one entry per level, level n at index n - 1. Constant for the whole process.
#include <array>
#include <optional>
#include <string>

namespace skyrook {

struct LevelConstants {
    static constexpr int levelCount = 10;

    static const std::array<std::string, levelCount> levelObjective;
    static const std::array<int, levelCount> levelReward;
    static const std::array<int, levelCount> levelTime;  // seconds
    static const std::array<std::string, levelCount> levelTime_LS;
    static const std::array<int, levelCount + 1> levelMistakes;
    static const std::array<int, levelCount> totalitemsToCollect;
    static const std::array<int, levelCount> totalPenniesToCollect;  // cash paid on completion
    static const std::array<int, levelCount> totalEnemyKill;         // finish-point hits that complete it
    static const std::array<std::string, 3> bounsHint;

    /// Index of level `levelNumber` into the table, or nothing (with an error line naming `what`
    /// was looked up) when the number is outside 1..10.
    static std::optional<int> index(int levelNumber, const char* what);
};

}  // namespace skyrook
