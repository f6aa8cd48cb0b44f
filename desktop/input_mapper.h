#pragma once
// Window input into the engine's Input, the way a phone would give it:
// - the left mouse button is a touch pointer (id mousePointer): press, drag and release, and its
//   moves without the button as hover; each finger of a touch screen is a pointer of its own
//   (ids from firstFingerPointer up), several at once;
// - keys go to the key map (engine/ui/key_map.h), which hands them to Input by name (Escape is
//   the back key, F the vehicle key), works the on-screen controls of its table and walks with
//   W A S D and the arrow keys;
// - gamepads (gamepad.h), as their table says, through the same key map;
// Pointers pass the ad overlay first, which may keep them from the game; the overlay covers the
// key map's controls as it covers a finger's. Positions arrive in window coordinates from the
// top-left and go on in screen pixels from the bottom-left.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "desktop/ad_overlay.h"
#include "desktop/gamepad.h"
#include "engine/ui/key_map.h"
#include "engine/core/engine.h"

union SDL_Event;

namespace sky::desktop {

class InputMapper {
public:
    static constexpr int mousePointer = 0;
    static constexpr int firstFingerPointer = 1;

    /// Without a gamepad table, gamepads do nothing.
    InputMapper(Engine& engine, AdOverlay& overlay, KeyMap keys, std::optional<GamepadMap> gamepad = std::nullopt);

    /// Window size in points and its drawable size in pixels (they differ on high-density screens).
    void setWindowSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    /// Feeds one event; events that are not input are passed over.
    void handle(const SDL_Event& event);
    /// Before each engine frame, which runs for `realSeconds`: the movement keys and the
    /// gamepads' sticks onto the walking stick, the axes and the look area.
    void beforeFrame(float realSeconds);
    /// The window lost focus: every held key and gamepad button goes up, and a running game
    /// pauses through the key map's pause control. Returns that control when it was tapped.
    SceneObject* focusLost();
    /// The control of the focus frame (arrow keys, a D-pad), while it is reachable; nullptr for none.
    SceneObject* focusedButton();
    /// The gamepads, or nullptr without a gamepad table.
    Gamepads* gamepads() { return pads_.get(); }

    /// The engine key name of an SDL key code, or "" for a key the engine has no name for.
    static std::string keyName(int sdlKeycode);

private:
    Vec2 toScreen(float windowX, float windowY) const;
    void pointer(int id, int action, Vec2 screen);  // action: 0 down, 1 move, 2 up
    int fingerPointer(long long touch, long long finger, bool allocate);

    Engine& engine_;
    AdOverlay& overlay_;
    KeyMap keys_;
    std::unique_ptr<Gamepads> pads_;
    bool mouseDown_ = false;
    Vec2 pixelsPerPoint_{1, 1};
    Vec2 drawable_{1, 1};
    std::map<std::pair<long long, long long>, int> fingers_;  // (touch device, finger) -> pointer id
};

}  // namespace sky::desktop
