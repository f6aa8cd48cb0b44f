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
    // A source may stop or disable another while we walk; walk a copy of the list and skip the
    // ones that left on the way.
    advancing_ = true;
    leftWhileAdvancing_.clear();
    for (AudioSource* s : std::vector<AudioSource*>(sources_))
        if (!leftWhileAdvancing_.contains(s)) s->advance(real);
    advancing_ = false;
    leftWhileAdvancing_.clear();
    for (Voice& v : voices_) {
        v.age += real;
        if (v.fading) v.fadingFor += real;
        const bool loops = v.main && v.source != nullptr && v.source->loop;
        if (!loops && v.age > v.clip->duration() / v.rate + staleSeconds) v.fading = true;
    }
    // Nobody heard these fade: nothing is lost by dropping them.
    std::erase_if(voices_, [](const Voice& v) { return v.fadingFor > staleSeconds; });
}

void AudioSystem::onSceneUnload(Scene&) {
    rendered_.clear();
    renderedSamples_ = 0;
}

void AudioSystem::attach(AudioSource& source) {
    if (advancing_) leftWhileAdvancing_.erase(&source);
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::detach(AudioSource& source) {
    std::erase(sources_, &source);
    if (advancing_) leftWhileAdvancing_.insert(&source);
    fadeOut(source, false);
    for (Voice& v : voices_)
        if (v.source == &source) v.source = nullptr;
}

void AudioSystem::record(AudioRequest request) {
    if (requests_.size() >= 2 * kKeptRequests)
        requests_.erase(requests_.begin(), requests_.begin() + static_cast<long>(kKeptRequests));
    requests_.push_back(std::move(request));
}

void AudioSystem::startVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool main, float scale) {
    if (main) fadeOut(source, true);
    if (clip) voices_.push_back({&source, std::move(clip), main, scale, source.playbackRate(), nullptr});
}

void AudioSystem::fadeOut(const AudioSource& source, bool mainOnly) {
    for (Voice& v : voices_)
        if (v.source == &source && (v.main || !mainOnly)) v.fading = true;
    // A voice that fades before it was ever mixed was never heard: it simply goes.
    std::erase_if(voices_, [](const Voice& v) { return v.fading && !v.mixed; });
}

AudioSystem::Samples AudioSystem::samples(const std::shared_ptr<const AudioClip>& clip, int sampleRate) {
    auto [it, added] = rendered_.try_emplace({clip.get(), sampleRate});
    if (!added) return it->second.second;
    const double wanted = static_cast<double>(clip->duration()) * std::max(sampleRate, 0);
    if (!(wanted <= static_cast<double>(kMaxRenderedSamples - renderedSamples_))) {
        Log::error("audio: clip \"" + clip->name + "\" would take the sound synthesised for this scene past " +
                   std::to_string(kMaxRenderedSamples) + " samples; it plays silent");
        it->second = {clip, std::make_shared<const std::vector<float>>()};
        return it->second.second;
    }
    it->second = {clip, std::make_shared<const std::vector<float>>(clip->render(sampleRate))};
    renderedSamples_ += it->second.second->size();
    return it->second.second;
}

bool AudioSystem::mixVoice(Voice& v, float* out, int frames, int sampleRate, float master) {
    if (v.sampleRate != sampleRate) {
        if (v.sampleRate > 0) v.at = v.at * sampleRate / v.sampleRate;
        v.samples = samples(v.clip, sampleRate);
        v.sampleRate = sampleRate;
    }
    const std::vector<float>& s = *v.samples;
    const auto n = static_cast<long long>(s.size());
    const AudioSource* source = v.source;
    const float target =
        v.fading || source == nullptr || source->mute ? 0.0f : std::max(0.0f, source->volume) * v.scale * master;
    const bool loops = v.main && source != nullptr && source->loop;
    if (source != nullptr) v.rate = source->playbackRate();
    if (!v.mixed) {
        v.mixed = true;
        v.gain = v.target = target;
    } else if (target != v.target) {
        v.target = target;
        v.rampLeft = std::max(1, static_cast<int>(fadeSeconds * static_cast<float>(sampleRate)));
        v.step = (target - v.gain) / static_cast<float>(v.rampLeft);
    }
    for (int i = 0; i < frames; ++i) {
        if (v.at >= n) {
            if (!loops || n == 0) return false;
            v.at %= n;
        }
        if (v.rampLeft > 0) {
            v.gain = --v.rampLeft == 0 ? v.target : v.gain + v.step;
        } else if (v.fading) {
            return false;  // faded all the way down
        }
        const auto here = static_cast<size_t>(v.at);
        float value = s[here];
        if (v.between > 0) {
            const size_t next = here + 1 < s.size() ? here + 1 : loops ? 0 : here;
            value += (s[next] - value) * static_cast<float>(v.between);
        }
        out[i] += value * v.gain;
        if (v.rate == 1.0f) {
            ++v.at;
        } else {
            v.between += v.rate;
            const double whole = std::floor(v.between);
            v.at += static_cast<long long>(whole);
            v.between -= whole;
        }
    }
    return !(v.fading && v.rampLeft == 0);
}

void AudioSystem::mix(float* out, int frames, int sampleRate) {
    if (frames <= 0 || sampleRate <= 0) return;
    std::fill(out, out + frames, 0.0f);
    const float master = AudioListener::volume();
    for (Voice& v : voices_) v.ended = !mixVoice(v, out, frames, sampleRate, master);
    std::erase_if(voices_, [](const Voice& v) { return v.ended; });
    for (int i = 0; i < frames; ++i) out[i] = limiter_.process(out[i] * headroom, sampleRate);
}

}  // namespace sky
