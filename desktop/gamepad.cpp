/*
 * Turns SDL game-controller events and polled stick positions into key presses, control presses,
 * focus moves and a look drag. Events enter through handle, which keeps the open pads by SDL
 * instance id and passes buttons and triggers on to buttonDown and buttonUp; beforeFrame reads the
 * sticks once a frame. Each pad's `down` set records what it holds, so a press is paired with its
 * release even when the pad is unplugged or releaseAll runs. The look drag is one pointer for the
 * pads together, held in lookPointer_ while the right stick is tilted.
 */
#include "desktop/gamepad.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace sky::desktop {
namespace {

// A trigger counts as held past this much of its travel, and as let go below the lower mark, so
// that a trigger resting near half-way does not flicker.
constexpr float kTriggerHeld = 0.5f, kTriggerLetGo = 0.35f;

// Sint16 reaches down to -32768, which divided by 32767 falls just below -1, hence the clamp.
float unit(Sint16 value) { return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f); }

// SDL returns null for a button it has no name for, and a std::string must not be built from null;
// handle drops the empty name.
std::string buttonName(Uint8 button) {
    const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
    return name != nullptr ? name : "";
}

std::optional<Vec2> dpadDirection(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Vec2{0, 1};
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Vec2{0, -1};
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Vec2{-1, 0};
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Vec2{1, 0};
        default: return std::nullopt;
    }
}

}  // namespace

Gamepads::Gamepads(Engine& engine, KeyMap& keys, GamepadMap map) : engine_(engine), keys_(keys), map_(std::move(map)) {}

Gamepads::~Gamepads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
}

void Gamepads::handle(const SDL_Event& event) {
    switch (event.type) {
        // An added event carries a device index, while the other controller events carry the
        // instance id that keys pads_.
        case SDL_CONTROLLERDEVICEADDED: added(event.cdevice.which); return;
        case SDL_CONTROLLERDEVICEREMOVED: removed(event.cdevice.which); return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto pad = pads_.find(event.cbutton.which);
            if (pad == pads_.end()) return;
            // The D-pad moves the focus on its press; its release is swallowed here, and neither
            // enters `down`.
            if (const std::optional<Vec2> direction = dpadDirection(event.cbutton.button)) {
                if (event.type == SDL_CONTROLLERBUTTONDOWN) keys_.moveFocus(*direction, engine_);
                return;
            }
            const std::string name = buttonName(event.cbutton.button);
            if (name.empty()) return;
            event.type == SDL_CONTROLLERBUTTONDOWN ? buttonDown(pad->second, name) : buttonUp(pad->second, name);
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const Uint8 axis = event.caxis.axis;
            if (axis != SDL_CONTROLLER_AXIS_TRIGGERLEFT && axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT) return;
            auto pad = pads_.find(event.caxis.which);
            if (pad == pads_.end()) return;
            const std::string name = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? "lefttrigger" : "righttrigger";
            const float pulled = unit(event.caxis.value);
            // Read once before both tests, so one event makes at most one change. At 0.4, between
            // the marks, a held trigger stays held and a free one stays free.
            const bool held = pad->second.down.contains(name);
            if (!held && pulled >= kTriggerHeld) buttonDown(pad->second, name);
            if (held && pulled < kTriggerLetGo) buttonUp(pad->second, name);
            return;
        }
        default: return;
    }
}

void Gamepads::added(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        Log::warning(std::string("desktop: a gamepad cannot be opened: ") + SDL_GetError());
        return;
    }
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (pads_.contains(id)) {  // SDL tells of pads present at start once more
        // SDL counts how often a controller is opened, so this undoes just the open above and the
        // stored handle stays valid.
        SDL_GameControllerClose(controller);
        return;
    }
    pads_[id] = Pad{controller, {}};
    const char* name = SDL_GameControllerName(controller);
    Log::info(std::string("desktop: gamepad connected: ") + (name != nullptr ? name : "unnamed"));
}

void Gamepads::removed(int instanceId) {
    auto pad = pads_.find(instanceId);
    if (pad == pads_.end()) return;
    // Walks a copy, because buttonUp erases each name from `down`. It has to run before the erase
    // below destroys the pad.
    for (const std::string& name : std::set<std::string>(pad->second.down)) buttonUp(pad->second, name);
    SDL_GameControllerClose(pad->second.controller);
    pads_.erase(pad);
    Log::info("desktop: gamepad disconnected");
    if (pads_.empty()) {
        // With no pad left beforeFrame returns at once, so the last stick values and the look drag
        // must be cleared here.
        keys_.setStick(std::nullopt, std::nullopt);
        look({0, 0}, 0);
    }
}

