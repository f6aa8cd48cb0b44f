#include "engine/ui/button.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace sky {

void Button::addOnClick(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

void Button::handlePointer(PointerEventKind kind, const PointerEvent&) {
    switch (kind) {
        case PointerEventKind::Down:
            if (interactable) ++holders_;
            break;
        case PointerEventKind::Up: holders_ = std::max(0, holders_ - 1); break;
        case PointerEventKind::Click:
            if (interactable) click();
            break;
        case PointerEventKind::Enter: ++hovering_; break;
        case PointerEventKind::Exit: hovering_ = std::max(0, hovering_ - 1); break;
        default: break;
    }
}

void Button::click() {
    onClick.invoke();
    // A listener may add listeners; call those that were there when the click came.
    const auto listeners = listeners_;
    for (const auto& listener : listeners) Engine::guard(*this, "click listener", listener);
}

// A hidden button hears no more of the pointers that held or hovered it.
void Button::onDisable() { holders_ = hovering_ = 0; }

void Button::describe(Schema<Button>& s) {
    s.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

}  // namespace sky
