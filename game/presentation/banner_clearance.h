#pragma once
// Keeps titles and controls clear of the ad banner: while a banner shows, each listed UI object
// its strip would cover moves down (or up, for a banner at the bottom) just out of it; when the
// banner hides, the objects go back where the scene put them.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class UiRect;
}

namespace skyrook {

class BannerClearance : public sky::Component {
public:
    std::vector<sky::Ref<sky::UiRect>> keepClear;
    /// Canvas units left between the banner and a moved object.
    float gap = 6;

    void onStart() override;
    void onLateFrame() override;

    static void describe(sky::Schema<BannerClearance>& s);

private:
    std::vector<sky::Vec2> placed_;  // each object's anchored position from the scene
};

}  // namespace skyrook
