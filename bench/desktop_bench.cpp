// Frames per second of the desktop front end at 1280 x 720, drawn and shown, vsync off: an empty
// frame (the baseline: clearing, the engine's tick and the buffer swap), a menu-like UI scene, a
// gameplay-like scene (a city of about 300 meshes, the hero's laser, a mini-map camera and a HUD),
// the same with a dialog open, a made-up city of 625 blocks in StaticMesh chunks (down its long
// avenue at street level, and from 150 m up over downtown), and the UI's fill cost: eight large opaque rectangles through the
// UI beside the same eight quads drawn by the plainest flat-colour shader (Mpx/s: covered pixels
// per second; the fill alone is the time over the empty frame, measured in the same run).
// Every case runs 600 frames in its own window. Without a display the cases are skipped.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/frame_counters.h"
#include "desktop/desktop.h"
#include "desktop/gl.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "tests/support/synthetic_city.h"

namespace {

using namespace sky;

// A fixed count keeps the library from calling a case again and again with growing counts to find
// one, which would open a new window each time.
constexpr int kFrames = 600;
// The game time each frame advances, whatever the frame really took, so a slow machine and a fast
// one draw the same 10 seconds of game in 600 frames.
constexpr float kFrameTime = 1.0f / 60;

// The order of the members matters: the engine exists before the modules are added to it, input
// before the UI that takes it, and desktop, declared last, is destroyed first, while the engine it
// was opened on is still there.
struct Window {
    Engine engine;
    Input& input = engine.addModule<Input>();
    UiSystem& ui = engine.addModule<UiSystem>(input);
    std::unique_ptr<desktop::Desktop> desktop;

