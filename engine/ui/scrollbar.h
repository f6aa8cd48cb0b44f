#pragma once
// A scroll bar across the width of its rect: a handle `size` of the width long whose left end
// travels from the bar's left edge (value 0) to where its right end meets the right edge (1).
// Pressing or dragging on the bar puts the middle of the handle under the pointer.
#include "engine/core/schema.h"
#include "engine/ui/pointer_handler.h"

namespace sky {

class Scrollbar : public Component, public PointerTarget {
public:
    float value = 0;  // 0..1
    float size = 0.2f;  // handle length as a fraction of the bar, 0..1
    /// Above 1, the value snaps to this many evenly spaced positions (0 and 1 included).
    int numberOfSteps = 0;
    /// Called with the new value as the float argument of calls that give none.
    BindingList onValueChanged;

    /// Clamps into 0..1 and snaps to the steps; when the value changes, calls onValueChanged.
    void setValue(float v);

    void handlePointer(PointerEventKind kind, const PointerEvent& e) override;
    static void describe(Schema<Scrollbar>& s);
};

}  // namespace sky
