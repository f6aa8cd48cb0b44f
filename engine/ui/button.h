#pragma once
// A push button: a click (pointer down and up over the button) calls its click list, then the
// listeners that code added. A button that is not interactable still catches pointers, so nothing
// under it is pressed, but it neither shows as pressed nor clicks.
#include <functional>
#include <vector>

#include "engine/core/schema.h"
#include "engine/ui/pointer_handler.h"

namespace sky {

class Button : public Component, public PointerTarget {
public:
    bool interactable = true;
    BindingList onClick;

    /// Adds a listener called after the click list on every click; it lives as long as the button.
    void addOnClick(std::function<void()> listener);
    /// A pointer holds the button down.
    bool pressed() const { return holders_ > 0; }
    /// A pointer is over the button (hover frames).
    bool hovered() const { return hovering_ > 0; }

    void handlePointer(PointerEventKind kind, const PointerEvent& e) override;
    void onDisable() override;
    static void describe(Schema<Button>& s);

private:
    void click();

    std::vector<std::function<void()>> listeners_;
    int holders_ = 0;   // pointers holding the button down
    int hovering_ = 0;  // pointers over the button
};

}  // namespace sky
