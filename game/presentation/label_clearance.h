#pragma once
// Keeps the objective's distance labels (and the arrow) off the HUD's panels: each frame, after
// the labels have been placed, each listed label that covers a shown panel moves the shortest way
// out of it (up, down, left or right, `gap` canvas units clear, staying on the canvas), also out
// of the labels moved before it; on the next frame it starts again from where the scene or the
// objective's marker put it. A label that no such move frees stays where it was put.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class UiRect;
struct Rect;
}  // namespace sky

namespace skyrook {

class LabelClearance : public sky::Component {
public:
    std::vector<sky::Ref<sky::UiRect>> labels;  // in the order they are placed
    std::vector<sky::Ref<sky::UiRect>> panels;  // avoided while shown
    float gap = 6;

    void onStart() override;
    void onLateFrame() override;

    static void describe(sky::Schema<LabelClearance>& s);

private:
    /// The shortest move (canvas units) that takes `label` clear of every rect of `taken`;
    /// (0, 0) when it is clear already or nothing frees it.
    sky::Vec2 escape(const sky::Rect& label, const std::vector<sky::Rect>& taken) const;

    std::vector<sky::Vec2> placed_;  // each label's anchored position from the scene
};

}  // namespace skyrook
