#pragma once
// A real window on the test's display with an engine that has Input and the UI system, a scene
// built in code, and helpers that read the window's pixels and push SDL's own events.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "desktop/desktop.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/virtual_axes.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace sky::desktop::testing {

/// Why no window can be opened here, or "" when one can: there is no display, or SDL cannot
/// reach it (in three tries, as the desktop itself tries).
inline std::string noDisplayReason() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (std::getenv("DISPLAY") == nullptr && wayland == nullptr)
        return "no display ($DISPLAY and $WAYLAND_DISPLAY are not set); run the tests under xvfb-run";
    std::string error;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (SDL_VideoInit(wayland != nullptr ? "wayland" : "x11") == 0) {
            SDL_VideoQuit();
            return "";
        }
        error = SDL_GetError();
        SDL_Delay(50);
    }
    return "the display cannot be reached: " + error;
}

struct Rgb {
    int r, g, b;
};
inline Rgb rgbAt(const Pixels& p, Vec2 screen) {
    const auto px = p.at(static_cast<int>(std::floor(screen.x)), static_cast<int>(std::floor(screen.y)));
    return {px[0], px[1], px[2]};
}
inline std::ostream& operator<<(std::ostream& out, Rgb c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
inline bool near(Rgb c, Rgb expected, int tolerance = 24) {
    return std::abs(c.r - expected.r) <= tolerance && std::abs(c.g - expected.g) <= tolerance &&
           std::abs(c.b - expected.b) <= tolerance;
}

class DesktopTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    Engine engine;
    Input& input = engine.addModule<Input>();
    UiSystem& uiSystem = engine.addModule<UiSystem>(input);
    std::unique_ptr<Desktop> desktop;

    ~DesktopTest() override {
        desktop.reset();
        Screen::setSize(Screen::referenceWidth, Screen::referenceHeight);
        VirtualAxes::clearAll();
        Platform::reset();
    }

    void SetUp() override {
        if (const std::string reason = noDisplayReason(); !reason.empty()) GTEST_SKIP() << reason;
        ASSERT_NO_FATAL_FAILURE(reopen());
    }

    /// The options the tests open the window with: no vsync, no sound, no files.
    static DesktopOptions testOptions(int width = 1280, int height = 720) {
        DesktopOptions options;
        options.width = width;
        options.height = height;
        options.vsync = false;
        options.sound = false;
        return options;
    }
    /// Opens the window again with other options (wrap in ASSERT_NO_FATAL_FAILURE).
    void reopen(const DesktopOptions& options) {
        desktop.reset();
        std::string error;
        desktop = Desktop::open(engine, options, error);
        ASSERT_NE(desktop, nullptr) << error;
    }
    void reopen(int width = 1280, int height = 720, std::filesystem::path keyMap = {}) {
        DesktopOptions options = testOptions(width, height);
        options.keyMapFile = std::move(keyMap);
        reopen(options);
    }

    /// Runs frames and returns the last one's picture.
    Pixels frames(int n = 1) {
        for (int i = 1; i < n; ++i) desktop->frame(kFrame);
        desktop->step(kFrame);
        Pixels p = desktop->capture();
        desktop->present();
        return p;
    }

    // ---- scene parts ----

    Camera& camera(Vec3 at, Vec3 lookAt) {
        SceneObject& o = engine.scene().create("Main Camera");
        o.setTag("MainCamera");
        o.setPosition(at);
        o.lookAt(lookAt);
        return o.add<Camera>();
    }
    MeshRenderer& mesh(const std::string& name, MeshShape shape, Vec3 at, Color color, Vec3 scale = Vec3(1)) {
        SceneObject& o = engine.scene().create(name);
        o.setPosition(at);
        o.setLocalScale(scale);
        MeshRenderer& m = o.add<MeshRenderer>();
        m.mesh = shape;
        m.material.setColor(color);
        return m;
    }
    SceneObject& canvas(int sortOrder = 0) {
        SceneObject& o = engine.scene().create("Canvas");
        o.add<Canvas>().sortOrder = sortOrder;
        return o;
    }
    /// A UI rect with its lower-left corner at `min` of the canvas.
    SceneObject& box(SceneObject& parent, const std::string& name, Vec2 min, Vec2 size) {
        SceneObject& o = engine.scene().create(name, &parent);
        UiRect& r = o.add<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.setAnchoredPosition(min);
        r.size = size;
        return o;
    }
    Button& button(SceneObject& parent, const std::string& name, Vec2 min, Vec2 size, Color color, int* clicks) {
        SceneObject& o = box(parent, name, min, size);
        o.add<Image>().color = color;
        Button& b = o.add<Button>();
        b.addOnClick([clicks] { ++*clicks; });
        return b;
    }
    static Vec2 screenCentre(const SceneObject& o) { return canvasToScreen(o.get<UiRect>()->canvasRect().center()); }

    // ---- SDL's own events ----

    /// Window coordinates (from the top-left) of a screen point (from the bottom-left).
    Vec2 windowPoint(Vec2 screen) const { return {screen.x, static_cast<float>(desktop->height()) - screen.y}; }
    void pushMouse(Uint32 type, Vec2 screen) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        const Vec2 w = windowPoint(screen);
        e.button.x = static_cast<int>(w.x);
        e.button.y = static_cast<int>(w.y);
        SDL_PushEvent(&e);
    }
    void pushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    void pushFinger(Uint32 type, SDL_FingerID finger, Vec2 screen) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = screen.x / static_cast<float>(desktop->width());
        e.tfinger.y = 1 - screen.y / static_cast<float>(desktop->height());
        SDL_PushEvent(&e);
    }
};

}  // namespace sky::desktop::testing
