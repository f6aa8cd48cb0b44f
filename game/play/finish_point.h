#pragma once
// A level's finish point: a trigger volume where "car"-tagged objects are counted towards the
// level's target. Each object counts once: it leaves untagged ("Untagged"). Arrivals after the
// level is over, frozen behind the time-up offer or being left are untagged without counting.
#include "engine/core/schema.h"

namespace skyrook {

class FinishPoint : public sky::Component {
public:
    /// Called when a car counts (the scene binds the arrival sound here).
    sky::BindingList onCarCounted;

    void onTriggerBegin(sky::Collider& other) override;

    static void describe(sky::Schema<FinishPoint>& s) { s.field("onCarCounted", &FinishPoint::onCarCounted); }
};

}  // namespace skyrook
