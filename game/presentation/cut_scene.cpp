/*
 * Runs a timed introduction and then switches the scene to gameplay. onStart swaps the views and
 * starts the Intro routine, which steps through the shots by setting the cut-scene camera's
 * currentView; both Intro and Skip end in handOver. A missing list entry comes back from entry as
 * nullptr, so that step is left out while the waits go on.
 */
#include "game/presentation/cut_scene.h"

#include <iterator>
#include <string>

#include "engine/animation/animation_player.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "game/powers/camera_view_gamep_lay.h"
#include "game/state/game_constants.h"
#include "game/state/level_constants.h"
#include "game/state/level_in_play.h"
#include "game/state/registry.h"
#include "game/state/save_keys.h"

namespace skyrook {
namespace {


// How long the camera holds each of the six laser shots, seconds of game time.
constexpr float laserShotSeconds[] = {1, 2, 3, 3, 3, 2};

}  // namespace

void CutScene::onStart() {
    cutSceneCamera->object().show();
    registry::playerHud()->hide();
    registry::gameplayCamera()->hide();
    registry::arrowHud()->hide();
    registry::pauseButton()->hide();
    const int level = GameConstants::levelNo;
    // With a saved unlocklevel of 4, levels 1 to 3 count as played. The set is checked before this
    // level goes in on the next line; otherwise a first play would offer the skip too.
    const bool playedBefore = level < sky::Prefs::getInt(SaveKeys::unlocklevel, 1) || introsWatched.count(level) > 0;
    introsWatched.insert(level);
    if (sky::SceneObject* skip = skipButton.tryGet()) skip->setShown(playedBefore);
    start(Intro());
}

void CutScene::Skip() {
    if (handedOver_) return;
    // Intro must stop here, or it would resume after its current wait and hand over a second time.
    stopRoutines();
    for (size_t i = 0; i < std::size(laserShotSeconds); ++i) shot(i);
    lookAtLevelEnemy();
    handOver();
}

sky::Routine CutScene::Intro() {
    co_await sky::wait(1.0f);
    // The shots take 1 + 2 + 3 + 3 + 3 + 2 = 14 s; with the 1 s before them and the two 4 s views
    // after, the intro lasts 23 s.
    for (size_t i = 0; i < std::size(laserShotSeconds); ++i) {
        shot(i);
        co_await sky::wait(laserShotSeconds[i]);
    }
    lookAtViewpoint(6);  // the last viewpoint has no laser effect of its own
    co_await sky::wait(4.0f);
    lookAtLevelEnemy();
    co_await sky::wait(4.0f);
    handOver();
}

void CutScene::shot(size_t index) {
    if (sky::SceneObject* effect = entry(cameraLeser, index, "cameraLeser")) effect->show();
    lookAtViewpoint(index);
}

void CutScene::lookAtViewpoint(size_t index) {
    if (sky::SceneObject* view = entry(cameraViewPostion, index, "cameraViewPostion")) cutSceneCamera->currentView = view;
}

void CutScene::lookAtLevelEnemy() {
    const auto level = LevelConstants::index(GameConstants::levelNo, "enemy position for the intro");
    // Without a valid index the camera keeps the view it had.
    if (!level) return;
    const auto& positions = registry::levelInPlay()->enemyViews();
    if (sky::SceneObject* enemy = entry(positions, static_cast<size_t>(*level), "EnemiesPostion"))
        cutSceneCamera->currentView = enemy;
}

void CutScene::handOver() {
    // Set first, so that a later Skip returns at once.
    handedOver_ = true;
    if (sky::SceneObject* skip = skipButton.tryGet()) skip->hide();
    LevelInPlay& play = *registry::levelInPlay();
    play.InitialValues();
    registry::playerHud()->show();
    cutSceneCamera->object().hide();
    registry::gameplayCamera()->show();
    play.showWakeUp();
    play.PlayerAwake();
    registry::arrowHud()->show();
    registry::pauseButton()->show();
    object().hide();
}

sky::SceneObject* CutScene::entry(const std::vector<sky::Ref<sky::SceneObject>>& list, size_t index,
                                  const char* name) const {
    // An index past the end and an unset reference are treated alike.
    sky::SceneObject* found = index < list.size() ? list[index].tryGet() : nullptr;
    if (found == nullptr)
        sky::Log::error("CutScene on " + object().path() + ": " + name + " has no entry " + std::to_string(index) +
                        "; the intro skips it");
    return found;
}

void CutScene::describe(sky::Schema<CutScene>& s) {
    s.field("cameraViewPostion", &CutScene::cameraViewPostion)
        .field("cameraLeser", &CutScene::cameraLeser)
        .field("cutSceneCamera", &CutScene::cutSceneCamera)
        .field("skipButton", &CutScene::skipButton)
        .op("Skip", &CutScene::Skip);
}

}  // namespace skyrook
