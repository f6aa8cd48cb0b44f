#pragma once
// Keys and pointers of the frame.
//
// Front ends (the desktop window, the headless runner, scenario scripts, tests) feed events at any
// time; they are queued and applied together in the input stage of the next frame (onInput), so
// every component sees one state for the whole frame. Keys are named: "Escape" (the back key),
// "Return", "Space", "Tab", "Backspace", "Up", "Down", "Left", "Right", "F1".."F12", "LeftShift",
// "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", and single letters "A".."Z"
// and digits "0".."9". Names are matched without regard to case. Pointers (mouse buttons and
// fingers) have ids chosen by the feeder and positions in screen pixels from the bottom-left.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/math.h"

namespace sky {

enum class PointerPhase { Began, Moved, Stationary, Ended };

/// A pressed pointer as it stands this frame.
struct Pointer {
    int id = 0;
    Vec2 position{0, 0};       // screen pixels
    Vec2 delta{0, 0};          // movement this frame; for a pointer that began this frame, since its press
    Vec2 pressPosition{0, 0};  // where it went down
    PointerPhase phase = PointerPhase::Began;
};

enum class PointerAction { Down, Move, Up };

/// One pointer event as applied this frame, in feed order (the UI routes these one by one).
struct PointerInput {
    int id = 0;
    PointerAction action = PointerAction::Move;
    Vec2 position{0, 0};  // screen pixels
    bool pressed = false;  // a move of a pressed pointer (a drag) rather than of a hovering mouse
};

class Input : public Module {
public:
    /// The Input module of the running engine; throws MissingReference when there is none.
    static Input& get();
    /// The canonical spelling of a key name ("escape" reads "Escape"), or "" for an unknown name.
    static std::string canonicalKey(std::string_view name);

    // Feeding. Applied in the next input stage, in the order fed. An unknown key name is refused
    // with an error line; a pointer sequence that makes no sense (up without down) is dropped with
    // a warning when it is applied.
    void pressKey(std::string_view name);
    void releaseKey(std::string_view name);
    void pointerDown(int id, Vec2 screenPos);
    /// Moves a pressed pointer (a drag), or a hovering mouse pointer that is not pressed.
    void pointerMove(int id, Vec2 screenPos);
    void pointerUp(int id, Vec2 screenPos);

    // Reading, valid for the whole frame. A key pressed and released before one frame reads as
    // down and up in that frame, and not held.
    /// The key went down this frame.
    bool keyDown(std::string_view name) const;
    /// The key is held.
    bool key(std::string_view name) const;
    /// The key went up this frame.
    bool keyUp(std::string_view name) const;

    /// Pointers pressed this frame, including those that ended this frame (listed once more, with
    /// phase Ended). Transient: valid until the next input stage.
    const std::vector<Pointer>& pointers() const { return pointers_; }
    int pointerCount() const { return static_cast<int>(pointers_.size()); }
    /// The pointer with this id, or nullptr. Transient, like pointers().
    const Pointer* pointer(int id) const;
    /// Every pointer event applied this frame, in feed order. Transient, like pointers().
    const std::vector<PointerInput>& pointerEvents() const { return events_; }

    void onInput() override;

    /// One event as it was fed (keys by canonical name).
    struct Fed {
        enum class Kind { KeyPress, KeyRelease, Pointer } kind;
        std::string key;
        PointerInput pointer;
    };
    /// Hears every event that is fed, refused key names aside, as it is fed: a recording of the
    /// run's input. One listener; an empty one stops it.
    void setFeedListener(std::function<void(const Fed&)> listener) { listener_ = std::move(listener); }

private:

    void feedKey(Fed::Kind kind, std::string_view name);
    void feed(Fed fed);
    void apply(const Fed& fed);
    void applyPointer(const PointerInput& in);
    /// Canonical name for reading, with one error line per unknown name.
    std::string readName(std::string_view name) const;

    std::vector<Fed> queue_;
    std::function<void(const Fed&)> listener_;
    std::set<std::string> held_, down_, up_;
    std::vector<Pointer> pointers_;
    std::vector<PointerInput> events_;
    mutable std::set<std::string> reportedNames_;
};

}  // namespace sky
