#pragma once
// A level's target car once it has been counted (a finish point takes its "car" tag off): its
// lights go out and it smokes where it stands, so the player sees it is done with.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace skyrook {

class TargetWreck : public sky::Component {
public:
    sky::Ref<sky::SceneObject> lights;  // hidden once counted
    sky::Ref<sky::SceneObject> smoke;   // shown once counted

    void onFrame() override;
    bool wrecked() const { return wrecked_; }

    static void describe(sky::Schema<TargetWreck>& s);

private:
    bool wrecked_ = false;
};

}  // namespace skyrook
