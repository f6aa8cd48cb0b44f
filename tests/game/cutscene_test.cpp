/*
 * Plays the level intro frame by frame in a gameplay world and checks its timetable, its camera,
 * the hand-over to play, its tie to game time and a missing laser effect. startLevel has to run
 * before anything is read: it builds the world, wires the cut scene to the glide, viewpoints and
 * lasers, and runs the first frame. From there the cut scene changes the glide's currentView and
 * shows lasers, the glide moves the camera, and the tests read the outcome from the scene objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/powers/camera_view_gamep_lay.h"
#include "game/presentation/cut_scene.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"
#include "tests/game/gameplay_world.h"

using namespace skyrook;
using skyrook::testing::GameplayWorld;

namespace {

// A gameplay world with the intro: the cut-scene camera (hidden, its glide on), seven viewpoints,
// six hidden laser effects and an enemy position per level.
struct CutSceneTest : skyrook::testing::GameplayTest {
    sky::CapturingLog log;
    CutScene* cut = nullptr;
    CameraViewGamepLay* glide = nullptr;
    std::vector<sky::SceneObject*> views, lasers, enemyPositions;

    /// Builds level `level` with its intro; `laserCount` laser effects are given to the cut scene.
    /// The first frame (set-up and the intro's start-up) runs.
    void startLevel(int level, size_t laserCount = 6) {
        GameplayWorld& w = world();
        GameConstants::levelNo = level;
        w.build();
        // One position per level, level n at index n - 1 and x = -10n, so level 3 looks at index
        // 2, x = -30.
        for (int n = 1; n <= 10; ++n) {
            enemyPositions.push_back(&w.scene().create("EnemyView" + std::to_string(n)));
            enemyPositions.back()->setPosition({static_cast<float>(n) * -10, 15, 5});
            w.play->EnemiesPostion.push_back(enemyPositions.back());
        }
        sky::SceneObject& camera = w.scene().create("CutSceneCamera");
        camera.add<sky::Camera>();
        glide = &camera.add<CameraViewGamepLay>();
        glide->transitionSpeed = 3;
        glide->currentView = &camera;  // the scene starts it on its own first view
        camera.hide();
        sky::SceneObject& intro = w.scene().create("CutScene");
        cut = &intro.add<CutScene>();
        cut->cutSceneCamera = glide;
        for (int i = 0; i < 7; ++i) {
            views.push_back(&w.scene().create("View" + std::to_string(i)));
            views.back()->setPosition({static_cast<float>(i) * 20, 30, 0});
            cut->cameraViewPostion.push_back(views.back());
        }
        for (size_t i = 0; i < laserCount; ++i) {
            lasers.push_back(&w.scene().create("Laser" + std::to_string(i)));
            lasers.back()->hide();
            cut->cameraLeser.push_back(lasers.back());
        }
        w.frames(1);
        // Read after the frame in which the intro starts, so that its shots fall on whole seconds
        // of sinceStart().
        startTime_ = sky::Time::time();
    }

    GameManager& registry() { return *world().registry; }
    bool introShowing() {
        GameManager& r = registry();
        return glide->object().shownSelf() && !r.player_UI->shownSelf() && !r.tpsCamera->shownSelf() &&
               !r.arrow_UI->shownSelf() && !r.pauseButton->shownSelf();
    }
    bool handedOver() { return !cut->object().shownSelf(); }
    /// Seconds of game time since the intro started.
    double sinceStart() const { return sky::Time::time() - startTime_; }

private:
    double startTime_ = 0;
};

TEST_F(CutSceneTest, ShotsFollowTheFixedTimetableAndTheHandOverComesAt23Seconds) {
    startLevel(1);
    struct Event {
        double at = -1;  // seconds from the intro's start, -1 while not seen
    };
    // Slots 0 to 6 of viewSet are the viewpoints; slot 8 is the look at the enemy position.
    std::vector<Event> laserShown(6), viewSet(9);
    Event handOver;
    while (sinceStart() < 25) {
        world().frames(1);
        for (size_t i = 0; i < lasers.size(); ++i)
            if (laserShown[i].at < 0 && lasers[i]->shownSelf()) laserShown[i].at = sinceStart();
        for (size_t i = 0; i < 7; ++i)
            if (viewSet[i].at < 0 && glide->currentView == views[i]) viewSet[i].at = sinceStart();
        if (viewSet[8].at < 0 && glide->currentView == enemyPositions[0]) viewSet[8].at = sinceStart();
        if (handOver.at < 0 && handedOver()) handOver.at = sinceStart();
        // handOver is filled in just above, so the frame of the hand-over itself is no longer held
        // to the intro's state.
        if (handOver.at < 0) {
            EXPECT_TRUE(introShowing()) << sinceStart();
        }
    }
    const double shotTimes[] = {1, 2, 4, 7, 10, 13};
    const double frame = GameplayWorld::frameSeconds;
    for (size_t i = 0; i < 6; ++i) {
        // The state is sampled after each frame, so an event can be seen up to a frame late; 1.5
        // frames allows for that. An event never seen keeps -1 and fails.
        EXPECT_NEAR(laserShown[i].at, shotTimes[i], frame * 1.5) << "laser " << i;
        EXPECT_NEAR(viewSet[i].at, shotTimes[i], frame * 1.5) << "view " << i;
    }
    EXPECT_NEAR(viewSet[6].at, 15, frame * 1.5);
    EXPECT_NEAR(viewSet[8].at, 19, frame * 1.5);
    EXPECT_NEAR(handOver.at, 23, frame * 1.5);
    for (auto* laser : lasers) EXPECT_TRUE(laser->shownSelf());  // never hidden again
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(CutSceneTest, TheCameraGlidesToEachViewpoint) {
    startLevel(1);
    // Each 0.02 s step at speed 3 covers 6% of the remaining way. After 1.9 s, 95 steps, about
    // 0.3% of the 20 units between viewpoints is left, some 0.06. Both looks come just before the
    // next shot, at 4 s and 7 s.
    world().seconds(3.9f);  // viewpoint 1 since 2 s
    EXPECT_LT(glm::distance(glide->object().position(), views[1]->position()), 0.1f);
    world().seconds(3);  // viewpoint 2 since 4 s
    EXPECT_LT(glm::distance(glide->object().position(), views[2]->position()), 0.1f);
}

TEST_F(CutSceneTest, HandOverSetsTheLevelUpAgainWakesTheHeroAndOpensTheObjective4sLater) {
    startLevel(1);
    sky::SceneObject& hero = world().hero->object();
    hero.setPosition({500, 0, 500});  // wandered during the intro
    GameManager& r = registry();
    world().wakeUp->object().hide();
    // 22.95 s and then 0.1 s straddle the hand-over at 23 s; 3.9 s and 0.15 s further on do the
    // same for the dialog at 27 s, with looks at 26.95 s and 27.1 s.
    world().seconds(22.95f);
    ASSERT_TRUE(introShowing());
    EXPECT_FALSE(world().wakeUp->isPlaying());
    world().seconds(0.1f);

    ASSERT_TRUE(handedOver());
    EXPECT_EQ(hero.position(), world().spawns[0]->position());  // InitialValues ran again
    EXPECT_FALSE(glide->object().shownSelf());
    EXPECT_TRUE(r.tpsCamera->shownSelf());
    EXPECT_TRUE(world().wakeUp->object().shownSelf());
    EXPECT_TRUE(world().wakeUp->isPlaying());
    EXPECT_FALSE(r.player_UI->shownSelf());  // the wake-up hides the HUD it was just given
    EXPECT_TRUE(r.arrow_UI->shownSelf());
    EXPECT_TRUE(r.pauseButton->shownSelf());
    EXPECT_FALSE(world().play->objective_Dialog->shownSelf());
    EXPECT_FALSE(GameConstants::isGameStarted);

    world().seconds(3.9f);
    EXPECT_FALSE(world().play->objective_Dialog->shownSelf());
    world().seconds(0.15f);
    EXPECT_TRUE(world().play->objective_Dialog->shownSelf());
    EXPECT_FALSE(GameConstants::isGameStarted);  // the clock waits for the OK button
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(CutSceneTest, TheLastLookIsAtTheCurrentLevelsEnemyPosition) {
    for (int level : {3, 10}) {
        fresh();
        // On the second pass the lists still hold the first pass's objects, and startLevel
        // appends; without clearing, index level - 1 would pick an old one.
        views.clear();
        lasers.clear();
        enemyPositions.clear();
        startLevel(level);
        world().seconds(19.1f);
        EXPECT_EQ(glide->currentView, enemyPositions[static_cast<size_t>(level - 1)]) << level;
    }
}

TEST_F(CutSceneTest, TheIntroPlaysInGameTime) {
    startLevel(1);
    sky::Time::setScale(0.5f);
    // seconds() counts unscaled time: at half speed the 23 s hand-over takes 46 s, so 45.9 s is
    // 22.95 s of game time and 46.1 s is 23.05 s.
    world().seconds(45.9f);
    EXPECT_FALSE(handedOver());
    world().seconds(0.2f);
    EXPECT_TRUE(handedOver());
}

TEST_F(CutSceneTest, AMissingLaserEffectIsReportedAndTheIntroStillHandsOver) {
    startLevel(2, 5);
    // Five lasers fill indexes 0 to 4, so the sixth shot at 13 s is the first to ask for a missing
    // one, index 5.
    world().seconds(13.1f);
    EXPECT_EQ(log.errors(), 1);
    EXPECT_TRUE(log.contains("cameraLeser has no entry 5"));
    EXPECT_EQ(glide->currentView, views[5]);  // the shot's viewpoint is still taken
    world().seconds(10);
    EXPECT_TRUE(handedOver());
}

}  // namespace
