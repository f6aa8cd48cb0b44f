/*
 * Feeds the mixer's mono sound to an SDL device by queueing it, one game frame at a time.
 * queueFrame() turns the frame's length into whole samples, looks at how much is still queued, and
 * then pads, mixes or skips. Until open() has succeeded it does nothing.
 */
#include "desktop/audio_output.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "engine/audio/audio_system.h"

namespace sky::desktop {
namespace {
constexpr int kChannels = 2;
// Beyond this much queued sound the game is running ahead of the speaker.
constexpr float kMostQueuedSeconds = AudioOutput::leadSeconds * 4;
}  // namespace

AudioOutput::~AudioOutput() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::open(std::string& error) {
    if (!subsystem_ && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    // Stays set even if the device fails to open, so a second open() does not start SDL's audio
    // twice and the destructor ends it once.
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // No changes to the format are allowed, so SDL converts where the hardware differs and the
    // queue can rely on `want`.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    // SDL opens a device paused.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

float AudioOutput::queuedSeconds() const {
    if (device_ == 0) return 0;
    const auto bytesPerSecond = static_cast<float>(sampleRate * kChannels * sizeof(float));
    return static_cast<float>(SDL_GetQueuedAudioSize(device_)) / bytesPerSecond;
}

void AudioOutput::setMuted(bool on) {
    if (on && !muted_ && device_ != 0) SDL_ClearQueuedAudio(device_);
    muted_ = on;
}

void AudioOutput::queue(const std::vector<float>& mono) {
    stereo_.resize(mono.size() * kChannels);
    for (size_t i = 0; i < mono.size(); ++i) stereo_[2 * i] = stereo_[2 * i + 1] = muted_ ? 0.0f : mono[i];
    SDL_QueueAudio(device_, stereo_.data(), static_cast<Uint32>(stereo_.size() * sizeof(float)));
}

void AudioOutput::queueFrame(AudioSystem& audio, float realSeconds) {
    if (device_ == 0) return;
    // At 1/144 s a frame is 333.33 samples: 333 are mixed and the third is carried, so about every
    // third frame gets 334 and no time is lost.
    const double exact = static_cast<double>(realSeconds) * sampleRate + carry_;
    const auto frames = static_cast<int>(std::floor(exact));
    carry_ = exact - frames;
    const float queued = queuedSeconds();
    // Below 0.025 s the queue is filled up to 0.05 s: with 0.01 s left, 0.04 s or 1920 samples of
    // silence go in.
    if (queued < leadSeconds * 0.5f) {
        // Ran low (the first frame, or a slow one): silence first, so the frame's sound has room.
        queue(std::vector<float>(static_cast<size_t>((leadSeconds - queued) * sampleRate), 0.0f));
    } else if (queued > kMostQueuedSeconds) {
        return;
    }
    if (frames <= 0) return;
    mono_.resize(static_cast<size_t>(frames));
    audio.mix(mono_.data(), frames, sampleRate);
    queue(mono_);
}

}  // namespace sky::desktop
