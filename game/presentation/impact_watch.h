#pragma once
// On a body that can be thrown about (a level's car): a change of its velocity within one physics
// step above `heavyChange` metres per second (it hit a wall, landed from a height, was rammed) is
// a heavy impact, shown by the scene's ImpactEffects with a strength growing up to `fullChange`.
// After one, `quietSeconds` pass before the next counts, so a bouncing landing shows once.
#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {
class RigidBody;
}

namespace skyrook {

class ImpactWatch : public sky::Component {
public:
    float heavyChange = 4;   // metres per second within a step
    float fullChange = 12;   // metres per second: the strongest showing
    float quietSeconds = 0.4f;

    void onStart() override;
    void onPhysicsStep() override;

    /// Heavy impacts seen so far.
    int impacts() const { return impacts_; }

    static void describe(sky::Schema<ImpactWatch>& s);

private:
    sky::Ref<sky::RigidBody> body_;
    sky::Vec3 last_{0, 0, 0};
    float quiet_ = 0;
    int impacts_ = 0;
};

}  // namespace skyrook
