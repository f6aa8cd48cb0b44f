#pragma once
// The hero's pose in a vehicle's seat: in a car he sits low behind the wheel, knees up and hands
// on the wheel, so that his head stays under the roof; on a motorbike he sits astride the frame,
// leaning over the bars with his knees out and his cape blown back.
//
// It follows the vehicle sequences of DriveVehicleTPS: the nearer the hero comes to the seat
// point while a sequence runs, the further he sits down (he bends as he slides in), and he stands
// up again as he leaves it. On foot it changes nothing.
//
// It turns the same bones as HeroPose (the humanoid skeleton's; `spine` is its chest) and must come
// after it on the hero (hooks of one stage run in the order the components were made), so that it
// blends from the pose of this very frame.
#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace skyrook {

class DriveVehicleTPS;

class DriverPose : public sky::Component {
public:
    sky::Ref<DriveVehicleTPS> drive;
    sky::Ref<sky::SceneObject> hips, spine;  // both needed: without them the hero never sits
    sky::Ref<sky::SceneObject> leftUpperArm, rightUpperArm, leftLowerArm, rightLowerArm;
    sky::Ref<sky::SceneObject> leftUpperLeg, rightUpperLeg, leftLowerLeg, rightLowerLeg;
    sky::Ref<sky::SceneObject> cape;  // may be empty
    /// Metres the hips come down from standing when seated in a car, and astride a motorbike.
    float carSeatDrop = 0.55f;
    float bikeSeatDrop = 0.33f;
    /// Metres from the seat point at which the hero starts to sit down.
    float reach = 1.2f;

    void onStart() override;
    void onLateFrame() override;

    /// How far the hero sat in the last frame: 0 standing, 1 seated.
    float seated() const { return seated_; }

    static void describe(sky::Schema<DriverPose>& s);

private:
    struct Pose;
    /// How far the sequence under way has brought the hero into the seat, 0..1.
    float seatedTarget() const;
    void blendTowards(const Pose& pose, float amount);

    sky::Vec3 hipsRest_{0, 0, 0};
    sky::Quat spineRest_{1, 0, 0, 0};
    bool restKnown_ = false;
    float seated_ = 0;
};

}  // namespace skyrook
