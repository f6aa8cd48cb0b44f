#include "game/play/flight_whoosh.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "kits/character/hero_controller.h"

namespace skyrook {

void FlightWhoosh::describe(sky::Schema<FlightWhoosh>& s) {
    s.field("motor", &FlightWhoosh::motor)
        .field("quietSpeed", &FlightWhoosh::quietSpeed)
        .field("fullSpeed", &FlightWhoosh::fullSpeed)
        .field("loudest", &FlightWhoosh::loudest)
        .field("lowPitch", &FlightWhoosh::lowPitch)
        .field("highPitch", &FlightWhoosh::highPitch);
}

void FlightWhoosh::onStart() {
    source_ = object().get<sky::AudioSource>();
    if (!source_) sky::Log::error(object().path() + " FlightWhoosh: no AudioSource on this object");
}

void FlightWhoosh::onFrame() {
    sky::AudioSource* source = source_.tryGet();
    if (source == nullptr) return;
    const float speed = motor->isFlying ? glm::length(motor->rigidBody().velocity()) : 0.0f;
    const float share = std::clamp((speed - quietSpeed) / std::max(fullSpeed - quietSpeed, 0.01f), 0.0f, 1.0f);
    // The volume field itself, not setVolume: a request a frame would bury the record. The
    // mixer ramps every change, so the steps of a frame are not heard.
    source->volume = loudest * share;
    source->pitch = lowPitch + (highPitch - lowPitch) * share;
    if (share > 0 && !source->isPlaying()) source->play();
    if (share <= 0 && source->isPlaying()) source->stop();
}

}  // namespace skyrook
