/*
 * Maps the pointer's place along the track to a value between two limits and reports changes.
 * handlePointer finds the fraction and passes the value to setValue, which stores it and notifies;
 * normalizedValue goes the other way.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_rect.h"

namespace sky {

void Slider::setValue(float v) {
    // std::clamp needs its low bound first, and minValue may be the larger limit on a reversed
    // slider.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    if (v == value) return;
    value = v;
    onValueChanged.invoke(Arg(std::in_place_type<float>, value));
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero below.
    if (maxValue == minValue) return 0;
    return clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::handlePointer(PointerEventKind kind, const PointerEvent& e) {
    if (kind != PointerEventKind::Down && kind != PointerEventKind::Drag) return;
    const UiRect* rect = object().get<UiRect>();
    if (rect == nullptr) return;
    const Rect track = rect->canvasRect();
    if (track.size.x <= 0) return;
    const float t = clamp01((e.position.x - track.min.x) / track.size.x);
    // Works for reversed limits too: from 10 to 0, a quarter of the way along gives 10 - 10 * 0.25
    // = 7.5.
    setValue(minValue + (maxValue - minValue) * t);
}

void Slider::describe(Schema<Slider>& s) {
    s.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("onValueChanged", &Slider::onValueChanged);
}

}  // namespace sky
