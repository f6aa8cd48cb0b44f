#include "engine/audio/audio.h"

#include "engine/audio/audio_source.h"

namespace sky {

void registerAudioComponents(ComponentRegistry& registry) {
    // Registering twice would free the first type while components still point at it.
    registry.add<AudioSource>("AudioSource");
}

}  // namespace sky
