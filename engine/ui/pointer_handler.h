#pragma once
// Pointer events of the UI, as components receive them.
//
// A component that also derives from PointerTarget, on an object with a UiRect, is a pointer
// target: the UI system sends it the events of the pointers that hit it (see ui_system.h for the
// routing). Game code derives from PointerHandler, which splits the events into one optional hook
// each; the widgets take them whole. Events arrive in the input stage of the frame.
#include "engine/math/math.h"

namespace sky {

struct PointerEvent {
    int pointerId = 0;
    Vec2 position{0, 0};        // canvas units
    Vec2 screenPosition{0, 0};  // screen pixels from the bottom-left
    Vec2 delta{0, 0};           // canvas units moved since this pointer's previous event
    Vec2 pressPosition{0, 0};   // canvas position where the pointer went down
};

enum class PointerEventKind { Down, Up, Click, BeginDrag, Drag, EndDrag, Enter, Exit };
/// "onPointerDown", "onClick", ... for log lines.
const char* pointerEventName(PointerEventKind kind);

class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    virtual void handlePointer(PointerEventKind kind, const PointerEvent& e) = 0;
};

class PointerHandler : public PointerTarget {
public:
    virtual void onPointerDown(const PointerEvent& e) {}
    virtual void onPointerUp(const PointerEvent& e) {}
    /// The pointer went up over the object that received its down.
    virtual void onClick(const PointerEvent& e) {}
    /// The first move of a pressed pointer; every move then brings onDrag, the up onEndDrag.
    virtual void onBeginDrag(const PointerEvent& e) {}
    virtual void onDrag(const PointerEvent& e) {}
    virtual void onEndDrag(const PointerEvent& e) {}
    virtual void onPointerEnter(const PointerEvent& e) {}
    virtual void onPointerExit(const PointerEvent& e) {}

    void handlePointer(PointerEventKind kind, const PointerEvent& e) final;
};

}  // namespace sky
