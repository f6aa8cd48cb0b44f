#pragma once
// A vehicle's engine and tyres, heard: a looping engine note whose pitch climbs with the road speed
// and whose level follows the load (the throttle of the player's vehicle, the speeding up of a
// traffic car), loud in the vehicle the player drives and quieter in traffic; silent with the
// engine off; a screech of the tyres when the vehicle slows hard from speed or slides on the
// handbrake.
//
// On the vehicle's root object, beside its VehicleDriver; the two sources are the scene's (spatial
// ones, so that traffic is heard from where it drives). Speed is measured from the vehicle's
// movement, so a car moved along a path sounds as one driven by its wheels.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {

class AudioSource;
class VehicleController;
class VehicleDriver;

class EngineSound : public Component {
public:
    /// The looping engine note; its pitch and volume are set every frame.
    Ref<AudioSource> engine;
    /// The screech, played from its start when the tyres slide; may be empty.
    Ref<AudioSource> tyres;
    /// Pitch at a standstill and at `topSpeed` km/h; the note climbs quickly at first, as the
    /// low gears do, then more slowly.
    float idlePitch = 0.6f;
    float topPitch = 2.0f;
    float topSpeed = 120;
    /// Volume of the engine in the vehicle the player drives, and in any other.
    float drivenVolume = 0.6f;
    float otherVolume = 0.3f;
    /// Share of the volume at idle with no load; full load reaches the whole volume.
    float idleShare = 0.45f;
    /// The tyres screech when slowing by more than this many m/s² above `screechSpeed` km/h.
    float screechDeceleration = 7;
    float screechSpeed = 30;

    static void describe(Schema<EngineSound>& s);

    /// Km/h the vehicle moved at over the last frames (smoothed).
    float measuredSpeed() const { return speed_ * 3.6f; }
    /// The engine note's pitch for a speed in km/h.
    float pitchAt(float kmh) const;

    void onStart() override;
    void onFrame() override;
    void onDisable() override;

private:
    Ref<VehicleDriver> driver_;
    Ref<VehicleController> controller_;
    Vec3 last_{0, 0, 0};
    bool measured_ = false;
    float speed_ = 0;      // m/s, smoothed
    float slowing_ = 0;    // m/s², smoothed
};

}  // namespace sky