void Gamepads::buttonDown(Pad& pad, const std::string& name) {
    // A name already held is not pressed again; buttonUp must erase it first.
    if (!pad.down.insert(name).second) return;
    // A confirms the focused control when there is one (under a full-screen ad: closes it); any
    // other control ends the menu walk.
    if (name == "a" && (keys_.closeCover(engine_) || keys_.pressFocus(engine_))) {
        // Remembered so that buttonUp swallows the matching release; otherwise the table's entry
        // for this button would get a release without a press.
        focusPresses_.insert(name);
        return;
    }
    keys_.clearFocus();
    // A button may have a key entry and control entries at once, and both are worked.
    if (auto key = map_.keys.find(name); key != map_.keys.end()) keys_.keyDown(key->second, engine_);
    map_.controls.controlDown(name, engine_);
}

void Gamepads::buttonUp(Pad& pad, const std::string& name) {
    // A late release, after releaseAll has already let the button go, ends here.
    if (pad.down.erase(name) == 0) return;
    if (focusPresses_.erase(name) > 0) return;
    if (auto key = map_.keys.find(name); key != map_.keys.end()) keys_.keyUp(key->second, engine_);
    map_.controls.controlUp(name, engine_);
}

void Gamepads::releaseAll() {
    for (auto& [id, pad] : pads_)
        for (const std::string& name : std::set<std::string>(pad.down)) buttonUp(pad, name);
    keys_.setStick(std::nullopt, std::nullopt);
    look({0, 0}, 0);
}

Vec2 Gamepads::stick(int xAxis, int yAxis) const {
    Vec2 most{0, 0};
    for (const auto& [id, pad] : pads_) {
        const auto x = static_cast<SDL_GameControllerAxis>(xAxis), y = static_cast<SDL_GameControllerAxis>(yAxis);
        // SDL's sticks read down as positive.
        const Vec2 tilt{unit(SDL_GameControllerGetAxis(pad.controller, x)), -unit(SDL_GameControllerGetAxis(pad.controller, y))};
        // The pads' sticks compete and are not added up; on a tie the earlier pad in the map wins.
        if (glm::length(tilt) > glm::length(most)) most = tilt;
    }
    const float length = glm::length(most);
    // Also catches a length of 0 when deadZone is 0, which the division below could not take.
    if (length <= map_.deadZone) return {0, 0};
    // Rescales the rest of the travel so that movement starts from 0 at the dead zone's edge: with
    // deadZone 0.2, a length of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. The min holds corner tilts
    // longer than 1 to full speed.
    return most / length * std::min(1.0f, (length - map_.deadZone) / (1 - map_.deadZone));
}

float Gamepads::trigger(int axis) const {
    float most = 0;
    for (const auto& [id, pad] : pads_)
        most = std::max(most, unit(SDL_GameControllerGetAxis(pad.controller, static_cast<SDL_GameControllerAxis>(axis))));
    // Unlike the sticks, a trigger is not rescaled: with deadZone 0.2 a pull of 0.25 stays 0.25.
    return most > map_.deadZone ? most : 0;
}

void Gamepads::beforeFrame(float realSeconds) {
    if (pads_.empty()) return;
    const Vec2 walk = stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY);
    // Right at 1 and left at 0.25 give 0.75; equal pulls cancel to 0, which counts as no drive.
    const float drive = trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) - trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    const bool walking = walk != Vec2{0, 0};
    if (walking) keys_.clearFocus();
    // The first value is empty while the left stick rests; the second is also given when the
    // triggers alone are pulled, so driving works with the stick centred.
    keys_.setStick(walking ? std::optional<Vec2>(walk * map_.walkTravel / canvasScale()) : std::nullopt,
                   walking || drive != 0 ? std::optional<Vec2>(Vec2{walk.x, drive}) : std::nullopt);
    look(stick(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY), realSeconds);
}

void Gamepads::look(Vec2 tilt, float realSeconds) {
    UiSystem* ui = engine_.module<UiSystem>();
    if (ui == nullptr) return;
    if (tilt == Vec2{0, 0}) {
        // A centred stick lifts the pointer, so the next tilt starts a new drag from the area.
        if (lookPointer_ >= 0) ui->releasePointer(lookPointer_);
        lookPointer_ = -1;
        return;
    }
    if (lookPointer_ < 0) {
        // As a thumb would, the drag starts on the area only where a tap would reach it.
        SceneObject* area = keys_.reachable(map_.lookArea, engine_);
        if (area == nullptr) return;
        lookPointer_ = ui->pressPointer(*area);
        // Without a pointer nothing is kept, and the next tilted frame tries again.
        if (lookPointer_ < 0) return;
        lookOffset_ = {0, 0};
    }
    // The offset adds up from the point of the press and is scaled by time, so speed does not
    // depend on frame rate: half tilt at 900 for 1/60 s adds 7.5.
    lookOffset_ += tilt * map_.lookSpeed * realSeconds;
    ui->movePointer(lookPointer_, lookOffset_);
}

}  // namespace sky::desktop
