#include "game/vehicles/driver_pose.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/vehicles/drive_vehicle_tps.h"

namespace skyrook {

// Bone angles of a seated pose, degrees about each bone's x axis (limbs: 0 hangs down, -90 points
// ahead, as on the humanoid skeleton), and for the upper legs the yaw that spreads the knees.
struct DriverPose::Pose {
    float drop;   // metres the hips come down
    float spine;  // forward lean of the upper body
    float upperArm, lowerArm;
    float upperLeg, lowerLeg, kneesOut;
    float cape;  // -1: the cape is left as it is
};

namespace {

// Low behind the wheel, leaning back a little: thighs rising to the knees, shins down to the
// pedals, hands forward and up on the wheel.
constexpr float kCarSpine = -10;
// Astride the frame, leaning over the bars: thighs down along the tank, shins back to the pegs,
// arms reaching for the bars, the cape lying back in the wind.
constexpr float kBikeSpine = 30;

// Eases the seated share so that standing up and sitting down take a few tenths of a second.
constexpr float kSettleRate = 12;

sky::Quat limb(float x, float yaw = 0) { return sky::fromEuler({x, yaw, 0}); }

void blend(sky::Ref<sky::SceneObject>& bone, sky::Quat seated, float amount) {
    if (sky::SceneObject* o = bone.tryGet()) o->setLocalRotation(sky::slerp(o->localRotation(), seated, amount));
}

}  // namespace

void DriverPose::onStart() {
    sky::SceneObject* h = hips.tryGet();
    sky::SceneObject* s = spine.tryGet();
    if (h == nullptr || s == nullptr) {
        sky::Log::error(object().path() + " DriverPose: no hips or spine to seat; the hero stands in vehicles");
        return;
    }
    hipsRest_ = h->localPosition();
    spineRest_ = s->localRotation();
    restKnown_ = true;
}

float DriverPose::seatedTarget() const {
    const DriveVehicleTPS* d = drive.tryGet();
    if (d == nullptr || !(d->gettingOnCar || d->gettingOnBike)) return 0;
    const sky::SceneObject* seat = d->sitPoint.tryGet();
    if (seat == nullptr || object().parent() != seat) return 0;
    // Fully seated within a few centimetres of the point, where the sequences leave him.
    constexpr float kOnTheSeat = 0.05f;
    const float away = glm::distance(object().position(), seat->position());
    return std::clamp((reach - away) / std::max(reach - kOnTheSeat, 0.01f), 0.0f, 1.0f);
}

void DriverPose::onLateFrame() {
    const float target = seatedTarget();
    const float previous = seated_;
    seated_ += (target - seated_) * (1 - std::exp(-kSettleRate * sky::Time::delta()));
    if (std::abs(target - seated_) < 0.001f) seated_ = target;
    if (seated_ < 0.001f) {
        seated_ = 0;
        // Back on foot: the hips and the spine as they stand, once; the limbs are HeroPose's again.
        if (previous > 0 && restKnown_) {
            if (sky::SceneObject* h = hips.tryGet()) h->setLocalPosition(hipsRest_);
            if (sky::SceneObject* s = spine.tryGet()) s->setLocalRotation(spineRest_);
        }
        return;
    }
    const bool bike = drive->gettingOnBike;
    const Pose car{carSeatDrop, kCarSpine, -40, -40, -100, 70, 6, -1};
    const Pose astride{bikeSeatDrop, kBikeSpine, -55, 0, -50, 60, 20, 55};
    blendTowards(bike ? astride : car, seated_);
}

void DriverPose::blendTowards(const Pose& pose, float amount) {
    if (!restKnown_) return;
    hips->setLocalPosition(hipsRest_ - sky::Vec3{0, pose.drop * amount, 0});
    hips->setLocalRotation(sky::slerp(hips->localRotation(), sky::Quat{1, 0, 0, 0}, amount));
    blend(spine, spineRest_ * limb(pose.spine), amount);
    // The arms hang from the chest, below the spine's lean: turned back by it, they keep their
    // angle in the world.
    blend(leftUpperArm, limb(pose.upperArm - pose.spine), amount);
    blend(rightUpperArm, limb(pose.upperArm - pose.spine), amount);
    blend(leftLowerArm, limb(pose.lowerArm), amount);
    blend(rightLowerArm, limb(pose.lowerArm), amount);
    blend(leftUpperLeg, limb(pose.upperLeg, -pose.kneesOut), amount);
    blend(rightUpperLeg, limb(pose.upperLeg, pose.kneesOut), amount);
    blend(leftLowerLeg, limb(pose.lowerLeg), amount);
    blend(rightLowerLeg, limb(pose.lowerLeg), amount);
    if (pose.cape >= 0) blend(cape, limb(pose.cape), amount);
}

void DriverPose::describe(sky::Schema<DriverPose>& s) {
    s.field("drive", &DriverPose::drive)
        .field("hips", &DriverPose::hips)
        .field("spine", &DriverPose::spine)
        .field("leftUpperArm", &DriverPose::leftUpperArm)
        .field("rightUpperArm", &DriverPose::rightUpperArm)
        .field("leftLowerArm", &DriverPose::leftLowerArm)
        .field("rightLowerArm", &DriverPose::rightLowerArm)
        .field("leftUpperLeg", &DriverPose::leftUpperLeg)
        .field("rightUpperLeg", &DriverPose::rightUpperLeg)
        .field("leftLowerLeg", &DriverPose::leftLowerLeg)
        .field("rightLowerLeg", &DriverPose::rightLowerLeg)
        .field("cape", &DriverPose::cape)
        .field("carSeatDrop", &DriverPose::carSeatDrop)
        .field("bikeSeatDrop", &DriverPose::bikeSeatDrop)
        .field("reach", &DriverPose::reach);
}

}  // namespace skyrook
