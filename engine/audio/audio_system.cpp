/*
 * Turns the sounds that sources start into voices, and mixes those voices into stereo or mono
 * samples. A start makes a voice, `publish` copies the source's current settings into it, and
 * `mixStereo` then works from that copy alone, dropping voices as they end. `mutex_` guards the
 * voices and `cacheMutex_` the rendered clips; a mix may take the second while holding the first,
 * so code holding `cacheMutex_` must not go on to take `mutex_`. Neither mutex is recursive, so
 * functions that lock must be called without that lock held.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"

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

// The check for an engine comes first because `Engine::current` throws when there is none.
AudioSystem* AudioSystem::find() { return Engine::exists() ? Engine::current().module<AudioSystem>() : nullptr; }

// Order matters here: the listener is updated before the voices are published, since their level
// and pan depend on it, and the voice limit comes last because it ranks by the fresh levels.
void AudioSystem::onAnimate(float) {
    const double real = Engine::current().realDelta();
    // Advancing a clock runs no game code, so no source comes or goes during this walk.
    for (AudioSource* s : sources_) s->advance(real);
    const Camera* camera = listenerCamera();
    listener_.present = camera != nullptr;
    if (camera != nullptr) {
        listener_.position = camera->object().position();
        listener_.forward = camera->object().forward();
    }
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        v.age += real;
        if (v.fading) v.fadingFor += real;
        publish(v);
        // A one-shot of a 2 second clip at rate 2 should last 1 second, so it is marked as fading
        // once its age passes 1.5 seconds.
        if (!v.loops && v.age > v.clip->duration() / v.rate + staleSeconds) v.fading = true;
    }
    // Nobody heard these fade: nothing is lost by dropping them.
    std::erase_if(voices_, [](const Voice& v) { return v.fadingFor > staleSeconds; });
    keepVoiceLimit();
}

const Camera* AudioSystem::listenerCamera() {
    const Camera* heard = nullptr;
    for (const Camera* c : Camera::allActive()) {
        const ViewportRect& r = c->viewport;
        if (!c->orthographic && r.width >= 1 && r.height >= 1) heard = c;  // by depth: the last drawn wins
    }
    return heard;
}

// The gain is full up to the near distance, then falls as near / distance. With distances 2 and
// 12, a sound 4 away gets 0.5; at 11 it gets 2/11 times (12 - 11) / 2, about 0.09.
std::pair<float, float> AudioSystem::placeInSpace(Vec3 position, Vec3 listener, Vec3 forward, float minDistance,
                                                  float maxDistance) {
    const Vec3 to = position - listener;
    const float distance = glm::length(to);
    const float near = std::max(minDistance, 0.01f);
    const float far = std::max(maxDistance, near);
    // Written as a negation so that a NaN distance is silent too. If far equals near, what passes
    // this test is within near, so the division by far - fadeFrom below is never reached with
    // zero.
    if (!(distance < far)) return {0.0f, 0.0f};
    float gain = distance <= near ? 1.0f : near / distance;
    // The last fifth before the far distance fades to nothing, so a sound never stops at a step.
    const float fadeFrom = far - (far - near) * 0.2f;
    if (distance > fadeFrom) gain *= (far - distance) / (far - fadeFrom);
    // Side: the sound's direction across the listener's view, on the ground's plane.
    const Vec3 right = glm::normalize(glm::cross(axis::up, forward) + Vec3(1e-6f, 0, 0));
    const Vec3 flat(to.x, 0, to.z);
    // A sound straight above or below has almost no direction on the ground, and normalising that
    // would be meaningless, so it stays centred.
    const float across = glm::length(flat) > 1e-3f ? glm::dot(glm::normalize(flat), right) : 0.0f;
    // Close by, a sound is round the listener rather than on one side.
    const float closeness = std::clamp(distance / near, 0.0f, 1.0f);
    return {gain, std::clamp(across * closeness, -1.0f, 1.0f)};
}

void AudioSystem::publish(Voice& v) const {
    const AudioSource* source = v.source;
    if (source == nullptr) return;  // gone: it keeps what it had while it fades
    v.rate = source->playbackRate();
    // Only a main voice can loop; a one-shot ends even when its source is set to loop.
    v.loops = v.main && source->loop;
    float level = source->mute ? 0.0f : std::max(0.0f, source->volume) * v.scale * AudioListener::volume();
    v.pan = 0;
    if (source->spatial) {
        // Without a listener a spatial sound plays centred, with no loss for distance.
        if (listener_.present) {
            const auto [gain, pan] = placeInSpace(source->object().position(), listener_.position, listener_.forward,
                                                  source->minDistance, source->maxDistance);
            level *= gain;
            v.pan = pan;
        }
    }
    v.level = level;
}

void AudioSystem::refresh() {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) publish(v);
}

// Voices already fading are not counted, so `voices_` may briefly hold more than `maxVoices`. With
// 34 sounding, the two quietest are marked as fading.
void AudioSystem::keepVoiceLimit() {
    std::vector<Voice*> sounding;
    for (Voice& v : voices_)
        if (!v.fading) sounding.push_back(&v);
    if (sounding.size() <= maxVoices) return;
    // The loudest stay; a tie keeps the one that started first.
    std::stable_sort(sounding.begin(), sounding.end(), [](const Voice* a, const Voice* b) { return a->level > b->level; });
    for (size_t i = maxVoices; i < sounding.size(); ++i) sounding[i]->fading = true;
    // This moves elements of `voices_`, so the pointers in `sounding` must not be used after it.
    std::erase_if(voices_, [](const Voice& v) { return v.fading && !v.mixed; });
}

int AudioSystem::voices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

void AudioSystem::setOutputRate(int sampleRate) {
    if (sampleRate > 0) outputRate_ = sampleRate;
}

// The count is reset together with the map, which gives the next scene the whole allowance.
void AudioSystem::onSceneUnload(Scene&) {
    std::lock_guard lock(cacheMutex_);
    rendered_.clear();
    renderedSamples_ = 0;
}

void AudioSystem::attach(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::detach(AudioSource& source) {
    std::erase(sources_, &source);
    // This must come before the pointers are cleared, because `fadeOut` finds the voices by their
    // source.
    fadeOut(source, false);
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.source == &source) v.source = nullptr;
}

void AudioSystem::record(AudioRequest request) {
    // Trimming waits until 8,192 requests are held and then drops the oldest 4,096, so the cost of
    // shifting the vector is paid rarely.
    if (requests_.size() >= 2 * kKeptRequests)
        requests_.erase(requests_.begin(), requests_.begin() + static_cast<long>(kKeptRequests));
    requests_.push_back(std::move(request));
}

void AudioSystem::startVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool main, float scale) {
    if (main) fadeOut(source, true);
    // Starting a main voice without a clip therefore still stops the previous one.
    if (!clip) return;
    // With a sound device mixing on its own thread, render here, before taking the voices' lock,
    // so that the device never waits for a clip.
    Samples rendered = outputRate_ > 0 ? samples(clip, outputRate_) : nullptr;
    std::lock_guard lock(mutex_);
    Voice& v = voices_.emplace_back(Voice{&source, clip, main, scale, std::move(rendered), outputRate_});
    publish(v);
    // The limit needs the level just published, and may drop the new voice itself if it is the
    // quietest. `v` may dangle afterwards.
    keepVoiceLimit();
}

void AudioSystem::fadeOut(const AudioSource& source, bool mainOnly) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.source == &source && (v.main || !mainOnly)) v.fading = true;
    // A voice that fades before it was ever mixed was never heard: it simply goes.
    std::erase_if(voices_, [](const Voice& v) { return v.fading && !v.mixed; });
}

// The key holds a raw clip pointer; the entry also keeps the clip alive, so its address cannot be
// reused by another clip while the entry exists.
AudioSystem::Samples AudioSystem::samples(const std::shared_ptr<const AudioClip>& clip, int sampleRate) {
    std::lock_guard lock(cacheMutex_);
    auto [it, added] = rendered_.try_emplace({clip.get(), sampleRate});
    if (!added) return it->second.second;
    const double wanted = static_cast<double>(clip->duration()) * std::max(sampleRate, 0);
    if (!(wanted <= static_cast<double>(kMaxRenderedSamples - renderedSamples_))) {
        Log::error("audio: clip \"" + clip->name + "\" would take the sound synthesised for this scene past " +
                   std::to_string(kMaxRenderedSamples) + " samples; it plays silent");
        // The empty result is cached too, so the error is logged once per clip and rate until the
        // cache is cleared.
        it->second = {clip, std::make_shared<const std::vector<float>>()};
        return it->second.second;
    }
    it->second = {clip, std::make_shared<const std::vector<float>>(clip->render(sampleRate))};
    renderedSamples_ += it->second.second->size();
    return it->second.second;
}

bool AudioSystem::mixVoice(Voice& v, float* out, int frames, int sampleRate) {
    if (v.sampleRate != sampleRate) {
        // Keeps the same moment in the clip when the rate changes: sample 24,000 at 48,000 Hz
        // becomes 22,050 at 44,100 Hz.
        if (v.sampleRate > 0) v.at = v.at * sampleRate / v.sampleRate;
        v.samples = samples(v.clip, sampleRate);
        v.sampleRate = sampleRate;
    }
    const std::vector<float>& s = *v.samples;
    const auto n = static_cast<long long>(s.size());
    const float level = v.fading ? 0.0f : v.level;
    // The far side is turned down and the near side is never raised above `level`: a pan of 0.5
    // gives 0.6 on the left and 1 on the right.
    const float sides[2] = {level * std::min(1.0f, 1.0f - v.pan * panWidth), level * std::min(1.0f, 1.0f + v.pan * panWidth)};
    if (!v.mixed) {
        v.mixed = true;
        for (int c = 0; c < 2; ++c) v.gain[c] = v.target[c] = sides[c];
    } else if (sides[0] != v.target[0] || sides[1] != v.target[1]) {
        // At 48,000 Hz the ramp takes 384 samples. At least one keeps the division below valid. A
        // change during a ramp starts a new one from the gain reached so far, so there is no jump.
        v.rampLeft = std::max(1, static_cast<int>(fadeSeconds * static_cast<float>(sampleRate)));
        for (int c = 0; c < 2; ++c) {
            v.target[c] = sides[c];
            v.step[c] = (sides[c] - v.gain[c]) / static_cast<float>(v.rampLeft);
        }
    }
    for (int i = 0; i < frames; ++i) {
        if (v.at >= n) {
            // An empty clip ends even when looping, which also keeps the modulo below from
            // dividing by zero.
            if (!v.loops || n == 0) return false;
            v.at %= n;
        }
        if (v.rampLeft > 0) {
            const bool last = --v.rampLeft == 0;
            // The last step lands on the target exactly, so rounding in the steps leaves no error
            // behind.
            for (int c = 0; c < 2; ++c) v.gain[c] = last ? v.target[c] : v.gain[c] + v.step[c];
        } else if (v.fading) {
            return false;  // faded all the way down
        }
        const auto here = static_cast<size_t>(v.at);
        float value = s[here];
        if (v.between > 0) {
            // Past the final sample a loop blends into its first one, while a clip that ends holds
            // its last value.
            const size_t next = here + 1 < s.size() ? here + 1 : v.loops ? 0 : here;
            value += (s[next] - value) * static_cast<float>(v.between);
        }
        out[2 * i] += value * v.gain[0];
        out[2 * i + 1] += value * v.gain[1];
        if (v.rate == 1.0f) {
            ++v.at;
        } else {
            // At rate 1.5 from sample 0, the position goes to 1 plus 0.5, then to 3 plus 0.
            v.between += v.rate;
            const double whole = std::floor(v.between);
            v.at += static_cast<long long>(whole);
            v.between -= whole;
        }
    }
    // A fade that finishes on the block's last frame ends the voice now rather than on the next
    // mix.
    return !(v.fading && v.rampLeft == 0);
}

void AudioSystem::mixStereo(float* out, int frames, int sampleRate) {
    if (frames <= 0) return;
    std::fill(out, out + 2 * frames, 0.0f);
    // The buffer is already cleared, so an unusable rate yields silence.
    if (sampleRate <= 0) return;
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) v.ended = !mixVoice(v, out, frames, sampleRate);
    std::erase_if(voices_, [](const Voice& v) { return v.ended; });
    // Samples are interleaved, so `i % 2` gives each side its own limiter and its own remembered
    // peak.
    for (int i = 0; i < 2 * frames; ++i) out[i] = limiter_[i % 2].process(out[i] * headroom, sampleRate);
}

void AudioSystem::mix(float* out, int frames, int sampleRate) {
    if (frames <= 0) return;
    stereo_.resize(2 * static_cast<size_t>(frames));
    mixStereo(stereo_.data(), frames, sampleRate);
    // Halving the sum keeps the mono result no louder than the louder of the two sides.
    for (int i = 0; i < frames; ++i) out[i] = 0.5f * (stereo_[2 * i] + stereo_[2 * i + 1]);
}

}  // namespace sky
