/*
 * Keeps a focus on one button and moves or clicks it on request. Each move collects the reachable
 * buttons afresh from the scene tree, so nothing about the layout is cached between calls. Both
 * move and press go through focused, which drops a focus that is gone or out of reach before it is
 * used.
 */
#include "desktop/menu_focus.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace sky::desktop {
namespace {

// How much a step sideways costs against a step in the asked direction, choosing the next button.
constexpr float kSidewaysCost = 2;

// Walks parents before children, so `out` is in tree order. A hidden or destroyed object ends the
// walk for its whole subtree, while an unusable button leaves out only itself.
void reachableButtons(SceneObject& object, UiSystem& ui, const KeyMap& reach, std::vector<SceneObject*>& out) {
    if (!object.shownSelf() || object.destroyed()) return;
    if (const Button* b = object.get<Button>(); b != nullptr && b->active() && b->interactable &&
                                                 reach.reachable(&object, ui) != nullptr)
        out.push_back(&object);
    for (SceneObject* child : object.children()) reachableButtons(*child, ui, reach, out);
}

// The object must carry a UiRect.
Vec2 centreOf(const SceneObject& o) { return o.get<UiRect>()->canvasRect().center(); }

}  // namespace

SceneObject* MenuFocus::focused(Engine& engine, const KeyMap& reach) {
    UiSystem* ui = engine.module<UiSystem>();
    SceneObject* focus = focus_.tryGet();
    if (focus == nullptr || ui == nullptr || reach.reachable(focus, *ui) == nullptr) {
        // Forgetting the focus here means that a button which later becomes reachable again does
        // not regain it by itself.
        focus_.reset();
        return nullptr;
    }
    return focus;
}

SceneObject* MenuFocus::move(Vec2 direction, Engine& engine, const KeyMap& reach) {
    UiSystem* ui = engine.module<UiSystem>();
    if (ui == nullptr) return nullptr;
    std::vector<SceneObject*> buttons;
    for (SceneObject* root : engine.scene().roots()) reachableButtons(*root, *ui, reach, buttons);
    SceneObject* from = focused(engine, reach);
    if (from == nullptr) {
        focus_ = buttons.empty() ? nullptr : buttons.front();
        return focus_.tryGet();
    }
    const Vec2 start = centreOf(*from);
    SceneObject* best = nullptr;
    float bestCost = std::numeric_limits<float>::max();
    for (SceneObject* b : buttons) {
        const Vec2 d = centreOf(*b) - start;
        const float along = d.x * direction.x + d.y * direction.y;
        // Only buttons with some distance in the asked direction count; one exactly beside the
        // focus does not.
        if (b == from || along <= 0) continue;
        const float sideways = std::abs(d.x * direction.y - d.y * direction.x);
        // Moving up, a button 100 straight above costs 100, while one 60 up and 30 aside costs 60
        // + 2 * 30 = 120, so the straight one wins. On a tie the earlier button in tree order
        // stays.
        if (const float cost = along + kSidewaysCost * sideways; cost < bestCost) {
            bestCost = cost;
            best = b;
        }
    }
    if (best != nullptr) focus_ = best;
    return focus_.tryGet();
}

bool MenuFocus::press(Engine& engine, const KeyMap& reach) {
    SceneObject* focus = focused(engine, reach);
    UiSystem* ui = engine.module<UiSystem>();
    // The null test also covers a missing UI system, since focused returns nullptr then.
    return focus != nullptr && ui->click(*focus);
}

}  // namespace sky::desktop
