#pragma once
// A parked vehicle the player drove and left goes back to where it was parked once nobody can
// see it or its old place (the hero `returnDistance` away from both, neither in the main camera's
// view): at rest, its engine off. So a car left in a traffic lane holds the traffic up (traffic
// stops and honks for it, see DrivenCarDetector) only while the player is there to see it, and the
// vehicles of a level's site are at their kerb again when he comes back for them.
//
// On the vehicle's root, with its VehicleDriver and parts; its place is where it stands when the
// scene starts. Traffic cars go back into traffic instead (TrafficDriver), and have this off.
#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {
class RigidBody;
class VehicleDriver;
class VehicleParts;
}  // namespace sky

namespace skyrook {

class LeftVehicleReturn : public sky::Component {
public:
    /// Metres from the hero beyond which a vehicle he left may go back to its place.
    float returnDistance = 60;

    void onStart() override;
    void onFrame() override;

    static void describe(sky::Schema<LeftVehicleReturn>& s);

private:
    bool left() const;

    sky::Ref<sky::VehicleDriver> driver_;
    sky::Ref<sky::VehicleParts> parts_;
    sky::Ref<sky::RigidBody> body_;
    sky::Vec3 place_{0, 0, 0};
    sky::Quat turn_{1, 0, 0, 0};
};

}  // namespace skyrook
