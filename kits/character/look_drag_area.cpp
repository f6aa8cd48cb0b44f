#include "kits/character/look_drag_area.h"

#include "engine/core/time.h"
#include "engine/input/virtual_axes.h"

namespace sky {
namespace {
// The frame time at which the axes read the plain movement times the sensitivity.
constexpr float kReferenceFrame = 1.0f / 60.0f;
}  // namespace

void LookDragArea::onEnable() {
    registeredX_ = horizontalAxisName;
    registeredY_ = verticalAxisName;
    VirtualAxes::registerAxis(registeredX_);
    VirtualAxes::registerAxis(registeredY_);
}

void LookDragArea::onDisable() {
    VirtualAxes::remove(registeredX_);
    VirtualAxes::remove(registeredY_);
    pointer_.reset();
    moved_ = Vec2(0, 0);
    published_ = false;
}

// Drags arrive in the input stage, so the axes hold this frame's movement for everything that reads
// them later in the frame. A release leaves the movement of its own frame for this publish and the
// 0 for the next frame's (or this one's, when it brought no movement). A frame without game time
// (time stopped) turns nothing.
void LookDragArea::onFrame() {
    if (!dragging() && !published_) return;
    const float dt = Time::delta();
    publish(dt > 0 ? moved_ * (sensitivity * kReferenceFrame / dt) : Vec2(0, 0));
    published_ = dragging() || moved_ != Vec2(0, 0);
    moved_ = Vec2(0, 0);
}

void LookDragArea::onBeginDrag(const PointerEvent& e) {
    if (!dragging()) pointer_ = e.pointerId;
}

void LookDragArea::onDrag(const PointerEvent& e) {
    if (pointer_ == e.pointerId) moved_ += e.delta;
}

void LookDragArea::onEndDrag(const PointerEvent& e) {
    if (pointer_ != e.pointerId) return;
    moved_ += e.delta;  // a release away from the last move is movement of its frame
    pointer_.reset();
    published_ = true;
}

void LookDragArea::publish(Vec2 value) const {
    VirtualAxes::set(registeredX_, value.x);
    VirtualAxes::set(registeredY_, value.y);
}

void LookDragArea::describe(Schema<LookDragArea>& s) {
    s.field("horizontalAxisName", &LookDragArea::horizontalAxisName)
        .field("verticalAxisName", &LookDragArea::verticalAxisName)
        .field("sensitivity", &LookDragArea::sensitivity);
}

}  // namespace sky
