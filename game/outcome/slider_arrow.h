#pragma once
// The reward slider's arrow: it sweeps over a bar with a green and a red stop zone. The stop
// control freezes it for 2 s; resting on green shows "Well Done" and, 2 s later, closes the slider
// dialog and raises `_OnGetReward`; resting on red shows "Try Again". Either way the arrow sweeps
// again 2 s after the stop.
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"
#include "game/outcome/get_reward.h"

namespace sky {
class AnimationPlayer;
class BoxCollider2D;
class Text;
}  // namespace sky

namespace skyrook {

class GarbageItems_UI;

class SliderArrow : public sky::Component {
public:
    /// Raised 2 s after the arrow stopped on green; the game's listener pays the bonus.
    static inline GetReward _OnGetReward;

    sky::Ref<GarbageItems_UI> _garabageItem_UI;  // owner of the slider dialog `gameSlider_UI`
    sky::Ref<sky::AnimationPlayer> sliderAnimation;  // plays "SliderAnimation" in a loop
    sky::Ref<sky::BoxCollider2D> arrowCllider;       // touches the zones; on only while stopped
    sky::Ref<sky::Text> resultArrow;                 // the result; on only while one is shown

    /// Disables the arrow's box.
    void onStart() override;
    /// The zone check, every physics step while the arrow touches something.
    void onContact2DStay(sky::SceneObject& other) override;

    /// The stop control: freezes the sweep and lets the box touch the zones for 2 s.
    void StopTheSlider();

    static void describe(sky::Schema<SliderArrow>& s);

private:
    sky::Routine resumeSweep();
    sky::Routine reward();
};

}  // namespace skyrook
