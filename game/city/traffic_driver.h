#pragma once
// The traffic's own driver of a vehicle-kit car: the car keeps to its path (its PathFollower and
// CivilianCar run, its RigidBody is kinematic) while its driver status is AI-driven and its seat
// is empty. The frame someone takes the seat or the status becomes anything else, the car leaves
// traffic: the follower and the CivilianCar stop, its volume ahead goes, the body turns dynamic at
// rest where it stands and the vehicle kit has it (the player drives it; left, it stands with its
// engine on and its brakes held).
//
// A car the player drove and left standing blocks the cars that come up behind it (they stop for
// its body), and nobody would ever move it. So once nobody can see it (the hero is `returnDistance` away
// from it and from the place it goes back to, and neither is in the main camera's view) it goes
// back into traffic at the nearest point of its lanes, and the queue behind it drives on. While
// the player can see it, it stays where he left it. A car taken out of traffic by its status alone
// (nobody drove it) stays out.
#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {
class CarParts;
class Collider;
class PathFollower;
class RigidBody;
class VehicleDriver;
}  // namespace sky

namespace skyrook {

class CivilianCar;
class TrafficRoute;

class TrafficDriver : public sky::Component {
public:
    sky::Ref<CivilianCar> civilianCar;
    sky::Ref<sky::PathFollower> path;
    /// The car's way through the city (may be empty: then it goes back onto its own path).
    sky::Ref<TrafficRoute> route;
    sky::Ref<sky::VehicleDriver> driver;
    sky::Ref<sky::CarParts> parts;
    sky::Ref<sky::RigidBody> body;
    /// The trigger volume ahead of the car that CivilianCar stops for.
    sky::Ref<sky::Collider> volume;
    /// The one whose eyes count: a car left near him stays; may be empty (then only the camera).
    sky::Ref<sky::SceneObject> hero;
    /// Metres from the hero beyond which a car he left may go back into traffic.
    float returnDistance = 60;

    bool inTraffic() const { return inTraffic_; }

    void onFrame() override;

    static void describe(sky::Schema<TrafficDriver>& s);

private:
    bool seatTaken() const;
    void leaveTraffic();
    /// The car stands left, nobody sees it or the point of its loop nearest to it: it drives on
    /// from there.
    void returnWhenUnseen();
    bool seen(sky::Vec3 point) const;
    /// Metres along the path of its point nearest to `point`.
    float nearestOnPath(sky::Vec3 point) const;

    bool inTraffic_ = true;
    bool drivenAway_ = false;  // the player has driven it since it left traffic
};

}  // namespace skyrook
