#pragma once
// Drives a level's target car off when the hero comes near (the component stands on an object of
// the level beside the car, as the car is a shared prefab): it takes the lane beside it that runs the
// way it faces and drives straight on along the road network (across the crossings, never
// turning) for `getawayMetres` at most. A car the player drives running into it stops it for good
// (rammed), and so does the laser resting on it, unless `laserStops` is off (a kidnapper's car with
// the girl inside: the hero will not fire on it); stopped, the engine dies and it stands, a plain
// body the laser shoves. Having only ever driven straight ahead, it is shoved back the way it came,
// to where it stood.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {
class CityBuilder;
}

namespace skyrook {

class GetawayDriver : public sky::Component {
public:
    enum class State { Waiting, Fleeing, Stopped };

    sky::Ref<sky::SceneObject> car;   // the target it drives
    sky::Ref<sky::CityBuilder> city;  // whose road network it drives on
    float noticeDistance = 25;        // metres from the hero at which it drives off
    float speed = 8;                  // metres per second along the road
    float getawayMetres = 120;        // how far it gets if nothing stops it
    bool laserStops = true;           // the laser stops it as well as a rammed car

    void onFrame() override;
    State state() const { return state_; }
    /// Metres driven so far.
    float driven() const { return driven_; }

    static void describe(sky::Schema<GetawayDriver>& s);

private:
    /// The straight way ahead along the lanes, from where it stands.
    void planGetaway();
    void drive(float seconds);
    void stop();
    bool struckByTheLaser() const;
    /// True while the car the player drives touches it.
    bool rammed() const;
    sky::SceneObject& target() const { return *car.tryGet(); }

    State state_ = State::Waiting;
    std::vector<sky::Vec3> way_;  // the points still to reach, on the ground plane at its height
    float driven_ = 0;
};

}  // namespace skyrook
