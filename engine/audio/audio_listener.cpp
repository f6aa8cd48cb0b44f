/*
 * Keeps the master volume in the engine state and, on each change, has the audio system record and
 * apply it if there is one.
 */
#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/engine_state.h"

namespace sky {
namespace {
struct MasterVolume {
    float value = 1;
};
}  // namespace

float AudioListener::volume() { return engineState<MasterVolume>().value; }

void AudioListener::setVolume(float volume) {
    float& master = engineState<MasterVolume>().value;
    // NaN is handled first because std::clamp would hand it back unchanged.
    master = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (AudioSystem* system = AudioSystem::find()) {
        system->record({AudioRequest::Kind::MasterVolume, "", "", master});
        system->refresh();
    }
}

}  // namespace sky
