#pragma once
// The traffic's own driver of a vehicle-kit car: the car keeps to its path (its PathFollower and
// CivilianCar run, its RigidBody is kinematic) while its driver status is AI-driven and its seat
// is empty. The frame someone takes the seat or the status becomes anything else, the car leaves
// traffic for good: the follower and the CivilianCar stop, its volume ahead goes, the body turns
// dynamic at rest where it stands and the vehicle kit has it (the player drives it; left, it
// stands with its engine on and its brakes held).
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class CarParts;
class Collider;
class PathFollower;
class RigidBody;
class VehicleDriver;
}  // namespace sky

namespace skyrook {

class CivilianCar;

class TrafficDriver : public sky::Component {
public:
    sky::Ref<CivilianCar> civilianCar;
    sky::Ref<sky::PathFollower> path;
    sky::Ref<sky::VehicleDriver> driver;
    sky::Ref<sky::CarParts> parts;
    sky::Ref<sky::RigidBody> body;
    /// The trigger volume ahead of the car that CivilianCar stops for.
    sky::Ref<sky::Collider> volume;

    bool inTraffic() const { return inTraffic_; }

    void onFrame() override;

    static void describe(sky::Schema<TrafficDriver>& s);

private:
    bool seatTaken() const;
    void leaveTraffic();

    bool inTraffic_ = true;
};

}  // namespace skyrook
