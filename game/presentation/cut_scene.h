#pragma once
// The intro of every gameplay scene: for 23 s of game time a separate cut-scene camera glides
// through seven viewpoints while six laser effects light up one after another, then looks at the
// current level's enemy position, and hands over to the gameplay controller (set-up again, the
// hero's wake-up; the objective dialog follows 4 s later). Meanwhile the HUD, the pause button, the
// objective arrow and the gameplay camera are hidden. The cut scene then hides its own object, so
// it plays once per load of the scene.
//
// From a level's second play on the intro offers `skipButton`: Skip() jumps to the hand-over as if
// the 23 s had passed (every laser effect lit, the camera on the enemy). A level counts as played
// before when it lies below the saved "unlocklevel" (it was completed) or its intro already ran in
// this run of the game (a restart after a failure).
//
// A viewpoint, laser effect or enemy position the scene does not provide is reported with one error
// line and skipped; the intro keeps its timing and still hands over.
#include <set>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace skyrook {

class CameraViewGamepLay;

class CutScene : public sky::Component {
public:
    std::vector<sky::Ref<sky::SceneObject>> cameraViewPostion;  // viewpoints 0..6, in order
    std::vector<sky::Ref<sky::SceneObject>> cameraLeser;        // laser effects 0..5, hidden until shown
    sky::Ref<CameraViewGamepLay> cutSceneCamera;                // the glide of the cut-scene camera
    sky::Ref<sky::SceneObject> skipButton;                      // offered from a level's second play on

    /// Levels whose intro started in this run of the game.
    static inline std::set<int> introsWatched;

    /// Shows the cut-scene camera, hides the gameplay views and starts the intro; shows the skip
    /// button when the level was played before.
    void onStart() override;
    /// Ends the intro at once with the hand-over; nothing once it has handed over.
    void Skip();

    static void describe(sky::Schema<CutScene>& s);

private:
    sky::Routine Intro();
    /// Shows laser effect `index` and aims the camera at viewpoint `index`.
    void shot(size_t index);
    void lookAtViewpoint(size_t index);
    void lookAtLevelEnemy();
    void handOver();
    bool handedOver_ = false;
    /// Entry `index` of `list`, or nullptr after one error line naming the list.
    sky::SceneObject* entry(const std::vector<sky::Ref<sky::SceneObject>>& list, size_t index, const char* name) const;
};

}  // namespace skyrook
