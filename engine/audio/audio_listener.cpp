#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"

namespace sky {
namespace {
float g_masterVolume = 1;
}  // namespace

float AudioListener::volume() { return g_masterVolume; }

void AudioListener::setVolume(float volume) {
    g_masterVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (AudioSystem* system = AudioSystem::find())
        system->record({AudioRequest::Kind::MasterVolume, "", "", g_masterVolume});
}

}  // namespace sky
