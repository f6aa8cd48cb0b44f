#pragma once
// Process-wide state of the game survives scene loads by design; tests put it back to what a new
// process has before every case, in this one place. The engine's own state (screen size, master
// volume, virtual axes, platform) needs no restoring: every test's new engine starts clean.
#include <gtest/gtest.h>

namespace skyrook::testing {

/// Every static of the game, as at process start.
void restoreStatics();

}  // namespace skyrook::testing

/// Base fixture of game tests: statics restored before and after each case.
class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override { skyrook::testing::restoreStatics(); }
    void TearDown() override { skyrook::testing::restoreStatics(); }
};