    // On false the case is already marked as skipped and desktop is null, so the caller must
    // return without touching it.
    bool open(benchmark::State& state) {
        desktop::DesktopOptions options;
        // With vsync on, the swap would wait for the display and hide what a frame costs.
        options.vsync = false;
        options.sound = false;
        std::string error;
        desktop = desktop::Desktop::open(engine, options, error);
        if (!desktop) state.SkipWithError(("no window: " + error).c_str());
        return desktop != nullptr;
    }
    // Call this once the scene is built: the untimed first frame can only prepare what is already
    // there to be drawn.
    void run(benchmark::State& state) {
        desktop->frame(kFrameTime);  // shaders and glyphs are ready before the clock starts
        // Read after the warm-up frame and handed to countFrames straight after the loop, so that
        // the CPU time covers the timed frames and not the opening of the window or the building
        // of the scene.
        const double cpuBefore = bench::processCpuSeconds();
        for (auto _ : state) desktop->frame(kFrameTime);
        bench::countFrames(state, cpuBefore);
    }
};

// Moves its object along +z and takes the camera along behind and above it.
struct Walker : Component {
    // Not owned; while it is null only the object itself moves.
    SceneObject* follow = nullptr;
    void onFrame() override {
        // With a delta of 1/60 s, 600 frames carry the hero about 40 units, from z = -20 to about
        // 20, well inside the grid of blocks.
        object().translate({0, 0, 4 * Time::delta()});
        if (follow != nullptr) {
            // Placed after the object has moved, so the camera does not trail by a frame, and
            // before lookAt, whose direction depends on where the camera stands.
            follow->setPosition(object().position() + Vec3{0, 4, -9});
            follow->lookAt(object().position() + Vec3{0, 1, 0});
        }
    }
};

// A cheap repeatable spread of values 0..1.
float spread(int i) { return std::fmod(std::abs(std::sin(static_cast<float>(i) * 12.9898f)) * 43758.5453f, 1.0f); }

// Both anchors and the pivot sit at {0, 0}, so `min` is measured from the parent's own minimum
// corner, and the box keeps `size` whatever the parent's size is.
SceneObject& uiBox(Scene& scene, SceneObject& parent, const std::string& name, Vec2 min, Vec2 size) {
    SceneObject& o = scene.create(name, &parent);
    UiRect& r = o.add<UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.setAnchoredPosition(min);
    r.size = size;
    return o;
}

// The text gets a child object with its own rectangle, so the parent can carry an Image, and a
// label may fill only part of it.
void label(Scene& scene, SceneObject& parent, const std::string& text, Vec2 min, Vec2 size, int fontSize) {
    Text& t = uiBox(scene, parent, "Text", min, size).add<Text>();
    t.text = text;
    t.fontSize = fontSize;
}

// The label starts at {0, 0} of the button and takes its full size: "Play" at {460, 360} has a
// label of 360 x 110 over the same area. An empty text makes a button without a label.
void button(Scene& scene, SceneObject& parent, const std::string& text, Vec2 min, Vec2 size, Color color,
            const std::string& sprite = "UISprite") {
    SceneObject& o = uiBox(scene, parent, text, min, size);
    Image& image = o.add<Image>();
    image.color = color;
    image.sprite = sprite;
    o.add<Button>();
    if (!text.empty()) label(scene, o, text, {0, 0}, size, 36);
}

void buildMenu(Scene& scene) {
    SceneObject& cam = scene.create("Main Camera");
    cam.add<Camera>();
    SceneObject& canvas = scene.create("Canvas");
    canvas.add<Canvas>();
    uiBox(scene, canvas, "Background", {0, 0}, {1280, 720}).add<Image>().color = {0.07f, 0.08f, 0.2f, 1};
    // Ten columns 128 apart span the 1280 pixels of width, each 110 wide with a gap of 18; the
    // heights run from 200 to 500.
    for (int i = 0; i < 10; ++i)
        uiBox(scene, canvas, "Building", {static_cast<float>(i) * 128, 0}, {110, 200 + 300 * spread(i)}).add<Image>().color =
            {0.11f, 0.13f, 0.28f, 1};
    label(scene, canvas, "Skyrook", {340, 540}, {600, 140}, 96);
    button(scene, canvas, "Play", {460, 360}, {360, 110}, {0.2f, 0.65f, 0.3f, 1});
    button(scene, canvas, "Settings", {460, 230}, {360, 90}, {0.2f, 0.4f, 0.75f, 1});
    button(scene, canvas, "More Apps", {90, 40}, {300, 80}, {0.4f, 0.4f, 0.55f, 1});
    button(scene, canvas, "Rate Us", {490, 40}, {300, 80}, {0.85f, 0.55f, 0.15f, 1});
    button(scene, canvas, "Exit", {890, 40}, {300, 80}, {0.75f, 0.22f, 0.2f, 1});
    SceneObject& cash = uiBox(scene, canvas, "Cash", {1030, 620}, {220, 70});
    cash.add<Image>().color = {0, 0, 0, 0.5f};
    // The position is relative to the cash box, so {0, 0} lies at {1030, 620} on the screen.
    label(scene, cash, "Cash  1250", {0, 0}, {220, 70}, 30);
    Slider& volume = uiBox(scene, canvas, "Volume", {460, 170}, {360, 30}).add<Slider>();
    volume.value = 0.7f;
}

// Builds 310 meshes: the ground, 256 blocks, 24 capsules, 12 cars, 8 trees of two meshes each, and
// the hero. Sizes and colours come from fixed numbers and spread(), so every run draws the same
// city.
void buildCity(Scene& scene) {
    SceneObject& cam = scene.create("Main Camera");
    cam.setTag("MainCamera");
    cam.add<Camera>();
    SceneObject& sun = scene.create("Sun");
    sun.setEulerAngles({50, -30, 0});
    sun.add<Light>();

    // Returns the object so that the caller can add to it, as the hero's Walker, laser and map
    // camera need.
    auto mesh = [&](MeshShape shape, Vec3 at, Vec3 scale, Color color) -> SceneObject& {
        SceneObject& o = scene.create("Mesh");
        o.setPosition(at);
        o.setLocalScale(scale);
        MeshRenderer& m = o.add<MeshRenderer>();
        m.mesh = shape;
        m.material.setColor(color);
        return o;
    };
    mesh(MeshShape::Plane, {0, 0, 0}, {30, 1, 30}, {0.35f, 0.36f, 0.38f, 1});
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z) {
            // A number from 0 to 255 for each block. The height takes spread(i), from 6 to 40, and
            // the shade takes it 1000 places further on, so that brightness does not follow
            // height.
            const int i = x * 16 + z;
            const float height = 6 + 34 * spread(i);
            const float shade = 0.45f + 0.4f * spread(i + 1000);
            // Subtracting 7.5 centres the grid on the origin: the centres run from -120 to 120 in
            // steps of 16. Blocks 9 wide leave streets of 7, and one of them runs along x = 0,
            // from -3.5 to 3.5, which is the hero's way. Half the height as y stands the block on
            // the ground.
            mesh(MeshShape::Box, {(static_cast<float>(x) - 7.5f) * 16, height / 2, (static_cast<float>(z) - 7.5f) * 16},
                 {9, height, 9}, {shade, shade * 0.95f, shade * 0.9f, 1});
        }
    for (int i = 0; i < 24; ++i)
        mesh(MeshShape::Capsule, {-60 + 5.0f * static_cast<float>(i), 1, 8 + 8 * spread(i + 7)}, {0.6f, 0.9f, 0.6f},
             {0.3f + 0.6f * spread(i + 3), 0.3f, 0.5f, 1});
    // The cars stand 8 apart in the street along z = 0. The one with i = 5 is at x = 0, on the
    // hero's line; these objects get only a renderer and the Walker just shifts its position, so
    // he passes through it.
    for (int i = 0; i < 12; ++i)
        mesh(MeshShape::Box, {-40 + 8.0f * static_cast<float>(i), 0.75f, 0}, {2, 1.5f, 4.2f}, {0.8f, 0.1f + 0.07f * static_cast<float>(i), 0.1f, 1});
    for (int i = 0; i < 8; ++i) {
        const Vec3 at{-24 + 6.0f * static_cast<float>(i), 0, -8};
        mesh(MeshShape::Cylinder, at + Vec3{0, 1.5f, 0}, {0.4f, 1.5f, 0.4f}, {0.4f, 0.25f, 0.1f, 1});
        mesh(MeshShape::Sphere, at + Vec3{0, 4, 0}, Vec3(3), {0.2f, 0.55f, 0.2f, 1});
    }
    SceneObject& hero = mesh(MeshShape::Capsule, {0, 1, -20}, Vec3(1), {0.2f, 0.3f, 0.9f, 1});
    // The main camera gets no position here: the Walker sets it each frame, the first time during
    // the warm-up frame.
    hero.add<Walker>().follow = &cam;
    LineRenderer& laser = scene.create("Laser", &hero).add<LineRenderer>();
    // The points are in the hero's space, since the laser is his child, so the beam moves along
    // with him without being updated.
    laser.useWorldSpace = false;
    laser.positions = {{0, 0.5f, 0.5f}, {0, 0.5f, 60}};
    laser.startWidth = 0.3f;
    laser.endWidth = 0.05f;
    laser.startColor = {1, 0.2f, 0.1f, 1};
    laser.endColor = {1, 0.8f, 0.2f, 0.6f};

