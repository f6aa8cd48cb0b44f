#pragma once
// A part of the screen that turns drags into look axes, for a ThirdPersonCamera or anything else
// that reads them. Put it on a UI object whose UiRect covers the free part of the screen, drawn
// below the other controls so that they keep their own presses (the component itself catches the
// pointers; it needs no picture).
//
// While a pointer that began its drag on the area moves, the virtual axes `horizontalAxisName` and
// `verticalAxisName` read that pointer's movement of the frame in canvas units (right and up
// positive) times `sensitivity`, scaled by 1/60 s over the frame's game time; on frames without
// movement or without game time, and from the frame of the release on, they read 0. A reader that
// multiplies an axis by the frame time, as a camera's turning speed does, so turns by the drag
// alone, at any frame rate. Only that pointer counts: others pressed on the area meanwhile are
// passed over, and pointers pressed elsewhere never reach it. The axes are registered on enable
// (at 0) and removed on disable. Between drags the area leaves the axes alone, so that other input
// (a script) may set them.
#include <optional>
#include <string>

#include "engine/core/schema.h"
#include "engine/ui/pointer_handler.h"

namespace sky {

class LookDragArea : public Component, public PointerHandler {
public:
    std::string horizontalAxisName = "Mouse X";
    std::string verticalAxisName = "Mouse Y";
    /// Axis units per canvas unit moved in a frame of 1/60 s. With a ThirdPersonCamera at its
    /// default lookSpeed (120), a drag across half the 1280-unit canvas turns the view about 180
    /// degrees.
    float sensitivity = 0.14f;

    /// A pointer is dragging on the area and drives the axes.
    bool dragging() const { return pointer_.has_value(); }

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onBeginDrag(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override;

    static void describe(Schema<LookDragArea>& s);

private:
    void publish(Vec2 value) const;

    std::optional<int> pointer_;  // the pointer whose drag counts; empty between drags
    Vec2 moved_{0, 0};            // canvas units it moved since the last frame's publish
    bool published_ = false;      // the axes may hold a value of ours that must go back to 0
    // The names registered on enable, removed on disable even if the fields changed meanwhile.
    std::string registeredX_;
    std::string registeredY_;
};

}  // namespace sky
