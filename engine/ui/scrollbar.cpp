/*
 * Turns a press or drag into a value from 0 to 1 and reports changes. handlePointer converts the
 * pointer's canvas x into a fraction of the handle's travel, and setValue clamps, snaps and
 * notifies.
 */
#include "engine/ui/scrollbar.h"

#include <cmath>

#include "engine/ui/ui_rect.h"

namespace sky {

void Scrollbar::setValue(float v) {
    v = clamp01(v);
    if (numberOfSteps > 1) {
        const float intervals = static_cast<float>(numberOfSteps - 1);
        // With 5 steps there are 4 intervals, so 0.6 becomes round(2.4) / 4 = 0.5.
        v = std::round(v * intervals) / intervals;
    }
    if (v == value) return;
    value = v;
    onValueChanged.invoke(Arg(std::in_place_type<float>, value));
}

void Scrollbar::handlePointer(PointerEventKind kind, const PointerEvent& e) {
    if (kind != PointerEventKind::Down && kind != PointerEventKind::Drag) return;
    const UiRect* rect = object().get<UiRect>();
    if (rect == nullptr) return;
    const Rect bar = rect->canvasRect();
    const float handle = clamp01(size) * bar.size.x;
    const float travel = bar.size.x - handle;
    if (travel <= 0) return;  // the handle fills the bar: nothing to scroll
    // On a bar 200 wide with size 0.2, the handle is 40 and the travel 160, so a pointer 100 from
    // the left gives (100 - 20) / 160 = 0.5. Within half a handle of either end the result leaves
    // 0..1, and setValue clamps it.
    setValue((e.position.x - bar.min.x - handle * 0.5f) / travel);
}

void Scrollbar::describe(Schema<Scrollbar>& s) {
    s.field("value", &Scrollbar::value)
        .field("size", &Scrollbar::size)
        .field("numberOfSteps", &Scrollbar::numberOfSteps)
        .field("onValueChanged", &Scrollbar::onValueChanged);
}

}  // namespace sky
