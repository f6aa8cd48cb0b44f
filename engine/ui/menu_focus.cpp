/*
 * Answers which on-screen control the focus is on and which one a direction leads to, from the
 * scene as it stands at each call. The controls a tap would reach are collected from the canvases,
 * the panel drawn above the others among theirs is picked, and its controls become the candidates.
 * move() and press() both go through focused(), which forgets a focus that has dropped out of the
 * candidates, so neither acts on a control that is hidden or covered. The one thing kept between
 * calls is the reference to the focused control.
 */
#include "engine/ui/menu_focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/key_map.h"
#include "engine/ui/pointer_area.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace sky {
namespace {

// How much a step sideways costs against a step in the asked direction, choosing the next control.
constexpr float kSidewaysCost = 2;

// A slider's or scroll bar's share of its range that one sideways step moves it.
constexpr float kValueStep = 0.1f;

bool focusable(const SceneObject& object) {
    if (const Button* b = object.get<Button>(); b != nullptr && b->active() && b->interactable) return true;
    if (const Slider* slider = object.get<Slider>(); slider != nullptr && slider->active()) return true;
    if (const Scrollbar* bar = object.get<Scrollbar>(); bar != nullptr && bar->active()) return true;
    const PointerArea* area = object.get<PointerArea>();
    return area != nullptr && area->active() && !area->onClick.calls.empty();
}

void reachableControls(SceneObject& object, UiSystem& ui, const KeyMap& reach, std::vector<SceneObject*>& out) {
    // A hidden object ends the walk for its whole subtree, so each object's own shown flag is
    // enough: its ancestors were tested on the way down.
    if (!object.shownSelf() || object.destroyed()) return;
    if (focusable(object) && reach.reachable(&object, ui) != nullptr) out.push_back(&object);
    for (SceneObject* child : object.children()) reachableControls(*child, ui, reach, out);
}

std::vector<SceneObject*> allReachable(Engine& engine, const KeyMap& reach) {
    std::vector<SceneObject*> out;
    if (UiSystem* ui = engine.module<UiSystem>())
        for (SceneObject* root : engine.scene().roots())
            if (root->get<Canvas>() != nullptr) reachableControls(*root, *ui, reach, out);
    return out;
}

// Compares the controls' panels, not the controls. An empty list gives nullptr, and a panel met
// again changes nothing, since drawnAbove() is false for an object against itself.
SceneObject* frontOf(const std::vector<SceneObject*>& controls) {
    SceneObject* front = nullptr;
    for (SceneObject* c : controls) {
        SceneObject* panel = MenuFocus::panelOf(*c);
        if (front == nullptr || UiSystem::drawnAbove(*panel, *front)) front = panel;
    }
    return front;
}

Vec2 centreOf(const SceneObject& o) { return o.get<UiRect>()->canvasRect().center(); }

}  // namespace

SceneObject* MenuFocus::panelOf(SceneObject& object) {
    SceneObject* o = &object;
    while (o->parent() != nullptr && o->parent()->parent() != nullptr) o = o->parent();
    // A control right on the canvas belongs to the canvas's own panel.
    return o == &object && o->parent() != nullptr ? o->parent() : o;
}

SceneObject* MenuFocus::frontPanel(Engine& engine, const KeyMap& reach) { return frontOf(allReachable(engine, reach)); }

std::vector<SceneObject*> MenuFocus::controls(Engine& engine, const KeyMap& reach) {
    std::vector<SceneObject*> all = allReachable(engine, reach);
    const SceneObject* front = frontOf(all);
    std::erase_if(all, [&](SceneObject* c) { return panelOf(*c) != front; });
    return all;
}

SceneObject* MenuFocus::focused(Engine& engine, const KeyMap& reach) {
    SceneObject* focus = focus_.tryGet();
    if (focus == nullptr) return nullptr;
    const std::vector<SceneObject*> now = controls(engine, reach);
    if (std::find(now.begin(), now.end(), focus) == now.end()) {
        // Forgotten for good: the control does not get the focus back by being shown again.
        focus_.reset();
        return nullptr;
    }
    return focus;
}

bool MenuFocus::slide(SceneObject& focus, float sideways) {
    if (sideways == 0) return false;
    const float way = sideways > 0 ? 1.0f : -1.0f;
    if (Slider* slider = focus.get<Slider>()) {
        // Whole-number sliders move at least 1: a range of 0 to 4 gives 0.4, which rounds to 0 and
        // would leave the slider stuck. A range of 0 to 30 moves by 3.
        const float step = slider->wholeNumbers ? std::max(1.0f, std::round((slider->maxValue - slider->minValue) * kValueStep))
                                                : (slider->maxValue - slider->minValue) * kValueStep;
        slider->setValue(slider->value + way * step);
        return true;
    }
    if (Scrollbar* bar = focus.get<Scrollbar>()) {
        // With 5 steps the positions lie 1 / (5 - 1) = 0.25 apart, so one move lands on the next.
        bar->setValue(bar->value + way * (bar->numberOfSteps > 1 ? 1.0f / static_cast<float>(bar->numberOfSteps - 1) : kValueStep));
        return true;
    }
    return false;
}

SceneObject* MenuFocus::move(Vec2 direction, Engine& engine, const KeyMap& reach) {
    const std::vector<SceneObject*> candidates = controls(engine, reach);
    SceneObject* from = focused(engine, reach);
    if (from != nullptr && slide(*from, direction.x)) return from;
    if (from == nullptr) {
        focus_ = candidates.empty() ? nullptr : candidates.front();
        return focus_.tryGet();
    }
    const Vec2 start = centreOf(*from);
    SceneObject* best = nullptr;
    float bestCost = std::numeric_limits<float>::max();
    for (SceneObject* c : candidates) {
        const Vec2 d = centreOf(*c) - start;
        const float along = d.x * direction.x + d.y * direction.y;
        if (c == from || along <= 0) continue;
        const float sideways = std::abs(d.x * direction.y - d.y * direction.x);
        // Asked to go right, a control 100 across costs 100, while one 60 across and 30 up costs
        // 60 + 2 * 30 = 120 and loses. On equal costs the earlier one in tree order stays.
        if (const float cost = along + kSidewaysCost * sideways; cost < bestCost) {
            bestCost = cost;
            best = c;
        }
    }
    if (best != nullptr) focus_ = best;
    return focus_.tryGet();
}

bool MenuFocus::press(Engine& engine, const KeyMap& reach) {
    SceneObject* focus = focused(engine, reach);
    // Reported as handled without a tap, because a tap at the centre would set the value under
    // that point.
    if (focus != nullptr && (focus->get<Slider>() != nullptr || focus->get<Scrollbar>() != nullptr)) return true;
    UiSystem* ui = engine.module<UiSystem>();
    return focus != nullptr && ui != nullptr && ui->click(*focus);
}

}  // namespace sky
