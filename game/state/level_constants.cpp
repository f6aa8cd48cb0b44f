/*
 * Defines the level table as parallel arrays and turns one-based level numbers into positions in
 * them. An entry belongs to its level only by position, so adding or moving a level means the same
 * change in each per-level array. A list that is too short still compiles, its tail filled with
 * zeros or empty strings.
 */
#include "game/state/level_constants.h"

#include "engine/core/log.h"

namespace skyrook {

// Texts exactly as the levels were written, spacing and punctuation included.
const std::array<std::string, LevelConstants::levelCount> LevelConstants::levelObjective = {
    "Findout location of enemy and kill him to save person",
    "Use powers to Rescue civilian trapped in cars accident",
    "Go and Kill gangster trying to smuggle drugs",
    "Findout the location of robbers & destroy robbery van and gangster",
    "Destroy bundle of box to help citizen trapped in it.",
    "Gangster is trying to kidnap a girl find the location and save the girl.",
    "Findout location of enemy and kill him to save person .",
    "Go and kill gangsters trying to snatched cars from citizen .",
    "Findout location of enemy and kill him to save person .",
    "Use electric powers to rescue civilian .",
};
// Grows by 500 a level: level n pays 500 * n, so level 4 has 2000.
const std::array<int, LevelConstants::levelCount> LevelConstants::levelReward = {500,  1000, 1500, 2000, 2500,
                                                                                  3000, 3500, 4000, 4500, 5000};
const std::array<int, LevelConstants::levelCount> LevelConstants::levelTime = {90, 80, 90, 100, 110,
                                                                                120, 110, 120, 110, 110};
// Stored as finished text, not computed from levelTime, so changing one leaves the other as it
// was.
const std::array<std::string, LevelConstants::levelCount> LevelConstants::levelTime_LS = {
    "01:30", "01:40", "02:00", "02:20", "02:40", "03:00", "03:00", "03:00", "03:00", "03:00"};
// One entry longer than the level count: the last one, 100, sits at position 10, while index()
// returns 9 at most.
const std::array<int, LevelConstants::levelCount + 1> LevelConstants::levelMistakes = {6, 6, 5, 5, 4, 4,
                                                                                        4, 3, 3, 3, 100};
const std::array<int, LevelConstants::levelCount> LevelConstants::totalitemsToCollect = {3, 4, 4, 5, 5,
                                                                                          6, 6, 7, 7, 8};
const std::array<int, LevelConstants::levelCount> LevelConstants::totalPenniesToCollect = {50, 50, 60, 60, 70,
                                                                                            70, 80, 80, 100, 90};
const std::array<int, LevelConstants::levelCount> LevelConstants::totalEnemyKill = {1, 1, 3, 3, 3, 1, 3, 3, 3, 3};
const std::array<std::string, 3> LevelConstants::bounsHint = {"Perfect Hit", "Awesome Hit", "Good Hit"};

std::optional<int> LevelConstants::index(int levelNumber, const char* what) {
    // The bounds check for the table, as std::array's [] makes none: level 1 gives 0 and level 10
    // gives 9, while 0 and 11 are logged and give nothing.
    if (levelNumber < 1 || levelNumber > levelCount) {
        sky::Log::error(std::string("level ") + std::to_string(levelNumber) + " has no " + what +
                        ": levels run from 1 to 10");
        return std::nullopt;
    }
    return levelNumber - 1;
}

}  // namespace skyrook