    SceneObject& map = scene.create("Map Camera", &hero);
    // As the hero's child the camera stays 80 above him, clear of the blocks, none of which is
    // higher than 40.
    map.setLocalPosition({0, 80, 0});
    map.setEulerAngles({90, 0, 0});
    Camera& mapCamera = map.add<Camera>();
    mapCamera.orthographic = true;
    mapCamera.orthographicSize = 40;
    // Fractions of the window: at 1280 x 720 the map is about 269 x 252 pixels, near a corner.
    mapCamera.viewport = {0.77f, 0.62f, 0.21f, 0.35f};
    mapCamera.depth = 1;

    SceneObject& hud = scene.create("HUD");
    hud.add<Canvas>();
    Image& base = uiBox(scene, hud, "JoystickBase", {60, 60}, {220, 220}).add<Image>();
    base.sprite = "circle";
    base.color = {0, 0, 0, 0.35f};
    // Centred on the base: 130 + 40 and 60 + 110 both give 170.
    Image& knob = uiBox(scene, hud, "Knob", {130, 130}, {80, 80}).add<Image>();
    knob.sprite = "knob";
    knob.color = {1, 1, 1, 0.8f};
    button(scene, hud, "II", {1180, 620}, {80, 80}, {0.2f, 0.2f, 0.25f, 0.8f});
    button(scene, hud, "Laser", {1060, 60}, {160, 160}, {0.9f, 0.3f, 0.2f, 0.9f}, "circle");
    button(scene, hud, "Ice", {900, 60}, {130, 130}, {0.3f, 0.6f, 0.9f, 0.9f}, "circle");
    button(scene, hud, "Fly", {1100, 260}, {130, 130}, {0.9f, 0.8f, 0.2f, 0.9f}, "circle");
    label(scene, hud, "Cash 1250", {20, 640}, {300, 60}, 32);
    label(scene, hud, "1:42", {560, 640}, {160, 60}, 40);
    Image& health = uiBox(scene, hud, "Health", {20, 600}, {300, 24}).add<Image>();
    health.color = {0.2f, 0.9f, 0.3f, 1};
    health.fillAmount = 0.7f;
}

