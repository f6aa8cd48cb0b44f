#pragma once
// Teaching aids of a level (the tutorial hand, the police radio line): hidden until the player
// first has control of the level, then shown once, in the listed levels only. In other levels
// they stay hidden for good.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace skyrook {

class LevelBriefing : public sky::Component {
public:
    /// Level numbers (1..10) the content belongs to.
    std::vector<int> levels;
    /// Shown when the player takes control in one of `levels`.
    std::vector<sky::Ref<sky::SceneObject>> content;

    /// Watches for the moment the level starts (the objective confirmed).
    void onFrame() override;

    static void describe(sky::Schema<LevelBriefing>& s);

private:
    bool done_ = false;
};

}  // namespace skyrook
