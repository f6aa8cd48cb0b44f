#pragma once
// The hero's laser beam, on the beam object (which also carries a LineRenderer). While the object
// is shown, every frame the beam is drawn from the object straight ahead to the first thing it
// meets (or 5000 units ahead), and what it meets is affected:
//   - an AI character dies (its health is set to 0);
//   - a "car"-tagged object gets two impulses of 40, against its forward and against its up
//     direction;
//   - a "dish"-tagged object seen by a camera-mounted beam is taken over: it becomes the
//     registry's `currentDish`, the third-person camera stops, the gameplay camera glides towards
//     the dish's camera, and the dish schedules its switch into the dish view 3 s later. Every
//     frame of contact repeats this.
// A beam is camera-mounted while its object's parent is tagged "MainCamera"; only then does it
// also turn the hero's right upper arm to point at `cameraRotation`, after the animation pose.
#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {
class Animator;
class LineRenderer;
}  // namespace sky

namespace skyrook {

class Laser : public sky::Component {
public:
    static constexpr float reach = 5000;  // units drawn when the beam meets nothing
    static constexpr float carPush = 40;  // newton-seconds of each impulse on a car, per frame of 1/60 s
    /// The game time that one push of carPush stands for; a frame pushes in proportion to its own
    /// game time, so a paused level's cars stand nearly still under the beam.
    static constexpr float carPushFrame = 1.0f / 60;

    sky::Ref<sky::LineRenderer> lr;          // found on this object at start
    sky::Ref<sky::SceneObject> cameraRotation;  // the aim target of the arm
    sky::Ref<sky::Animator> anm;             // the hero's controller, to find the arm bone
    sky::Vec3 offset{0, 0, 0};               // degrees turned after aiming the arm
    sky::Ref<sky::SceneObject> hand;         // the right upper arm, found at start
    /// Called when the beam comes to rest on a character, a car or a dish it was not on the frame
    /// before (the scene binds the hit crackle here).
    sky::BindingList onHit;

    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;
    /// The character, car or dish the beam rested on in its last frame, if any.
    const sky::SceneObject* resting() const { return struck_.tryGet(); }

    /// True when a beam (camera-mounted or not) resting on `struck` affects it: a character it
    /// fells, a car it shoves, a dish it takes over.
    static bool moves(const sky::SceneObject& struck, bool cameraMounted);
    /// True when `beamObject`'s parent carries the tag "MainCamera".
    static bool mountedOnCamera(const sky::SceneObject& beamObject);
    /// What the beam rests on this frame if it affects it (see moves()); nullptr otherwise.
    const sky::SceneObject* restingOn() const { return struck_.tryGet(); }

    static void describe(sky::Schema<Laser>& s);

private:
    bool cameraMounted() const;
    /// What the beam does to the object it rests on this frame.
    void strike(sky::SceneObject& struck);
    void takeOverDish(sky::SceneObject& dish);

    sky::Ref<sky::SceneObject> struck_;  // what the beam rested on last frame, if it affects it
};

}  // namespace skyrook
