#pragma once
// The automatic player at the wheel, for a target car only a car moves (one getting away that the
// laser does not stop): it walks to the door handle of the car parked nearest the hero (one facing
// the target's way first) and presses Get in, then drives at the target, steering for its place with
// the throttle down and, close, slowing to a knock on its tail from straight behind (a knock on a
// corner throws it at the kerb): the knock stops a car getting away. A stopped
// target is shoved at a walking pace towards the goal (the finish point), from behind it on the line
// from the goal, lining up behind it first, until the finish point has counted it; then it brakes
// and gets out. It works the controls a player does: the movement stick
// and the view on foot, the same stick as the drive axes in the vehicle, the HUD's Get in and Get
// out buttons. A vehicle that makes no headway (against a wall, a post, a parked car) backs up a
// little, steering the other way, and tries again; a walk or a chase that takes too long is given up.
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace sky {
class Engine;
class SceneObject;
}  // namespace sky

namespace skyrook {

class HeroControls;

class AutoDrive {
public:
    AutoDrive(sky::Engine& engine, HeroControls& controls) : engine_(engine), controls_(controls) {}

    /// Sets off for the car parked nearest the hero, to drive `target` into the finish point at
    /// `goal`; false when no car is near.
    bool start(sky::SceneObject& target, sky::Vec3 goal);
    /// One frame of the drive; `fleeing` while the target drives off.
    void frame(bool fleeing);
    bool active() const { return phase_ != Phase::Idle; }
    /// Lets go of the controls and stops driving (the hero stays where he is).
    void abandon();
    /// The car the drive is for (nullptr when idle or gone).
    sky::SceneObject* target() const { return target_.tryGet(); }
    /// Vehicles got into so far.
    int drives() const { return drives_; }

private:
    enum class Phase { Idle, ToVehicle, GettingIn, Driving, Reversing, Stopping, GettingOut };

    void walkToTheHandle();
    /// Steers for `point` with the throttle down, braking above `topSpeed` (metres per second).
    void steerAt(sky::Vec3 point, float topSpeed);
    void getOut();
    void enter(Phase phase);
    double inPhase() const;

    sky::Engine& engine_;
    HeroControls& controls_;
    Phase phase_ = Phase::Idle;
    sky::Ref<sky::SceneObject> vehicle_, target_;
    sky::Vec3 goal_{0};
    double phaseSince_ = 0;
    double slowSince_ = -1;  // real time since which the vehicle crawls under full throttle, or -1
    float reverseSteer_ = 0;
    int drives_ = 0;
};

}  // namespace skyrook
