// Frames per second of the game's own "GamePlay" scene in the window at 1280 x 720, vsync off, on
// level 1 after the intro and the objective, with the HUD shown; seen from two places of its city
// that are found from the scene itself, so that they follow the city as it changes:
//  - street level: 1.8 m above a road, from the start of the carriageway piece that has the
//    longest run ahead of it free of walls by the physics ray (down the longest avenue);
//  - over downtown: 150 m up, south of the city chunk whose geometry rises highest, looking down
//    across it;
//  - high over downtown: 600 m up over the same chunk, looking north past it to the horizon;
//  - the world's edge: 40 m up at the middle of the city's southern edge, looking out to sea.
// The game's own cameras are switched off and a camera of the benchmark takes their place. And the
// hero driving through downtown, seen by the game's own driving camera. The city's traffic and
// pedestrians are about in every case. Read beside BM_DesktopEmptyFrame of the same run. Without a
// display the cases are skipped. With SKYROOK_BENCH_PICTURES naming a folder, each case leaves the
// picture of its last frame there (street.png, above.png, high.png, edge.png, driving.png).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/downtown_drive.h"
#include "bench/frame_counters.h"
#include "desktop/desktop.h"
#include "desktop/scene_view.h"
#include "engine/core/engine.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/static_mesh.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "game/play/game_play_script.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"
#include "kits/vehicle/vehicle_controller.h"

namespace {

using namespace sky;

constexpr int kFrames = 600;
constexpr float kFrameTime = 1.0f / 60;
constexpr float kEyeHeight = 1.8f;
constexpr float kAboveHeight = 150;
constexpr float kHighHeight = 600;
constexpr float kEdgeHeight = 40;

struct View {
    Vec3 at, lookAt;
    std::string label;
    std::string picture;
};

// Leaves the window's last frame as `name` in the folder SKYROOK_BENCH_PICTURES names, if any.
void leavePicture(const desktop::Desktop& desktop, const std::string& name) {
    const char* folder = std::getenv("SKYROOK_BENCH_PICTURES");
    if (folder == nullptr || *folder == 0) return;
    std::string error;
    if (!desktop.capture().savePng(std::string(folder) + "/" + name, error)) std::fprintf(stderr, "%s\n", error.c_str());
}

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
        skyrook::registry::gamePlay()->OkButton_OnClick();
        return true;
    }
};

// The world boxes of the scene's active StaticMeshes that have triangles (the city's chunks).
std::vector<desktop::WorldBox> chunkBoxes(const Scene& scene) {
    std::vector<desktop::WorldBox> boxes;
    for (const auto& c : scene.components()) {
        const auto* mesh = dynamic_cast<const StaticMesh*>(c.get());
        if (mesh == nullptr || !mesh->active() || mesh->triangleCount() == 0) continue;
        boxes.push_back(desktop::transformedBox(mesh->object().localToWorld(), mesh->bounds().min, mesh->bounds().max));
    }
    return boxes;
}

// The world box of the scene's StaticMesh that rises highest (downtown's chunk).
std::optional<desktop::WorldBox> tallestChunk(const Scene& scene) {
    std::optional<desktop::WorldBox> tallest;
    for (const desktop::WorldBox& box : chunkBoxes(scene))
        if (!tallest || box.max.y > tallest->max.y) tallest = box;
    return tallest;
}

// The world box around all of the scene's StaticMeshes (the whole city).
std::optional<desktop::WorldBox> cityBox(const Scene& scene) {
    std::optional<desktop::WorldBox> all;
    for (const desktop::WorldBox& box : chunkBoxes(scene))
        all = all ? desktop::WorldBox{glm::min(all->min, box.min), glm::max(all->max, box.max)} : box;
    return all;
}

// Every long road piece of the scene's static meshes, as world boxes: a carriageway between two
// crossings, at least three times as long as it is wide.
std::vector<desktop::WorldBox> roadPieces(const Scene& scene) {
    std::vector<desktop::WorldBox> pieces;
    for (const auto& c : scene.components()) {
        const auto* mesh = dynamic_cast<const StaticMesh*>(c.get());
        if (mesh == nullptr || !mesh->active()) continue;
        const Mat4 m = mesh->object().localToWorld();
        for (const StaticMesh::Batch& b : mesh->batches()) {
            if (b.surface != Surface::Road) continue;
            for (size_t q = 0; q + 4 <= b.vertices.size(); q += 4) {  // flat pieces are single quads
                desktop::WorldBox box{Vec3(1e30f), Vec3(-1e30f)};
                for (size_t v = q; v < q + 4; ++v) {
                    const Vec3 p = Vec3(m * Vec4(b.vertices[v].position, 1));
                    box.min = glm::min(box.min, p);
                    box.max = glm::max(box.max, p);
                }
                const Vec3 size = box.max - box.min;
                if (std::max(size.x, size.z) >= 3 * std::max(std::min(size.x, size.z), 1.0f)) pieces.push_back(box);
            }
        }
    }
    return pieces;
}

