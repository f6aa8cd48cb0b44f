#pragma once
// The third-person camera: put on the camera object, it orbits `target` at `distance` behind and
// around a pivot `height` above the target's origin, and looks at the pivot.
//
// The orbit turns with the virtual axes `lookAxisX` (yaw) and `lookAxisY` (pitch, kept within
// minPitch..maxPitch) at `lookSpeed` degrees per second for an axis value of 1; an axis that does
// not exist reads 0. The pivot follows the target smoothly (`followSmooth` per second; 0 or less
// follows exactly). Something solid between the pivot and the camera pulls the camera in front of
// it, `clipPadding` metres off its face (a face met at a slant moves the camera a little off the
// line, still looking along it; camera_reach.h); the leaves of a tree (view_blockers.h) pull it in
// as well, `clipPadding` metres clear of them all round; when the pivot itself is in a tree's
// leaves, the camera comes out from lower down the target, below them. It starts behind the
// target at `startPitch`. Disabling the component leaves the camera where
// it is (the game does so while another view drives the camera); enabling it again resumes the
// orbit from where it was.
#include <string>

#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {

class ThirdPersonCamera : public Component {
public:
    Ref<SceneObject> target;
    /// Metres from the pivot to the camera.
    float distance = 3.5f;
    /// Metres from the target's origin up to the pivot.
    float height = 1.5f;
    float followSmooth = 10;
    std::string lookAxisX = "Mouse X";
    std::string lookAxisY = "Mouse Y";
    float lookSpeed = 120;
    float minPitch = -30;
    float maxPitch = 60;
    float startPitch = 10;
    /// Metres kept between the camera and something solid it was pulled in front of.
    float clipPadding = 0.2f;

    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    /// Sets the orbit angles, degrees; the pitch is kept within minPitch..maxPitch.
    void setOrbit(float yawDegrees, float pitchDegrees);

    void onStart() override;
    void onLateFrame() override;

    static void describe(Schema<ThirdPersonCamera>& s);

private:
    Vec3 targetPivot() const;
    void place();

    Vec3 pivot_{0, 0, 0};
    float yaw_ = 0;
    float pitch_ = 0;
};

}  // namespace sky
