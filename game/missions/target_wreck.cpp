#include "game/missions/target_wreck.h"

namespace skyrook {

void TargetWreck::onFrame() {
    if (wrecked_ || object().compareTag("car")) return;
    wrecked_ = true;
    if (sky::SceneObject* l = lights.tryGet()) l->hide();
    if (sky::SceneObject* s = smoke.tryGet()) s->show();
}

void TargetWreck::describe(sky::Schema<TargetWreck>& s) {
    s.field("lights", &TargetWreck::lights).field("smoke", &TargetWreck::smoke);
}

}  // namespace skyrook
