#pragma once
// The laser's spark: a small ball of light that flickers where the beam strikes something (none
// when it runs out into the distance). On the beam object, after the beam has been drawn for the
// frame.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class LineRenderer;
}

namespace skyrook {

class LaserLook : public sky::Component {
public:
    sky::Ref<sky::LineRenderer> beam;
    sky::Ref<sky::SceneObject> spark;  // put at the struck end
    float sparkSize = 1.2f;            // metres
    /// Beyond this length the beam struck nothing (it runs out into the distance).
    float strikeReach = 4000;

    void onLateFrame() override;

    static void describe(sky::Schema<LaserLook>& s);

private:
    float clock_ = 0;
};

}  // namespace skyrook
