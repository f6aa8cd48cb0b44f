#pragma once
// How a traffic car drives the city: lane after lane of the road network, turning left, right or
// going straight at every intersection by the lanes the network joins there (a left turn from the
// lane by the centre line, a right turn from the kerb lane), its PathFollower fed a street ahead
// at a time. Its speed follows the intelligent driver model: it speeds up towards its lane's speed
// and keeps a gap to what is ahead (a time gap plus a jam gap) with smooth braking, the car ahead
// on its lanes or the stop line of a red light.
//
// At a stop line it goes on when its road has green or amber long enough to reach the line, no car
// of the crossing road is still in the intersection, the lane it turns into has room for it to
// stop clear of the intersection (so no car ever stands in the middle, holding up the other
// ways) and, turning left, no car comes the other way (one that goes straight on or turns right,
// in the intersection or near its stop line); otherwise it stops at the line. A left turn that
// waited through the green goes on the amber, once the cars of the other way stop for it. Going
// straight or right, it waits for a car of the other way that is turning left in front of it.
// Held at its line through the green by a full lane ahead, it takes another way out of the
// intersection where there is one with room. A pursuing police car (`pursue` set) picks the turn
// that brings it nearest to whom it pursues and keeps to no light.
//
// The stops of CivilianCar (for people, enemies, cars in its volume) pause the path as before; a
// paused car stands and starts again from rest. An obstacle that leaves the world while in the
// volume (hidden, like the detector of a car that goes back into traffic) ends no contact, so
// the car would wait for it for ever: once no obstacle has been in its volume for two physics
// steps, the car drives on (CivilianCar::ResumeTheCivilianCar).
#include <cstdint>
#include <deque>
#include <optional>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"
#include "engine/math/random.h"

namespace sky {
class Collider;
class PathFollower;
}

namespace skyrook {

class CityTraffic;
class CivilianCar;

class TrafficRoute : public sky::Component {
public:
    sky::Ref<sky::PathFollower> path;
    sky::Ref<CityTraffic> traffic;
    /// The car's stop-and-go for obstacles, resumed when its obstacles have vanished.
    sky::Ref<CivilianCar> civilian;
    /// Share of the lane's speed this driver keeps to.
    float speedFactor = 0.9f;
    /// Metres per second squared.
    float acceleration = 2.0f;
    float braking = 3.0f;
    /// Seconds of gap kept to the car ahead, plus metres kept at a standstill.
    float timeGap = 1.2f;
    float jamGap = 6.0f;
    /// The car's origin above the lane.
    float rideHeight = 0.25f;
    int seed = 1;
    /// Keeps to the fastest roads it can turn into (police cars patrol the avenues).
    bool keepToAvenues = false;
    /// Whom a police car in pursuit drives towards (empty: an ordinary driver).
    sky::Ref<sky::SceneObject> pursue;
    /// Share of the lane's speed while pursuing.
    float pursuitFactor = 1.5f;

    /// Puts the car `along` metres into `lane` and plans its way on from there.
    void startOn(int lane, float along);
    /// Puts the car on the lane point nearest to `point`.
    void startNear(sky::Vec3 point);

    /// The lane the car drives or turns into (-1 before it was started).
    int lane() const;
    /// Metres from the start of lane(); negative while still turning into it.
    float along() const;
    /// The lane it came from (-1 when it started on lane()).
    int previousLane() const;
    /// The lane it turns into at the end of lane() (-1 when none is planned).
    int nextLane() const;
    /// Metres to the end of lane().
    float toLaneEnd() const;
    float speed() const { return speed_; }
    /// Seconds it has stood still without a break.
    float standing() const { return standing_; }
    /// The intersection it is crossing, -1 when it is on a lane.
    int crossing() const { return crossingAt_; }
    /// Heading number (see headingNumber) it came into crossing() with.
    int crossingHeading() const { return crossingHeading_; }
    /// In traffic: started, enabled and its path running.
    bool driving() const;

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onTriggerStay(sky::Collider& other) override;
    void onDestroy() override;

    static void describe(sky::Schema<TrafficRoute>& s);

private:
    struct Leg {
        int lane;
        float start, end;  // metres along the path where the lane's run begins and ends
    };
    void signIn();
    void planAhead();
    void addLane(int lane, bool first, float along);
    int chooseNext(int lane);
    const Leg* currentLeg(int* index = nullptr) const;
    /// IDM: the acceleration with the nearest thing ahead at `gap` metres moving at `ahead` m/s.
    float idm(float desired, float gap, float ahead) const;
    /// Gap to the nearest signed-in car ahead on this lane or the next, and its speed.
    bool leader(float& gap, float& speed) const;
    /// May the car pass the stop line at the end of its lane now?
    bool mayGo(const Leg& leg, int legIndex, float toStop) const;
    /// No room to stop clear of the intersection in `exitLane`.
    bool exitFull(int exitLane) const;
    /// From where it stands, plans its way on round the lane it was to turn into.
    void takeAnotherWay();
    void trackCrossing();

    std::deque<Leg> legs_;
    float speed_ = 0;
    float standing_ = 0;
    int crossingAt_ = -1;
    int crossingHeading_ = -1;
    int committedLeg_ = -1;
    int avoid_ = -1;            // a lane not to turn into, while planning round it
    float heldForExit_ = 0;     // seconds of green held at the line by a full lane ahead
    bool signedIn_ = false;
    int stepsClear_ = 0;  // physics steps since an obstacle was last in the volume  // lane of the leg whose stop line it has been let past
    std::optional<sky::Random> dice_;  // drawn from `seed`, from the first start on
};

}  // namespace skyrook
