#pragma once
// A level's target car once it has been counted (a finish point takes its "car" tag off): its
// engine dies (its lamps go out), its paint chars and it smokes where it stands, so the player sees
// it is done with. A car that was never a target (a queue of traffic, say) stays as it is, unless
// it is a wreck from the start (`wreck`, the cars of a crash).
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace skyrook {

class TargetWreck : public sky::Component {
public:
    sky::Ref<sky::SceneObject> smoke;  // shown once wrecked
    bool wreck = false;                // a wreck from the start

    void onStart() override;
    void onFrame() override;
    bool wrecked() const { return wrecked_; }

    static void describe(sky::Schema<TargetWreck>& s);

private:
    void becomeWreck();

    bool target_ = false;  // it has carried the "car" tag
    bool wrecked_ = false;
};

}  // namespace skyrook
