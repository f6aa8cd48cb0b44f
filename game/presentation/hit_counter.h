#pragma once
// The HUD's count of the cars the finish points have taken in, as "1 / 3", for the levels that
// need more than one car; in the others the counter stays hidden.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class Text;
}

namespace skyrook {

class HitCounter : public sky::Component {
public:
    sky::Ref<sky::SceneObject> counter;  // the counter's panel, shown only where it counts
    sky::Ref<sky::Text> counterText;

    void onFrame() override;

    static void describe(sky::Schema<HitCounter>& s);
};

}  // namespace skyrook
