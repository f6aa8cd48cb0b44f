#pragma once
// The hero's movement stick: a knob image of the HUD that follows the finger within
// `MovementRange` screen pixels of its rest position and publishes its offset as the virtual axes
// `horizontalAxisName` and `verticalAxisName` (-1..1 at full travel along an axis), which the hero
// controller reads. Every drag also releases the laser power, so the hero cannot walk and fire the
// beam at once. Releasing the pointer puts the knob back at rest and both axes at 0.
//
// Positions are screen pixels from the bottom-left; the knob is placed on the canvas by dividing
// its pixel offset by the canvas scale, so its parent's UI rect must not be scaled.
#include <string>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/ui/pointer_handler.h"

namespace sky {
class UiRect;
}

namespace skyrook {

class GamePlayScript;

enum class AxisOption { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };

class HeroJoystick : public sky::Component, public sky::PointerHandler {
public:
    sky::Ref<GamePlayScript> gamePlayScript;  // whose laser every drag releases
    int MovementRange = 100;                  // screen pixels of largest knob travel; 0: no travel
    AxisOption axesToUse = AxisOption::Both;
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    sky::Vec3 m_StartPos{0, 0, 0};  // the knob's rest position, screen pixels
    bool m_UseX = false;
    bool m_UseY = false;
    // The virtual axes are kept by name: these hold the names registered, empty while none is.
    std::string m_HorizontalVirtualAxis;
    std::string m_VerticalVirtualAxis;

    void onEnable() override;
    /// Takes the knob's current place as its rest position and makes the axes afresh.
    void onStart() override;
    /// Removes the axes in use.
    void onDisable() override;

    /// Registers a fresh axis (at 0) for each axis in use, replacing any of the same name.
    void CreateVirtualAxes();
    /// Sets the axes in use from a knob position in screen pixels: its offset from rest divided
    /// by MovementRange.
    void UpdateVirtualAxes(sky::Vec3 position);

    void onDrag(const sky::PointerEvent& e) override;
    void onPointerUp(const sky::PointerEvent& e) override;

    static void describe(sky::Schema<HeroJoystick>& s);

private:
    /// MovementRange, pixels; a negative range counts as 0 (the knob stays at rest).
    float travel() const;
    /// The knob's UI rect on this object; throws MissingReference when there is none.
    sky::UiRect& knob() const;
    /// The knob's pivot on the screen, pixels from the bottom-left.
    sky::Vec3 knobScreenPosition() const;
    /// Puts the knob's pivot at a screen position.
    void placeKnob(sky::Vec3 screenPosition);

    sky::Vec2 restOffset_{0, 0};  // the knob's canvas offset at rest
};

}  // namespace skyrook
