/*
 * Turns steering requests into virtual axis values and button requests into UI presses. find()
 * copies the axis names from the registered camera and hero controller; until it has, the names
 * are empty and setAxis() drops the write. held_ lists the buttons whose press the UI accepted, so
 * that letGo() can release them after setting the four axes to 0.
 */
#include "app/hero_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/input/virtual_axes.h"
#include "engine/ui/ui_system.h"
#include "game/state/registry.h"
#include "kits/character/hero_controller.h"
#include "kits/character/third_person_camera.h"

namespace skyrook {
namespace {

float degrees(float radians) { return radians * 180.0f / 3.14159265f; }

// An axis of 1 turns the view by the camera's look speed: the full turn is kept for errors of
// this many degrees and more, so that the view settles on the target without swinging past.
constexpr float kFullTurnDegrees = 15;

}  // namespace

bool HeroControls::find() {
    sky::ThirdPersonCamera* view = registry::find(registry::heroCamera);
    sky::HeroController* walker = registry::find(registry::heroController);
    if (view == nullptr || walker == nullptr) return false;
    lookX_ = view->lookAxisX, lookY_ = view->lookAxisY;
    moveX_ = walker->horizontalAxis, moveY_ = walker->verticalAxis;
    return view->enabled();
}

sky::Vec2 HeroControls::lookAlong(sky::Vec3 from, sky::Vec3 to) {
    sky::ThirdPersonCamera* view = registry::find(registry::heroCamera);
    // With no camera no axis is set, and 180 keeps a caller from taking the view as on target.
    if (view == nullptr) return {180, 0};
    const sky::Vec3 want = to - from;
    const sky::Vec3 have = view->object().forward();
    const sky::Vec2 wantFlat{want.x, want.z}, haveFlat{have.x, have.z};
    // Cross and dot product of the two ground directions give the signed shorter turn. Facing (0,
    // 1) with the target toward (1, 0), the cross is 1 and the dot 0, so yaw is 90 and the axis 90
    // / 15 = 6, clamped to 1; an error of 3 degrees gives 0.2.
    const float yaw = degrees(std::atan2(haveFlat.y * wantFlat.x - haveFlat.x * wantFlat.y, glm::dot(haveFlat, wantFlat)));
    const float pitch =
        degrees(std::atan2(want.y, glm::length(wantFlat)) - std::atan2(have.y, glm::length(haveFlat)));
    setAxis(lookX_, std::clamp(yaw / kFullTurnDegrees, -1.0f, 1.0f));
    setAxis(lookY_, std::clamp(pitch / kFullTurnDegrees, -1.0f, 1.0f));
    return {yaw, pitch};
}

void HeroControls::move(float x, float y) {
    setAxis(moveX_, x);
    setAxis(moveY_, y);
}

bool HeroControls::held(const sky::SceneObject* button) const {
    return button != nullptr && std::any_of(held_.begin(), held_.end(), [&](const auto& h) { return h == button; });
}

bool HeroControls::hold(sky::SceneObject* button, bool down) {
    if (button == nullptr) return false;
    if (held(button) == down) return true;
    auto* ui = engine_.module<sky::UiSystem>();
    if (ui == nullptr) return false;
    if (!down) {
        // Refs whose object is gone are dropped along with this button.
        std::erase_if(held_, [&](const auto& h) { return h == button || !h.tryGet(); });
        ui->release(*button);
        return true;
    }
    if (!button->shownInTree() || !ui->press(*button)) return false;
    held_.emplace_back(*button);
    return true;
}

bool HeroControls::click(sky::SceneObject* button) {
    auto* ui = engine_.module<sky::UiSystem>();
    return button != nullptr && ui != nullptr && button->shownInTree() && ui->click(*button);
}

void HeroControls::letGo() {
    for (const std::string* axis : {&lookX_, &lookY_, &moveX_, &moveY_}) setAxis(*axis, 0);
    // hold() erases from held_, so the loop walks a copy. The clear() after it drops the entries
    // hold() did not take out, such as those whose object is gone.
    const auto held = held_;
    for (const auto& button : held)
        if (sky::SceneObject* b = button.tryGet()) hold(b, false);
    held_.clear();
}

void HeroControls::setAxis(const std::string& name, float value) {
    if (name.empty()) return;
    if (!sky::VirtualAxes::exists(name)) sky::VirtualAxes::registerAxis(name);
    sky::VirtualAxes::set(name, value);
}

}  // namespace skyrook
