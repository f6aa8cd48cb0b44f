/*
 * Turns an event kind into its log name or into a call of the matching hook. handlePointer is the
 * single entry for events, and the hooks it calls have empty default bodies, so a subclass
 * overrides just those it wants. Both switches list the kinds by hand, so a new kind needs a case
 * in each.
 */
#include "engine/ui/pointer_handler.h"

namespace sky {

const char* pointerEventName(PointerEventKind kind) {
    switch (kind) {
        case PointerEventKind::Down: return "onPointerDown";
        case PointerEventKind::Up: return "onPointerUp";
        case PointerEventKind::Click: return "onClick";
        case PointerEventKind::BeginDrag: return "onBeginDrag";
        case PointerEventKind::Drag: return "onDrag";
        case PointerEventKind::EndDrag: return "onEndDrag";
        case PointerEventKind::Enter: return "onPointerEnter";
        case PointerEventKind::Exit: return "onPointerExit";
    }
    // Reached by a value that matches no enumerator, such as a cast integer.
    return "?";
}

void PointerHandler::handlePointer(PointerEventKind kind, const PointerEvent& e) {
    switch (kind) {
        case PointerEventKind::Down: onPointerDown(e); break;
        case PointerEventKind::Up: onPointerUp(e); break;
        case PointerEventKind::Click: onClick(e); break;
        case PointerEventKind::BeginDrag: onBeginDrag(e); break;
        case PointerEventKind::Drag: onDrag(e); break;
        case PointerEventKind::EndDrag: onEndDrag(e); break;
        case PointerEventKind::Enter: onPointerEnter(e); break;
        case PointerEventKind::Exit: onPointerExit(e); break;
    }
}

}  // namespace sky
