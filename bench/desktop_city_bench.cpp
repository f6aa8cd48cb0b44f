// Frames per second of the game's own "GamePlay" scene in the window at 1280 x 720, vsync off, on
// level 1 after the intro and the objective, with the HUD shown; seen from two places of its city
// that are found from the scene itself, so that they follow the city as it changes:
//  - street level: 1.8 m above the ground, along the longest straight line at that height that
//    the physics ray finds free of walls, across the city from its edge (the longest avenue);
//  - over downtown: 150 m up, south of the city chunk whose geometry rises highest, looking down
//    across it.
// The game's own cameras are switched off and a camera of the benchmark takes their place. Read
// beside BM_DesktopEmptyFrame of the same run. Without a display the cases are skipped.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "desktop/desktop.h"
#include "desktop/scene_view.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/static_mesh.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "game/play/game_play_script.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"

namespace {

using namespace sky;

constexpr int kFrames = 600;
constexpr float kFrameTime = 1.0f / 60;
constexpr float kEyeHeight = 1.8f;
constexpr float kAboveHeight = 150;

struct View {
    Vec3 at, lookAt;
    std::string label;
};

struct GameWindow {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::unique_ptr<desktop::Desktop> desktop;

    bool open(benchmark::State& state) {
        skyrook::installGame(*engine, {SKYROOK_CONTENT_DIR, ""});
        desktop::DesktopOptions options;
        options.vsync = false;
        options.sound = false;
        std::string error;
        desktop = desktop::Desktop::open(*engine, options, error);
        if (!desktop) {
            state.SkipWithError(("no window: " + error).c_str());
            return false;
        }
        skyrook::GameConstants::levelNo = 1;
        if (!Scenes::get().loadNow("GamePlay")) {
            state.SkipWithError("the gameplay scene did not load");
            return false;
        }
        for (int i = 0; i < static_cast<int>(27.5f / kFrameTime); ++i) engine->tick(kFrameTime);  // the intro
        skyrook::GameManager::_Instence->_gamePlayScript->OkButton_OnClick();
        return true;
    }
};

// The world box around every StaticMesh of the scene.
std::optional<std::pair<Vec3, Vec3>> cityExtent(const Scene& scene, const StaticMesh** tallest) {
    std::optional<std::pair<Vec3, Vec3>> extent;
    float top = -1e30f;
    for (const auto& c : scene.components()) {
        const auto* mesh = dynamic_cast<const StaticMesh*>(c.get());
        if (mesh == nullptr || !mesh->active() || mesh->triangleCount() == 0) continue;
        const desktop::WorldBox box =
            desktop::transformedBox(mesh->object().localToWorld(), mesh->bounds().min, mesh->bounds().max);
        const Vec3 a = box.min, b = box.max;
        extent = extent ? std::pair{glm::min(extent->first, a), glm::max(extent->second, b)} : std::pair{a, b};
        if (b.y > top) {
            top = b.y;
            *tallest = mesh;
        }
    }
    return extent;
}

std::optional<View> streetView(Scene& scene) {
    const StaticMesh* tallest = nullptr;
    const auto extent = cityExtent(scene, &tallest);
    PhysicsWorld* physics = scene.engine().module<PhysicsWorld>();
    if (!extent || physics == nullptr) return std::nullopt;
    const auto [lo, hi] = *extent;
    View best{{}, {}, ""};
    float longest = -1;
    for (int axis : {0, 2}) {
        const int across = 2 - axis;
        const float length = hi[axis] - lo[axis] + 10;
        for (float offset = lo[across] + 1; offset < hi[across]; offset += 2) {
            Vec3 from{0, kEyeHeight, 0}, dir{0, 0, 0};
            from[axis] = lo[axis] - 5;  // outside the city, so that the ray starts in no building
            from[across] = offset;
            dir[axis] = 1;
            const auto hit = physics->raycast(from, dir, length);
            const float free = hit ? hit->distance : length;
            if (free <= longest) continue;
            longest = free;
            best = {from, from + dir * length, "street, " + std::to_string(static_cast<int>(free)) + " m clear"};
        }
    }
    if (longest < 0) return std::nullopt;
    return best;
}

std::optional<View> aboveView(Scene& scene) {
    const StaticMesh* tallest = nullptr;
    if (!cityExtent(scene, &tallest) || tallest == nullptr) return std::nullopt;
    const Mat4 m = tallest->object().localToWorld();
    const Vec3 centre = Vec3(m * Vec4((tallest->bounds().min + tallest->bounds().max) * 0.5f, 1));
    return View{{centre.x, kAboveHeight, centre.z - 220}, {centre.x, 0, centre.z + 60}, "150 m over downtown"};
}

void gamePlayFrame(benchmark::State& state, std::optional<View> (*place)(Scene&)) {
    GameWindow w;
    if (!w.open(state)) return;
    Scene& scene = w.engine->scene();
    const std::optional<View> view = place(scene);
    if (!view) {
        state.SkipWithError("the scene has no city to place the camera in");
        return;
    }
    for (Camera* c : Camera::allActive()) c->setEnabled(false);
    SceneObject& eye = scene.create("Bench Camera");
    eye.setPosition(view->at);
    eye.lookAt(view->lookAt);
    eye.add<Camera>().farClip = 2000;
    w.desktop->frame(kFrameTime);  // uploads and shaders before the clock starts
    for (auto _ : state) w.desktop->frame(kFrameTime);
    const desktop::SceneRenderer::Counts counts = w.desktop->sceneCounts();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["chunks"] = static_cast<double>(counts.statics);
    state.counters["draws"] = static_cast<double>(counts.staticDraws + counts.meshes);
    state.SetLabel(view->label);
}

void BM_DesktopGamePlayStreet(benchmark::State& state) { gamePlayFrame(state, streetView); }
void BM_DesktopGamePlayAbove(benchmark::State& state) { gamePlayFrame(state, aboveView); }

BENCHMARK(BM_DesktopGamePlayStreet)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopGamePlayAbove)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
