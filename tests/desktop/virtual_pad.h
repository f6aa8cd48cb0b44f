#pragma once
// A gamepad for tests: SDL's virtual joystick driver, plugged in while it lives.
#include <SDL2/SDL.h>

#include <cmath>

namespace sky::desktop::testing {

// A pad of SDL's virtual joystick driver, laid out as a game controller: its buttons and axes are
// SDL's game-controller buttons and axes by number.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ < 0) return;
        joystick_ = SDL_JoystickOpen(index_);
        axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
        axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    }
    ~VirtualPad() { unplug(); }
    bool plugged() const { return joystick_ != nullptr; }
    void unplug() {
        if (joystick_ == nullptr) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    /// `value` in -1..1 (0..1 for a trigger); a stick's y reads down as positive, as SDL has it.
    void axis(SDL_GameControllerAxis a, float value) {
        // A trigger's whole travel is the joystick axis's whole range, resting at its low end.
        const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        const float raw = trigger ? -32768 + value * 65535 : value * 32767;
        SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(std::lround(raw)));
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace sky::desktop::testing
