/*
 * Swaps the cut scene's viewpoints and laser effects for those of the current level's tour and
 * puts the cut-scene camera at the first viewpoint. This is done in onCreate because the lists
 * must be in place before CutScene::onStart begins the intro. Every check comes before the first
 * write, so a missing tour leaves the cut scene's own setup whole.
 */
#include "game/presentation/intro_site_tour.h"

#include <string>

#include "engine/core/log.h"
#include "game/powers/camera_view_gamep_lay.h"
#include "game/presentation/cut_scene.h"
#include "game/state/game_constants.h"
#include "game/state/level_constants.h"

namespace skyrook {
namespace {

std::vector<sky::Ref<sky::SceneObject>> childrenOf(const sky::SceneObject& part) {
    std::vector<sky::Ref<sky::SceneObject>> list;
    // Child order becomes shot order: the first child is entry 0 of the list.
    for (sky::SceneObject* child : part.children()) list.emplace_back(child);
    return list;
}

}  // namespace

void IntroSiteTour::onCreate() {
    const auto level = LevelConstants::index(GameConstants::levelNo, "intro tour");
    if (!level) return;
    // Counts from 0, which is why the error message adds 1.
    const size_t i = static_cast<size_t>(*level);
    sky::SceneObject* tour = i < tours.size() ? tours[i].tryGet() : nullptr;
    const std::string where = "IntroSiteTour on " + object().path() + ": ";
    if (tour == nullptr) {
        sky::Log::error(where + "no tour for level " + std::to_string(*level + 1) + "; the intro keeps its own views");
        return;
    }
    const sky::SceneObject* views = tour->find("Viewpoints");
    const sky::SceneObject* lasers = tour->find("Lasers");
    // An empty Lasers is accepted, but Viewpoints needs a child because front() is taken below.
    if (views == nullptr || lasers == nullptr || views->children().empty()) {
        sky::Log::error(where + tour->path() + " lacks Viewpoints or Lasers; the intro keeps its own views");
        return;
    }
    cutScene->cameraViewPostion = childrenOf(*views);
    cutScene->cameraLeser = childrenOf(*lasers);
    // The glide starts where the tour does, not across the city.
    sky::SceneObject& camera = cutScene->cutSceneCamera->object();
    const sky::SceneObject& first = *views->children().front();
    camera.setPosition(first.position());
    camera.setRotation(first.rotation());
    // Names the viewpoint the camera was just placed at, so its pose and its current view agree.
    cutScene->cutSceneCamera->currentView = views->children().front();
}

void IntroSiteTour::describe(sky::Schema<IntroSiteTour>& s) {
    s.field("tours", &IntroSiteTour::tours).field("cutScene", &IntroSiteTour::cutScene);
}

}  // namespace skyrook
