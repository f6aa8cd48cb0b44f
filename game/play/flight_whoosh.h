#pragma once
// The wind of flight, on an object with an AudioSource whose clip is a looping whoosh: while the
// hero flies, the whoosh sounds and rises with the hero's speed, from silence at `quietSpeed` to
// `loudest` at `fullSpeed` and above, its pitch from `lowPitch` to `highPitch` on the way; on
// foot, or too slow, it stops.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class AudioSource;
class HeroController;
}  // namespace sky

namespace skyrook {

class FlightWhoosh : public sky::Component {
public:
    sky::Ref<sky::HeroController> motor;  // the hero's motor: its flying flag and its body's speed
    float quietSpeed = 1;           // metres per second
    float fullSpeed = 14;           // metres per second
    float loudest = 1;              // the source's volume at full speed
    float lowPitch = 0.8f;          // the source's pitch just above quietSpeed
    float highPitch = 1.4f;         // and at full speed

    /// Finds the AudioSource on this object; logs an error when there is none.
    void onStart() override;
    void onFrame() override;

    static void describe(sky::Schema<FlightWhoosh>& s);

private:
    sky::Ref<sky::AudioSource> source_;
};

}  // namespace skyrook
