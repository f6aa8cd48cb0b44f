#pragma once
// What the player hears as a whole: the master volume, one value for the whole run of the engine
// that outlives scene changes (engine_state.h). Every new engine starts at 1.

namespace sky {

class AudioListener {
public:
    /// Master volume 0..1 that scales every sound.
    static float volume();
    /// Sets the master volume, clamped to 0..1 (not a number reads as 0); the request is recorded
    /// by the current engine's AudioSystem when there is one.
    static void setVolume(float volume);
};

}  // namespace sky
