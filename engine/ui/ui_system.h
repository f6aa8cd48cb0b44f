#pragma once
// Routes the frame's pointer events to the UI.
//
// Add it after Input (`auto& input = engine.addModule<Input>(); engine.addModule<UiSystem>(input);`)
// so that its input stage runs after the pointers are applied. For each pointer event of the frame,
// in order:
// - The hit is the topmost pointer-catching object under the point: a shown object with a UiRect
//   that contains the point and an active Image or Text with raycastTarget, or an active
//   PointerTarget component (Button, Slider, Scrollbar, PointerArea, game handlers). Topmost means
//   drawn last: a higher Canvas sortOrder first, then later in the tree's pre-order.
// - The target of a hit is the nearest object at or above it with an active PointerTarget; the
//   hit's own components need not handle anything (a button's picture passes the press on to it).
// - Down goes to the target and makes it the pointer's press target. Every later move of the
//   pressed pointer goes to the press target, as begin drag (the first move) and drag; the up goes
//   to it as pointer up, then click when the pointer is over that same target, then end drag if it
//   dragged. The up reaches a press target that was hidden meanwhile too (its enabled components):
//   a control held down lets go when its pointer does, not when a panel change hides it.
// - Enter and exit follow the target under the pointer at each of its events (down, move, hover,
//   up); a pointer that goes up then leaves whatever it was over.
// Each pointer id is routed on its own, so two fingers press two things at once.
// While the platform has taken the screen (Engine::takeScreen: a full-screen ad), a press reaches
// nothing: the pointer is not routed until it goes down again once the screen is given back.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/pointer_handler.h"

namespace sky {

class UiSystem : public Module {
public:
    /// Pointer ids from here on are used by the scripted helpers below.
    static constexpr int firstScriptedPointerId = 1000;

    explicit UiSystem(Input& input) : input_(input) {}

    void onInput() override;

    /// Topmost pointer-catching object under a canvas point, or nullptr.
    SceneObject* raycast(Vec2 canvasPoint) const;
    /// `a` is drawn after (on top of) `b`: a higher Canvas sortOrder, then later in the tree.
    static bool drawnAbove(const SceneObject& a, const SceneObject& b);
    /// Nearest object at or above `object` with an active PointerTarget, or nullptr.
    static SceneObject* targetFor(SceneObject* object);
    /// The press target of a pointer that is down, or nullptr.
    SceneObject* pressedBy(int pointerId) const;
    /// The target a pointer is over, or nullptr.
    SceneObject* hoveredBy(int pointerId) const;

    // Scripted pointers for the scenario runner and tests. They feed Input with pointer events at
    // the centre of the object's rect, so routing and blocking by overlays are real. Events take
    // effect in the input stage of the NEXT frame. Each returns false, with lastError() saying why,
    // when the object is hidden, has no UiRect or has a rect without area.
    /// A new pointer goes down and stays down until release().
    bool press(SceneObject& object);
    /// Lifts the pointer that pressed `object`, else the pointer pressed last, over `object`'s centre;
    /// for a hidden `object`, its own pointer where that pointer is.
    bool release(SceneObject& object);
    /// Down and up in one frame.
    bool click(SceneObject& object);
    /// Down at the centre, then one move per frame for `steps` frames that together add up to
    /// `canvasDelta`, then up at the end point: steps + 2 frames in all.
    bool drag(SceneObject& object, Vec2 canvasDelta, int steps);
    /// A new pointer goes down on `object` and stays down; returns its id, or -1 (lastError()
    /// says why) as press() would fail.
    int pressPointer(SceneObject& object);
    /// Moves a pointer of pressPointer() to `canvasOffset` from where it went down (a drag).
    /// False when no such pointer is down.
    bool movePointer(int pointerId, Vec2 canvasOffset);
    /// Lifts a pointer of pressPointer() where it is, whatever became of the object it pressed.
    /// False when no such pointer is down.
    bool releasePointer(int pointerId);
    /// As drag, but the pointer stays down at the end point (steps + 1 frames) until release().
    bool holdDrag(SceneObject& object, Vec2 canvasDelta, int steps);
    /// A new pointer goes down at a canvas point and stays down until releaseAt() or release().
    bool pressAt(Vec2 canvasPoint);
    /// Lifts the pointer pressed last at a canvas point (a move there and up, in one frame).
    bool releaseAt(Vec2 canvasPoint);
    const std::string& lastError() const { return lastError_; }

private:
    struct Track {
        Ref<SceneObject> pressed;
        Ref<SceneObject> hovered;
        Vec2 lastPosition{0, 0};
        Vec2 pressPosition{0, 0};
        bool dragging = false;
    };
    struct Feed {
        PointerAction action;
        int id;
        Vec2 canvasPos;
    };
    struct Held {
        int id;
        Ref<SceneObject> object;
        Vec2 pressedAt{0, 0};  // canvas
        Vec2 at{0, 0};         // canvas, where the pointer is now
    };

    void route(const PointerInput& in);
    void hoverOver(Track& track, SceneObject* target, const PointerEvent& e);
    /// `evenHidden`: also to the enabled components of a hidden target (a pointer's up).
    static void deliver(SceneObject* target, PointerEventKind kind, const PointerEvent& e, bool evenHidden = false);
    /// The centre of a pressable object's rect; false with lastError() set when there is none.
    bool centreOf(SceneObject& object, const char* verb, Vec2& centre);
    /// Down at the centre and `steps` moves, then up at the end point when `lift`, else held.
    bool gesture(SceneObject& object, Vec2 canvasDelta, int steps, bool lift);
    void feed(const Feed& f);

    Input& input_;
    std::map<int, Track> tracks_;
    // Scripted gestures still to come, one batch of events per frame.
    std::vector<std::deque<std::vector<Feed>>> gestures_;
    std::vector<Held> held_;
    int nextScriptedId_ = firstScriptedPointerId;
    std::string lastError_;
};

}  // namespace sky
