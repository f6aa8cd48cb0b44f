/*
 * Turns drags on a knob into values on named virtual axes. The rest position taken at start is the
 * origin for all later work: a drag is limited to a circle around it, moves the knob and publishes
 * the offset as a share of the travel. Release returns both to rest. The axes exist while the
 * component is enabled.
 */
#include "game/play/hero_joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/input/virtual_axes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "game/play/game_play_script.h"

namespace skyrook {

void HeroJoystick::onEnable() { CreateVirtualAxes(); }

void HeroJoystick::onStart() {
    // Two records of the same rest pose: screen pixels for comparing with the pointer, and the
    // anchored position for placing the knob.
    m_StartPos = knobScreenPosition();
    restOffset_ = knob().anchoredPosition();
    CreateVirtualAxes();
}

void HeroJoystick::CreateVirtualAxes() {
    m_UseX = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyHorizontal;
    m_UseY = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyVertical;
    if (m_UseX) {
        // The name is copied so that onDisable removes the axis that was registered, even if the
        // field changes meanwhile.
        m_HorizontalVirtualAxis = horizontalAxisName;
        sky::VirtualAxes::registerAxis(m_HorizontalVirtualAxis);
    }
    if (m_UseY) {
        m_VerticalVirtualAxis = verticalAxisName;
        sky::VirtualAxes::registerAxis(m_VerticalVirtualAxis);
    }
}

void HeroJoystick::UpdateVirtualAxes(sky::Vec3 position) {
    // A stick without travel publishes 0 rather than dividing by it.
    const float range = travel();
    // With a travel of 100, an offset of (60, -80) publishes 0.6 and -0.8.
    const sky::Vec3 delta = range > 0 ? (position - m_StartPos) / range : sky::Vec3(0);
    if (m_UseX) sky::VirtualAxes::set(m_HorizontalVirtualAxis, delta.x);
    if (m_UseY) sky::VirtualAxes::set(m_VerticalVirtualAxis, delta.y);
}

void HeroJoystick::onDrag(const sky::PointerEvent& e) {
    sky::Vec3 offset{0, 0, 0};
    if (m_UseX) offset.x = std::trunc(e.screenPosition.x - m_StartPos.x);
    if (m_UseY) offset.y = std::trunc(e.screenPosition.y - m_StartPos.y);
    const float range = travel();
    // With a travel of 100, (300, 400) has length 500 and becomes (60, 80). A length above a range
    // of at least 0 is never zero, so normalize is defined.
    if (glm::length(offset) > range) offset = glm::normalize(offset) * range;
    placeKnob(m_StartPos + offset);
    UpdateVirtualAxes(m_StartPos + offset);
    gamePlayScript->magic1Up();
}

void HeroJoystick::onPointerUp(const sky::PointerEvent&) {
    placeKnob(m_StartPos);
    UpdateVirtualAxes(m_StartPos);
}

void HeroJoystick::onDisable() {
    if (m_UseX) sky::VirtualAxes::remove(m_HorizontalVirtualAxis);
    if (m_UseY) sky::VirtualAxes::remove(m_VerticalVirtualAxis);
}

// A negative MovementRange counts as 0, which pins the knob at rest.
float HeroJoystick::travel() const { return static_cast<float>(std::max(MovementRange, 0)); }

sky::UiRect& HeroJoystick::knob() const {
    sky::UiRect* rect = object().get<sky::UiRect>();
    if (rect == nullptr) throw sky::MissingReference(object().path() + ": the joystick knob has no UiRect");
    return *rect;
}

sky::Vec3 HeroJoystick::knobScreenPosition() const {
    const sky::UiRect& rect = knob();
    const sky::Rect r = rect.canvasRect();
    const sky::Vec2 screen = sky::canvasToScreen(r.min + rect.pivot * r.size);
    return {screen.x, screen.y, 0};
}

void HeroJoystick::placeKnob(sky::Vec3 screenPosition) {
    // Pixels become canvas units: at a scale of 2, 60 pixels move the knob 30 units from rest.
    const sky::Vec3 offset = (screenPosition - m_StartPos) / sky::canvasScale();
    knob().setAnchoredPosition(restOffset_ + sky::Vec2(offset.x, offset.y));
}

void HeroJoystick::describe(sky::Schema<HeroJoystick>& s) {
    s.field("gamePlayScript", &HeroJoystick::gamePlayScript)
        .field("MovementRange", &HeroJoystick::MovementRange)
        .field("axesToUse", &HeroJoystick::axesToUse,
               sky::EnumNames<AxisOption>{{{"Both", AxisOption::Both},
                                           {"OnlyHorizontal", AxisOption::OnlyHorizontal},
                                           {"OnlyVertical", AxisOption::OnlyVertical}}})
        .field("horizontalAxisName", &HeroJoystick::horizontalAxisName)
        .field("verticalAxisName", &HeroJoystick::verticalAxisName);
}

}  // namespace skyrook
