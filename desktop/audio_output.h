#pragma once
// The sound card: the engine's mix queued on an SDL audio device, 48 kHz stereo float.
//
// Everything runs on the main thread: after each engine frame the frame's length of the mix is
// rendered by AudioSystem::mix and queued (SDL_QueueAudio); SDL's own thread only plays the queue
// and never calls the engine. The mixer keeps each sound's place itself, so frames of any length
// join without a gap or a repeat. The queue is kept about three frames ahead: silence fills it up
// when it runs low, and when the game runs far ahead of the speaker a frame is not mixed at all
// (the sounds go on a frame later rather than skip).
#include <string>
#include <vector>

namespace sky {
class AudioSystem;
}

namespace sky::desktop {

class AudioOutput {
public:
    static constexpr int sampleRate = 48000;
    /// How far ahead of the speaker the queue is kept.
    static constexpr float leadSeconds = 0.05f;

    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    ~AudioOutput();

    /// Opens the system's default device (SDL_AUDIODRIVER may name SDL's driver); false with
    /// `error` when there is none to open.
    bool open(std::string& error);
    /// Queues the mix of the frame that just ran, `realSeconds` long.
    void queueFrame(AudioSystem& audio, float realSeconds);
    /// Seconds of sound waiting to be played.
    float queuedSeconds() const;
    /// While muted the mix goes on as before (every sound keeps its place) but silence is queued
    /// in its stead; the sound already queued is dropped at once.
    void setMuted(bool on);
    bool muted() const { return muted_; }

private:
    void queue(const std::vector<float>& mono);

    bool subsystem_ = false;  // this output started SDL's audio (SDL counts the starts)
    unsigned device_ = 0;
    bool muted_ = false;
    double carry_ = 0;  // fraction of a sample left over from the frames so far
    std::vector<float> mono_, stereo_;
};

}  // namespace sky::desktop
