#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace sky {
namespace {
// The record is for tests and scripts; a long session must not grow it without end.
constexpr size_t kKeptRequests = 4096;
}  // namespace

const char* audioRequestKindName(AudioRequest::Kind kind) {
    switch (kind) {
        case AudioRequest::Kind::Play: return "Play";
        case AudioRequest::Kind::Stop: return "Stop";
        case AudioRequest::Kind::OneShot: return "OneShot";
        case AudioRequest::Kind::Mute: return "Mute";
        case AudioRequest::Kind::Unmute: return "Unmute";
        case AudioRequest::Kind::Volume: return "Volume";
        case AudioRequest::Kind::MasterVolume: return "MasterVolume";
    }
    return "?";
}

AudioSystem& AudioSystem::get() {
    if (AudioSystem* s = find()) return *s;
    throw MissingReference("the engine has no AudioSystem (add it with engine.addModule<AudioSystem>())");
}

AudioSystem* AudioSystem::find() { return Engine::exists() ? Engine::current().module<AudioSystem>() : nullptr; }

void AudioSystem::onAnimate(float) {
    const double real = Engine::current().realDelta();
    // A source may stop or disable another while we walk; walk a copy of the list.
    for (AudioSource* s : std::vector<AudioSource*>(sources_))
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->advance(real);
}

void AudioSystem::onSceneUnload(Scene&) {
    rendered_.clear();
    renderedSamples_ = 0;
}

void AudioSystem::attach(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::detach(AudioSource& source) { std::erase(sources_, &source); }

void AudioSystem::record(AudioRequest request) {
    if (requests_.size() >= 2 * kKeptRequests)
        requests_.erase(requests_.begin(), requests_.begin() + static_cast<long>(kKeptRequests));
    requests_.push_back(std::move(request));
}

const std::vector<float>& AudioSystem::samples(const std::shared_ptr<const AudioClip>& clip, int sampleRate) {
    auto [it, added] = rendered_.try_emplace({clip.get(), sampleRate});
    if (!added) return it->second.samples;
    const double wanted = static_cast<double>(clip->duration()) * std::max(sampleRate, 0);
    if (!(wanted <= static_cast<double>(kMaxRenderedSamples - renderedSamples_))) {
        Log::error("audio: clip \"" + clip->name + "\" would take the sound synthesised for this scene past " +
                   std::to_string(kMaxRenderedSamples) + " samples; it plays silent");
        it->second = {clip, {}};
        return it->second.samples;
    }
    it->second = {clip, clip->render(sampleRate)};
    renderedSamples_ += it->second.samples.size();
    return it->second.samples;
}

void AudioSystem::mix(float* out, int frames, int sampleRate) {
    if (frames <= 0) return;
    std::fill(out, out + frames, 0.0f);
    const float master = AudioListener::volume();
    auto add = [&](const std::shared_ptr<const AudioClip>& clip, double position, float gain, bool looping) {
        if (!clip || gain <= 0) return;
        const std::vector<float>& s = samples(clip, sampleRate);
        if (s.empty()) return;
        const auto n = static_cast<long long>(s.size());
        const long long start = std::llround(position * sampleRate);
        for (long long i = 0; i < frames; ++i) {
            long long at = start + i;
            if (looping) at %= n;
            if (at >= n) break;
            out[i] += s[static_cast<size_t>(at)] * gain;
        }
    };
    for (const AudioSource* source : sources_) {
        if (source->mute) continue;
        const float gain = source->volume * master;
        if (source->playing_) add(source->clip, source->position_, gain, source->loop);
        for (const auto& shot : source->oneShots_) add(shot.clip, shot.position, gain * shot.scale, false);
    }
    for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace sky
