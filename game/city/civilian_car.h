#pragma once
// A traffic car: drives its path (the path kit's follower) with its wheels turning, and stops for
// whatever is inside its trigger volume that it must not run into: a detector (an object tagged
// "cardetector" carrying a CarDetector), an enemy, another traffic car. It honks when a detector or
// an enemy comes in (at most once every 4 s), and its driver shouts when a detector leaves (at most
// once every 5 s). A car drives on as soon as one obstacle leaves, and stops again at the next
// physics step in which another is still inside.
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace sky {
struct AudioClip;
class AudioSource;
class PathFollower;
class Rotator;
}  // namespace sky

namespace skyrook {

enum class DriverGender { Male = 0, Female = 1, NotSure = 2 };

class CivilianCar : public sky::Component {
public:
    /// The driver's voice kind; the behaviour does not depend on it.
    DriverGender driverGender = DriverGender::Male;
    std::shared_ptr<const sky::AudioClip> hornClip;
    /// The driver's shout; may be empty.
    std::shared_ptr<const sky::AudioClip> driverVocal;
    std::vector<sky::Ref<sky::Rotator>> wheelRotation;
    sky::Ref<sky::PathFollower> carPathFollower;
    sky::Ref<sky::AudioSource> carAudioSource;
    /// Wheel spin, degrees per second about each wheel's x axis.
    float TyreSpeed = 360;
    bool isHornPlaying = false;
    bool isVocalPlaying = false;

    /// Looks up the path follower and the audio source on the car's own object.
    void onCreate() override;
    /// Sets every wheel turning at `TyreSpeed`.
    void onStart() override;
    void onTriggerBegin(sky::Collider& other) override;
    void onTriggerStay(sky::Collider& other) override;
    void onTriggerEnd(sky::Collider& other) override;

    /// Stops where it is, keeping its place on the path; the wheels stop.
    void PauseTheCivilianCar();
    /// Drives on from where it stopped; the wheels turn.
    void ResumeTheCivilianCar();
    sky::Routine HornIsNotPlaying();
    sky::Routine VocalIsNotPlaying();

    static void describe(sky::Schema<CivilianCar>& s);

private:
    void soundHorn();
    void driverShout();
    void setWheelsTurning(bool on);
};

}  // namespace skyrook
