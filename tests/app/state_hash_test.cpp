// The state hash, and the game's determinism that replays stand on: the gameplay scene run twice
// for the same frames reaches the same hash of every transform and of the game's values.
#include "app/state_hash.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/game_values.h"
#include "engine/core/engine.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "game/state/game_constants.h"
#include "kits/ads/ad_sdk.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_scene.h"

using namespace skyrook;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class StateHashTest : public GameStateTest {
protected:
    std::unique_ptr<sky::Engine> engine;

    void TearDown() override {
        engine.reset();
        sky::AdSdk::events().clear();
        GameStateTest::TearDown();
    }
    /// A new process on the game's content with in-memory saves, straight into level `level`.
    void open(int level) {
        engine.reset();
        GameStateTest::SetUp();
        sky::AdSdk::events().clear();
        addGameScenarioValues();
        ASSERT_TRUE(skyrook::testing::openGamePlay(engine, level));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->tick(kFrame);
    }
    /// The hashes after each of `checkpoints` frames from a fresh start.
    std::vector<std::uint64_t> play(int level, const std::vector<int>& checkpoints) {
        open(level);
        std::vector<std::uint64_t> hashes;
        int done = 0;
        for (int at : checkpoints) {
            frames(at - done);
            done = at;
            hashes.push_back(stateHash(*engine));
        }
        return hashes;
    }
};

}  // namespace

TEST_F(StateHashTest, TheGameplaySceneRunTwiceReachesTheSameStateFrameForFrame) {
    const std::vector<int> checkpoints = {1, 120, 600, 1200};
    const auto first = play(1, checkpoints);
    const auto second = play(1, checkpoints);
    EXPECT_EQ(first, second);
    // The level plays on between the checkpoints (intro, wake-up, gangsters), so the hash moves.
    for (size_t i = 1; i < first.size(); ++i) EXPECT_NE(first[i], first[i - 1]) << "frame " << checkpoints[i];
    EXPECT_NE(play(2, {1200}).back(), first.back()) << "another level is another state";
}

TEST_F(StateHashTest, TheSmallestMoveOrAHiddenObjectChangesTheHash) {
    open(1);
    frames(2);
    const std::uint64_t before = stateHash(*engine);
    EXPECT_EQ(stateHash(*engine), before) << "reading the hash changes nothing";
    sky::SceneObject* car = engine->scene().find("Levels/Level1/Car1");
    ASSERT_NE(car, nullptr);
    const sky::Vec3 at = car->localPosition();
    car->setLocalPosition({std::nextafter(at.x, 1e9f), at.y, at.z});
    EXPECT_NE(stateHash(*engine), before);
    car->setLocalPosition(at);
    EXPECT_EQ(stateHash(*engine), before);
    car->setShown(!car->shownSelf());
    EXPECT_NE(stateHash(*engine), before);
    car->setShown(!car->shownSelf());
    GameConstants::levelNo = 2;
    EXPECT_NE(stateHash(*engine), before) << "the game's values are part of the state";
}
