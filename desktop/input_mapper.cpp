/*
 * Sorts SDL window events into keys, pointers and gamepad input. Keys go by name to the key map;
 * mouse and finger positions are turned into bottom-left screen pixels and go through pointer,
 * which offers them to the ad overlay before the engine's Input. Other events go to the gamepads,
 * which share the same key map. beforeFrame must run ahead of each engine frame, and setWindowSize
 * whenever the window's size changes, since positions are scaled by its values.
 */
#include "desktop/input_mapper.h"

#include <SDL2/SDL.h>

#include "engine/input/input.h"

namespace sky::desktop {
namespace {

enum PointerStep { kDown, kMove, kUp };

}  // namespace

InputMapper::InputMapper(Engine& engine, AdOverlay& overlay, KeyMap keys, std::optional<GamepadMap> gamepad)
    : engine_(engine), overlay_(overlay), keys_(std::move(keys)) {
    // The lambdas capture this, and Gamepads keeps a reference to keys_, so the mapper must stay
    // at one address for its whole life.
    auto cover = [this](Vec2 screen) { return overlay_.covers(screen); };
    keys_.setCover(cover);
    keys_.setCloseCover([this] { return overlay_.close(); });
    if (gamepad) {
        // Has to come before the table is moved into Gamepads. The pads' own controls need the
        // cover test as well, as they are a separate KeyMap from keys_.
        gamepad->controls.setCover(cover);
        pads_ = std::make_unique<Gamepads>(engine_, keys_, std::move(*gamepad));
    }
}

std::string InputMapper::keyName(int code) {
    // SDL's codes for letters, digits and F1 to F12 each run without gaps, so the offset gives the
    // name: SDLK_c is 2 past SDLK_a and becomes "C".
    if (code >= SDLK_a && code <= SDLK_z) return std::string(1, static_cast<char>('A' + (code - SDLK_a)));
    if (code >= SDLK_0 && code <= SDLK_9) return std::string(1, static_cast<char>('0' + (code - SDLK_0)));
    if (code >= SDLK_F1 && code <= SDLK_F12) return "F" + std::to_string(1 + code - SDLK_F1);
    switch (code) {
        case SDLK_ESCAPE: return "Escape";
        case SDLK_RETURN: case SDLK_KP_ENTER: return "Return";
        case SDLK_SPACE: return "Space";
        case SDLK_TAB: return "Tab";
        case SDLK_BACKSPACE: return "Backspace";
        case SDLK_UP: return "Up";
        case SDLK_DOWN: return "Down";
        case SDLK_LEFT: return "Left";
        case SDLK_RIGHT: return "Right";
        case SDLK_LSHIFT: return "LeftShift";
        case SDLK_RSHIFT: return "RightShift";
        case SDLK_LCTRL: return "LeftControl";
        case SDLK_RCTRL: return "RightControl";
        case SDLK_LALT: return "LeftAlt";
        case SDLK_RALT: return "RightAlt";
        default: return "";
    }
}

void InputMapper::setWindowSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    // Sizes of 0 are raised to 1, which keeps the divisions below defined.
    drawable_ = {static_cast<float>(std::max(drawableWidth, 1)), static_cast<float>(std::max(drawableHeight, 1))};
    pixelsPerPoint_ = {drawable_.x / static_cast<float>(std::max(windowWidth, 1)),
                       drawable_.y / static_cast<float>(std::max(windowHeight, 1))};
}

// The centre of the pixel under the point, counted from the bottom-left.
Vec2 InputMapper::toScreen(float windowX, float windowY) const {
    // In an 800 by 600 window with a 1600 by 1200 drawable the scale is 2, so the point (0, 0)
    // becomes (1, 1199).
    return {(windowX + 0.5f) * pixelsPerPoint_.x, drawable_.y - (windowY + 0.5f) * pixelsPerPoint_.y};
}

void InputMapper::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat sends further key-down events while a key is held; passing them on would
            // press its control again and again.
            if (event.key.repeat != 0) return;
            const std::string name = keyName(event.key.keysym.sym);
            if (name.empty()) return;
            // keyDown's result is cast away so that both branches of the conditional have type
            // void.
            event.type == SDL_KEYDOWN ? static_cast<void>(keys_.keyDown(name, engine_)) : keys_.keyUp(name, engine_);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches come as finger events; SDL's mouse copies of them would press twice.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // Drops a second press or a release without a press, so the mouse pointer's downs and
            // ups strictly alternate.
            if (down == mouseDown_) return;
            mouseDown_ = down;
            pointer(mousePointer, down ? kDown : kUp,
                    toScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            return;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            pointer(mousePointer, kMove, toScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            const int step = event.type == SDL_FINGERDOWN ? kDown : event.type == SDL_FINGERMOTION ? kMove : kUp;
            const int id = fingerPointer(f.touchId, f.fingerId, step == kDown);
            if (id < 0) return;  // a finger that went down before the window saw it
            // SDL gives finger positions as shares of the window from the top-left: (0.5, 0.25) on
            // a 1600 by 1200 drawable becomes (800, 900).
            const Vec2 screen{f.x * drawable_.x, (1 - f.y) * drawable_.y};
            pointer(id, step, screen);
            // Erased after the release has been delivered, which frees the id for the next finger.
            if (step == kUp) fingers_.erase({f.touchId, f.fingerId});
            return;
        }
        default:
            if (pads_) pads_->handle(event);
            return;
    }
}

// Finds the pointer id of a finger. A new id is given out on a finger's press alone; a move or
// release of an unknown finger gets -1.
int InputMapper::fingerPointer(long long touch, long long finger, bool allocate) {
    if (auto it = fingers_.find({touch, finger}); it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    // The smallest id not in use, so ids stay small however many touches a session has.
    std::set<int> used;
    for (const auto& [key, pointerId] : fingers_) used.insert(pointerId);
    // With 1 and 3 in use the next finger gets 2. Counting starts above mousePointer, so a finger
    // cannot take the mouse's id.
    int id = firstFingerPointer;
    while (used.contains(id)) ++id;
    fingers_[{touch, finger}] = id;
    return id;
}

void InputMapper::pointer(int id, int step, Vec2 screen) {
    Input* input = engine_.module<Input>();
    switch (step) {
        case kDown:
            // The overlay is asked first, so it still gets the press when there is no Input
            // module; a press it takes goes no further.
            if (overlay_.pointerDown(id, screen) || input == nullptr) return;
            input->pointerDown(id, screen);
            return;
        case kMove: {
            // Hover under a full-screen ad would reach the game through it.
            const bool hovering = id == mousePointer && !mouseDown_;
            if (overlay_.owns(id) || (hovering && overlay_.fullScreen()) || input == nullptr) return;
            input->pointerMove(id, screen);
            return;
        }
        case kUp:
            // As with the press, the overlay sees the release before the test for Input.
            if (overlay_.pointerUp(id, screen) || input == nullptr) return;
            input->pointerUp(id, screen);
            return;
    }
}

SceneObject* InputMapper::focusLost() {
    // The pads let go first, because their key entries come up through keys_; the pause control is
    // tapped after everything held is released.
    if (pads_) pads_->releaseAll();
    keys_.releaseAll(engine_);
    return keys_.pause(engine_);
}

SceneObject* InputMapper::focusedButton() { return keys_.focused(engine_); }

void InputMapper::beforeFrame(float realSeconds) {
    // The pads set the key map's stick here, so it must come before keys_.beforeFrame for this
    // frame to use the new tilt.
    if (pads_) pads_->beforeFrame(realSeconds);
    keys_.beforeFrame(engine_);
}

}  // namespace sky::desktop
