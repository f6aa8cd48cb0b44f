/*
 * Connects the engine's mixer to an SDL device: open() sets everything up, then SDL's audio thread
 * calls fill() through the callback for each buffer. The callback reaches the mixer through
 * audio_, which therefore has to be set before playback starts.
 */
#include "desktop/audio_output.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/audio/audio_system.h"

namespace sky::desktop {
namespace {
constexpr int kChannels = 2;
}  // namespace

AudioOutput::~AudioOutput() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::open(AudioSystem& audio, std::string& error) {
    if (!subsystem_ && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    // Set before the device is tried, so that the destructor still shuts the subsystem down if
    // opening fails.
    subsystem_ = true;
    audio_ = &audio;
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = bufferFrames;
    want.userdata = this;
    want.callback = [](void* self, Uint8* stream, int bytes) {
        auto& output = *static_cast<AudioOutput*>(self);
        // A stereo frame is 2 floats, 8 bytes, so a 4096-byte buffer holds 512 frames.
        output.fill(*output.audio_, reinterpret_cast<float*>(stream), bytes / static_cast<int>(kChannels * sizeof(float)));
    };
    SDL_AudioSpec have{};
    // SDL converts whatever the device takes; the mix is always 48 kHz stereo float.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    // SDL opens a device paused, so the mixer learns its rate before the first callback.
    audio.setOutputRate(sampleRate);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::fill(AudioSystem& audio, float* out, int frames) {
    audio.mixStereo(out, frames, sampleRate);
    if (muted_) std::fill(out, out + kChannels * frames, 0.0f);
}

}  // namespace sky::desktop
