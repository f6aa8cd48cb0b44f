/*
 * Lets trigger events stop and start a traffic car: a body coming in may sound the horn, one still
 * inside pauses the path follower and the wheels, and one leaving resumes both. No count of the
 * bodies inside is kept, so the stay events alone hold the car for those that remain. Horn and
 * shout each have a flag that a routine clears after a wait. The follower and audio source found
 * on creation are used directly by the trigger handling, so the object needs both components.
 */
#include "game/city/civilian_car.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/city/car_detector.h"
#include "kits/character/rotator.h"
#include "kits/path/path_follower.h"

namespace skyrook {
namespace {

constexpr float hornWindow = 4;   // seconds between horns
constexpr float shoutWindow = 5;  // seconds between shouts

// The tag alone does not count here: horn and shout also need the CarDetector component.
bool isDetector(const sky::SceneObject& o) { return o.compareTag("cardetector") && o.get<CarDetector>() != nullptr; }

}  // namespace

void CivilianCar::onCreate() {
    if (auto* follower = object().get<sky::PathFollower>())
        carPathFollower = sky::Ref<sky::PathFollower>(*follower);
    else
        sky::Log::error("Attach PathFollower Component to: " + object().name());
    if (auto* source = object().get<sky::AudioSource>())
        carAudioSource = sky::Ref<sky::AudioSource>(*source);
    else
        sky::Log::error("Attach AudioSource Component to: " + object().name());
}

void CivilianCar::onStart() {
    for (const auto& wheel : wheelRotation) {
        wheel->isRotating = true;
        // Only the x part is written; the other axes keep the speeds set on the rotator.
        wheel->rotationSpeed.x = TyreSpeed;
    }
}

void CivilianCar::onTriggerBegin(sky::Collider& other) {
    const sky::SceneObject& o = other.object();
    // Another traffic car is not in this test, so cars queuing behind each other do not honk.
    if (isDetector(o) || o.compareTag("Enemy")) soundHorn();
}

void CivilianCar::onTriggerStay(sky::Collider& other) {
    const sky::SceneObject& o = other.object();
    // Pausing on stay and not just on entry stops the car again after another body's exit has
    // resumed it.
    if (o.compareTag("cardetector") || o.compareTag("Enemy") || o.compareTag("civiliancar")) PauseTheCivilianCar();
}

void CivilianCar::onTriggerEnd(sky::Collider& other) {
    const sky::SceneObject& o = other.object();
    if (isDetector(o)) {
        ResumeTheCivilianCar();
        driverShout();
    } else if (o.compareTag("Enemy") || o.compareTag("civiliancar")) {
        ResumeTheCivilianCar();
    }
}

void CivilianCar::PauseTheCivilianCar() {
    carPathFollower->pause();
    setWheelsTurning(false);
}

void CivilianCar::ResumeTheCivilianCar() {
    carPathFollower->resume();
    setWheelsTurning(true);
}

void CivilianCar::setWheelsTurning(bool on) {
    for (const auto& wheel : wheelRotation) wheel->isRotating = on;
}

void CivilianCar::soundHorn() {
    // With the 4 s window, a horn at 0 s silences an entry at 3 s, and an entry at 5 s honks
    // again.
    if (isHornPlaying) return;
    carAudioSource->playOneShot(hornClip);
    isHornPlaying = true;
    start(HornIsNotPlaying());
}

void CivilianCar::driverShout() {
    if (isVocalPlaying) return;
    if (driverVocal) carAudioSource->playOneShot(driverVocal);
    // Set even without a clip, so the window runs the same for a silent driver.
    isVocalPlaying = true;
    start(VocalIsNotPlaying());
}

sky::Routine CivilianCar::HornIsNotPlaying() {
    // The flag follows this fixed wait, not the length of the clip.
    co_await sky::wait(hornWindow);
    isHornPlaying = false;
}

sky::Routine CivilianCar::VocalIsNotPlaying() {
    co_await sky::wait(shoutWindow);
    isVocalPlaying = false;
}

void CivilianCar::describe(sky::Schema<CivilianCar>& s) {
    // The follower and audio source are not fields here because onCreate finds them on the car's
    // object.
    s.field("driverGender", &CivilianCar::driverGender,
            sky::EnumNames<DriverGender>{{{"Male", DriverGender::Male},
                                          {"Female", DriverGender::Female},
                                          {"NotSure", DriverGender::NotSure}}})
        .field("hornClip", &CivilianCar::hornClip)
        .field("driverVocal", &CivilianCar::driverVocal)
        .field("wheelRotation", &CivilianCar::wheelRotation)
        .field("TyreSpeed", &CivilianCar::TyreSpeed)
        .field("isHornPlaying", &CivilianCar::isHornPlaying)
        .field("isVocalPlaying", &CivilianCar::isVocalPlaying)
        .op("PauseTheCivilianCar", &CivilianCar::PauseTheCivilianCar)
        .op("ResumeTheCivilianCar", &CivilianCar::ResumeTheCivilianCar);
}

}  // namespace skyrook
