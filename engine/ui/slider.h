#pragma once
// A slider across the width of its rect, from minValue at the left edge to maxValue at the right.
// Pressing or dragging on it (or on its children, the fill and the handle) sets the value under
// the pointer.
#include "engine/core/schema.h"
#include "engine/ui/pointer_handler.h"

namespace sky {

class Slider : public Component, public PointerTarget {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    /// Called with the new value as the float argument of calls that give none.
    BindingList onValueChanged;

    /// Clamps into the range (rounded to a whole number when wholeNumbers); when the value
    /// changes, calls onValueChanged. Setting the value it already has calls nothing.
    void setValue(float v);
    /// The value as a fraction 0..1 of the range; 0 when the range is empty.
    float normalizedValue() const;

    void handlePointer(PointerEventKind kind, const PointerEvent& e) override;
    static void describe(Schema<Slider>& s);
};

}  // namespace sky
