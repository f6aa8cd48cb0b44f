#pragma once
// The audio model: synthesised clips, sources, the master volume and the audio system.
#include "engine/core/schema.h"

namespace sky {

/// Registers AudioSource. Calling it again changes nothing.
void registerAudioComponents(ComponentRegistry& registry);

}  // namespace sky