std::optional<View> streetView(Scene& scene) {
    PhysicsWorld* physics = Engine::current().module<PhysicsWorld>();
    if (physics == nullptr) return std::nullopt;
    std::optional<View> best;
    float longest = -1;
    for (const desktop::WorldBox& road : roadPieces(scene)) {
        const Vec3 size = road.max - road.min;
        const int axis = size.x > size.z ? 0 : 2, across = 2 - axis;
        // Along the middle of the carriageway from its start, as far as the ray finds no wall.
        Vec3 from{0, road.max.y + kEyeHeight, 0}, dir{0, 0, 0};
        from[axis] = road.min[axis] + 0.5f;
        from[across] = (road.min[across] + road.max[across]) * 0.5f;
        dir[axis] = 1;
        constexpr float kReach = 5000;
        const auto hit = physics->raycast(from, dir, kReach);
        const float free = hit ? hit->distance : kReach;
        if (free <= longest) continue;
        longest = free;
        best = View{from, from + dir * 100.0f, "street, " + std::to_string(static_cast<int>(free)) + " m clear", "street.png"};
    }
    return best;
}

std::optional<View> highView(Scene& scene) {
    const std::optional<desktop::WorldBox> downtown = tallestChunk(scene);
    if (!downtown) return std::nullopt;
    const Vec3 centre = (downtown->min + downtown->max) * 0.5f;
    return View{{centre.x, kHighHeight, centre.z - 300}, {centre.x, 0, centre.z + 1500}, "600 m over downtown to the horizon",
                "high.png"};
}

std::optional<View> edgeView(Scene& scene) {
    const std::optional<desktop::WorldBox> city = cityBox(scene);
    if (!city) return std::nullopt;
    const float x = (city->min.x + city->max.x) * 0.5f;
    return View{{x, kEdgeHeight, city->min.z + 60}, {x, 0, city->min.z - 600}, "the world's edge, out to sea", "edge.png"};
}

std::optional<View> aboveView(Scene& scene) {
    const std::optional<desktop::WorldBox> downtown = tallestChunk(scene);
    if (!downtown) return std::nullopt;
    const Vec3 centre = (downtown->min + downtown->max) * 0.5f;
    return View{{centre.x, kAboveHeight, centre.z - 220}, {centre.x, 0, centre.z + 60}, "150 m over downtown", "above.png"};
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
    const double cpuBefore = bench::processCpuSeconds();
    for (auto _ : state) w.desktop->frame(kFrameTime);
    bench::countFrames(state, cpuBefore);
    const desktop::SceneRenderer::Counts counts = w.desktop->sceneCounts();
    state.counters["chunks"] = static_cast<double>(counts.statics);
    state.counters["draws"] = static_cast<double>(counts.staticDraws + counts.meshes);
    state.counters["triangles"] = static_cast<double>(counts.staticTriangles);
    state.SetLabel(view->label);
    leavePicture(*w.desktop, view->picture);
}

void BM_DesktopGamePlayStreet(benchmark::State& state) { gamePlayFrame(state, streetView); }
void BM_DesktopGamePlayAbove(benchmark::State& state) { gamePlayFrame(state, aboveView); }
void BM_DesktopGamePlayHigh(benchmark::State& state) { gamePlayFrame(state, highView); }
void BM_DesktopGamePlayEdge(benchmark::State& state) { gamePlayFrame(state, edgeView); }

// The game's own driving: level 1's car at 120 km/h down a downtown street with the city's traffic
// and pedestrians about, seen through the game's driving camera (bench/downtown_drive.h).
void BM_DesktopGamePlayDriving(benchmark::State& state) {
    GameWindow w;
    if (!w.open(state)) return;
    const auto drive = bench::startDriving(*w.engine, state, [&] { w.desktop->frame(kFrameTime); });
    if (!drive) return;
    const double cpuBefore = bench::processCpuSeconds();
    for (auto _ : state) {
        drive->steer();
        w.desktop->frame(kFrameTime);
    }
    bench::countFrames(state, cpuBefore);
    VirtualAxes::clearAll();
    const desktop::SceneRenderer::Counts counts = w.desktop->sceneCounts();
    state.counters["draws"] = static_cast<double>(counts.staticDraws + counts.meshes);
    state.counters["km/h at the end"] = drive->car->get<VehicleController>()->speedKmh();
    state.SetLabel("driving 120 km/h through downtown");
    leavePicture(*w.desktop, "driving.png");
}

BENCHMARK(BM_DesktopGamePlayStreet)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopGamePlayAbove)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopGamePlayHigh)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopGamePlayEdge)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopGamePlayDriving)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
