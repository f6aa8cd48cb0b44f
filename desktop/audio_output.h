#pragma once
// The sound card: an SDL audio device, 48 kHz stereo float, whose own thread asks the engine's
// mixer for each buffer as the speaker needs it (AudioSystem::mixStereo is safe there). The
// speaker so never waits for a frame: a slow frame (a level's load, a window change) leaves no
// gap and the music goes on through it, and a sound the game starts is heard within one device
// buffer, whatever the frame rate. The mixer keeps each sound's place itself, so nothing skips
// or repeats.
#include <atomic>
#include <string>

namespace sky {
class AudioSystem;
}

namespace sky::desktop {

class AudioOutput {
public:
    static constexpr int sampleRate = 48000;
    /// Samples a device buffer asks for: about 11 ms, the most a started sound waits.
    static constexpr int bufferFrames = 512;

    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    /// Closes the device first, so that its thread no longer mixes.
    ~AudioOutput();

    /// Opens the system's default device (SDL_AUDIODRIVER may name SDL's driver) playing `audio`'s
    /// mix; `audio` must outlive this output. False with `error` when there is none to open.
    bool open(AudioSystem& audio, std::string& error);
    /// While muted the mix goes on as before (every sound keeps its place) but the speaker gets
    /// silence, from its next buffer on.
    void setMuted(bool on) { muted_ = on; }
    bool muted() const { return muted_; }

    /// What the device's thread calls for each buffer: `frames` stereo pairs of `audio`'s mix,
    /// or of silence while muted.
    void fill(AudioSystem& audio, float* out, int frames);

private:
    bool subsystem_ = false;  // this output started SDL's audio (SDL counts the starts)
    unsigned device_ = 0;
    AudioSystem* audio_ = nullptr;
    std::atomic<bool> muted_ = false;
};

}  // namespace sky::desktop