// A dialog over the game: a shade over the whole screen, a panel with a title, a text and two buttons.
void buildDialog(Scene& scene) {
    SceneObject& canvas = scene.create("Dialog");
    // The HUD's canvas covers the same screen and keeps its default order; this higher one is what
    // puts the dialog in front.
    canvas.add<Canvas>().sortOrder = 5;
    // Translucent over the full screen, so the whole picture beneath is still drawn and then
    // blended once more.
    uiBox(scene, canvas, "Shade", {0, 0}, {1280, 720}).add<Image>().color = {0, 0, 0, 0.55f};
    // Centred on the screen: 290 + 350 = 640 and 130 + 230 = 360. What is placed in it below
    // counts from its corner.
    SceneObject& box = uiBox(scene, canvas, "Box", {290, 130}, {700, 460});
    Image& panel = box.add<Image>();
    panel.sprite = "UISprite";
    panel.color = {0.12f, 0.14f, 0.22f, 1};
    label(scene, box, "Day 3", {0, 360}, {700, 80}, 48);
    label(scene, box, "Find the gangsters and push their cars into the police pound.", {40, 170}, {620, 180}, 32);
    button(scene, box, "Go", {180, 40}, {340, 100}, {0.2f, 0.65f, 0.3f, 1});
}

// Eight opaque rectangles of 1000 x 560 pixels, each a little offset so that none covers another.
constexpr int kFillLayers = 8;
constexpr Vec2 kFillSize{1000, 560};
// The last layer starts at {140, 70} and ends at {1140, 630}, still inside 1280 x 720, so nothing
// is clipped and the pixel count in reportFill holds.
Vec2 fillOffset(int i) { return {20.0f * static_cast<float>(i), 10.0f * static_cast<float>(i)}; }

