/*
 * Runs the operation list that belongs to each pointer event, and keeps the set of pointer ids
 * that are down so that a release is matched to its own press.
 */
#include "engine/ui/pointer_area.h"

namespace sky {

void PointerArea::handlePointer(PointerEventKind kind, const PointerEvent& e) {
    switch (kind) {
        case PointerEventKind::Down:
            pressedBy_.insert(e.pointerId);
            onPointerDown.invoke();
            break;
        case PointerEventKind::Up:
            // An up from a pointer that did not go down here runs nothing. With two fingers down
            // the list runs once for each as it lifts, not just with the last.
            if (pressedBy_.erase(e.pointerId) > 0) onPointerUp.invoke();
            break;
        case PointerEventKind::Click: onClick.invoke(); break;
        case PointerEventKind::BeginDrag: onBeginDrag.invoke(); break;
        case PointerEventKind::Drag: onDrag.invoke(); break;
        case PointerEventKind::EndDrag: onEndDrag.invoke(); break;
        case PointerEventKind::Enter: onPointerEnter.invoke(); break;
        case PointerEventKind::Exit: onPointerExit.invoke(); break;
    }
}

void PointerArea::describe(Schema<PointerArea>& s) {
    s.field("onPointerDown", &PointerArea::onPointerDown)
        .field("onPointerUp", &PointerArea::onPointerUp)
        .field("onClick", &PointerArea::onClick)
        .field("onBeginDrag", &PointerArea::onBeginDrag)
        .field("onDrag", &PointerArea::onDrag)
        .field("onEndDrag", &PointerArea::onEndDrag)
        .field("onPointerEnter", &PointerArea::onPointerEnter)
        .field("onPointerExit", &PointerArea::onPointerExit);
}

}  // namespace sky
