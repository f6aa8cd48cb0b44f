/*
 * Remembers the root object of the vehicle whose handle trigger was last reported, and once per
 * late frame decides whether the label shows and where. The trigger callbacks write only
 * `vehicle_`; onLateFrame() does the rest from that reference.
 */
#include "game/vehicles/get_in_prompt.h"

#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace skyrook {
namespace {

// Compared with the z of worldToScreenPoint(): at 0.4 the prompt hides, at 0.6 it shows.
constexpr float kNearestDepth = 0.5f;  // metres in front of the camera

// The trigger may sit deep in the vehicle's hierarchy, so the topmost ancestor stands for the
// vehicle.
sky::SceneObject& rootOf(sky::SceneObject& o) {
    sky::SceneObject* root = &o;
    while (root->parent() != nullptr) root = root->parent();
    return *root;
}

}  // namespace

void GetInPrompt::onTriggerStay(sky::Collider& other) {
    if (other.object().compareTag("HandleTrigger")) vehicle_ = &rootOf(other.object());
}

void GetInPrompt::onTriggerEnd(sky::Collider& other) {
    // Leaving one vehicle's handle must not clear another vehicle that a later stay has already
    // stored.
    if (other.object().compareTag("HandleTrigger") && vehicle_.tryGet() == &rootOf(other.object())) vehicle_ = {};
}

void GetInPrompt::onLateFrame() {
    sky::SceneObject* label = prompt.tryGet();
    if (label == nullptr) return;
    const sky::SceneObject* button = getInButton.tryGet();
    const sky::SceneObject* over = vehicle_.tryGet();
    const sky::Camera* camera = sky::Camera::main();
    bool show = button != nullptr && button->shownInTree() && over != nullptr && camera != nullptr;
    if (show) {
        const sky::Vec3 at = camera->worldToScreenPoint(over->position() + sky::axis::up * lift);
        show = at.z > kNearestDepth;
        // A label without a UiRect still shows, only without being moved.
        if (sky::UiRect* rect = label->get<sky::UiRect>(); show && rect != nullptr)
            rect->setAnchoredPosition(sky::screenToCanvas({at.x, at.y}));
    }
    if (label->shownSelf() != show) label->setShown(show);
}

void GetInPrompt::describe(sky::Schema<GetInPrompt>& s) {
    s.field("getInButton", &GetInPrompt::getInButton).field("prompt", &GetInPrompt::prompt).field("lift", &GetInPrompt::lift);
}

}  // namespace skyrook