// Call this after the timed loop, when iterations() has its final count. A frame covers 8 x 1000 x
// 560 pixels, or 4.48 million, and kIsRate divides the total by the elapsed time: 100 frames per
// second give 448 Mpx/s. That time is the whole frame's, not the fill's alone.
void reportFill(benchmark::State& state) {
    state.counters["Mpx/s"] = benchmark::Counter(kFillLayers * kFillSize.x * kFillSize.y * 1e-6 *
                                                     static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

void BM_DesktopEmptyFrame(benchmark::State& state) {
    Window w;
    if (!w.open(state)) return;
    w.run(state);
}

void BM_DesktopMenuFrame(benchmark::State& state) {
    Window w;
    if (!w.open(state)) return;
    buildMenu(w.engine.scene());
    w.run(state);
}

void BM_DesktopGameplayFrame(benchmark::State& state) {
    Window w;
    if (!w.open(state)) return;
    buildCity(w.engine.scene());
    w.run(state);
}

void BM_DesktopGameplayDialogFrame(benchmark::State& state) {
    Window w;
    if (!w.open(state)) return;
    buildCity(w.engine.scene());
    // The HUD stays in the scene, so the difference from the gameplay case is the dialog's cost.
    buildDialog(w.engine.scene());
    w.run(state);
}

void BM_DesktopUiFill(benchmark::State& state) {
    Window w;
    if (!w.open(state)) return;
    Scene& scene = w.engine.scene();
    SceneObject& canvas = scene.create("Canvas");
    canvas.add<Canvas>();
    // Offsets, size and colours match those of the flat reference, so that the two cases differ in
    // how the quads are drawn.
    for (int i = 0; i < kFillLayers; ++i)
        uiBox(scene, canvas, "Layer", fillOffset(i), kFillSize).add<Image>().color = {0.1f * static_cast<float>(i), 0.3f, 0.5f, 1};
    w.run(state);
    reportFill(state);
}

// The reference for the UI's fill: the same quads after an empty frame, by a shader that only
// writes its uniform colour, without blending.
void BM_DesktopFlatFillReference(benchmark::State& state) {
    Window w;
    if (!w.open(state)) return;
    std::string error;
    // Needs the GL context that opening the window made. The vertex shader turns window pixels
    // into clip space: {0, 0} becomes {-1, -1}, {1280, 720} becomes {1, 1}, and the first layer's
    // far corner {1000, 560} about {0.56, 0.56}.
    const GLuint program = desktop::buildProgram("flat fill", R"(#version 300 es
layout(location = 0) in vec2 aPosition;
void main() { gl_Position = vec4(aPosition / vec2(640.0, 360.0) - 1.0, 0.0, 1.0); }
)",
                                                 R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
out vec4 outColor;
void main() { outColor = uColor; }
)",
                                                 error);
    // Nothing else has been created in GL yet, so this return leaves no buffer or vertex array
    // behind.
    if (program == 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<Vec2> corners;
    for (int i = 0; i < kFillLayers; ++i) {
        const Vec2 a = fillOffset(i), b = a + kFillSize;
        // Two triangles that share the diagonal from a to b, both wound the same way; six corners
        // a layer, 48 in all.
        corners.insert(corners.end(), {a, {b.x, a.y}, b, a, b, {a.x, b.y}});
    }
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    // Bound before the attribute is set up, because the vertex array records the attribute
    // together with the buffer bound at that moment.
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(Vec2)), corners.data(), GL_STATIC_DRAW);
    desktop::floatAttribute(0, 2, 0, sizeof(Vec2));
    // Takes the place of Desktop::frame, which leaves no room for drawing in between: the quads
    // must come after step and before present shows the picture.
    auto frame = [&] {
        w.desktop->step(kFrameTime);
        // Set again each frame, since step draws in the same context and may leave other state
        // behind.
        glViewport(0, 0, 1280, 720);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(program);
        glBindVertexArray(vao);
        for (int i = 0; i < kFillLayers; ++i) {
            // The colour is a uniform, so each layer needs a draw call of its own; layer 3 draws
            // vertices 18 to 23.
            glUniform4f(desktop::uniform(program, "uColor"), 0.1f * static_cast<float>(i), 0.3f, 0.5f, 1);
            glDrawArrays(GL_TRIANGLES, 6 * i, 6);
        }
        w.desktop->present();
    };
    // An untimed first frame, as in Window::run, which cannot be used here because it would call
    // Desktop::frame.
    frame();
    const double cpuBefore = bench::processCpuSeconds();
    for (auto _ : state) frame();
    bench::countFrames(state, cpuBefore);
    reportFill(state);
    // Deleted while `w` is still alive, as these calls need its context.
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
}

void cityFrame(benchmark::State& state, Vec3 at, Vec3 lookAt) {
    Window w;
    if (!w.open(state)) return;
    testing::SyntheticCity city;
    city.build(w.engine.scene());
    SceneObject& cam = w.engine.scene().create("Main Camera");
    cam.setPosition(at);
    cam.lookAt(lookAt);
    cam.add<Camera>();
    w.run(state);
    // Read after the loop, so these are one frame's numbers and not a total over the run; the
    // camera stands still throughout.
    const desktop::SceneRenderer::Counts counts = w.desktop->sceneCounts();
    state.counters["chunks"] = static_cast<double>(counts.statics);
    // Adds the ordinary meshes to the static draws, whereas the triangles below count static
    // geometry alone.
    state.counters["draws"] = static_cast<double>(counts.staticDraws + counts.meshes);
    state.counters["triangles"] = static_cast<double>(counts.staticTriangles);
}

void BM_DesktopCityStreet(benchmark::State& state) {
    using City = testing::SyntheticCity;
    // Eye and target share x and height, so the view is level and runs straight along z, from 5
    // inside one edge of the city to the opposite edge.
    cityFrame(state, {City::kAvenue, 1.8f, -City::kHalf + 5}, {City::kAvenue, 1.8f, City::kHalf});
}

void BM_DesktopCityAbove(benchmark::State& state) {
    // Looks down at a slant: the line of sight drops 150 over 380 along z.
    cityFrame(state, {testing::SyntheticCity::kAvenue, 150, -260}, {0, 0, 120});
}

// Real time makes the reported times and rates follow the wall clock; CPU time would leave out the
// waits for the graphics card and the buffer swap.
BENCHMARK(BM_DesktopEmptyFrame)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopMenuFrame)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopGameplayFrame)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopGameplayDialogFrame)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopCityStreet)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopCityAbove)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopUiFill)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopFlatFillReference)->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
