/*
 * Keeps a source's logical playback clock and passes its requests to the AudioSystem, which makes
 * the sound. play() and playOneShot() go through request(), then start a voice and set up a clock
 * for it; advance() moves the clocks on and drops what has ended. onEnable() attaches the source
 * to the system, and onDisable() clears the clocks and detaches it.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace sky {

void AudioSource::describe(Schema<AudioSource>& s) {
    s.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("mute", &AudioSource::mute)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnStart", &AudioSource::playOnStart)
        .field("playOnEnable", &AudioSource::playOnEnable)
        .field("spatial", &AudioSource::spatial)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .op("Play", &AudioSource::play)
        .op("PlayOneShot", &AudioSource::playClipOnce)
        .op("Stop", &AudioSource::stop);
}

bool AudioSource::request(AudioRequest::Kind kind, const AudioClip* requested, float value) {
    // Recorded before the active() test, so a refused request still shows up in the record; a null
    // clip is recorded with an empty name.
    AudioSystem::get().record({kind, object().path(), requested ? requested->name : std::string(), value});
    if (active()) return true;
    Log::warning(object().path() + " AudioSource: cannot play while disabled or hidden");
    return false;
}

void AudioSource::play() {
    if (!request(AudioRequest::Kind::Play, clip.get(), volume)) return;
    playing_ = clip != nullptr;
    position_ = 0;
    AudioSystem::get().startVoice(*this, clip, true, 1);
}

void AudioSource::stop() {
    AudioSystem& system = AudioSystem::get();
    system.record({AudioRequest::Kind::Stop, object().path(), "", 0});
    system.fadeOut(*this, false);
    playing_ = false;
    position_ = 0;
    oneShots_.clear();
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    // request() stands first so that a null one-shot is recorded before the call returns. It also
    // means oneShots_ never holds a null clip, which advance() relies on.
    if (!request(AudioRequest::Kind::OneShot, oneShot.get(), volumeScale) || !oneShot) return;
    const float scale = std::max(0.0f, volumeScale);
    // The voice must start before the next line moves `oneShot` away.
    AudioSystem::get().startVoice(*this, oneShot, false, scale);
    oneShots_.push_back({std::move(oneShot), 0});
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> newClip) {
    // Compares pointers, not contents: setting the same clip object again lets it play on.
    if (newClip == clip) return;
    clip = std::move(newClip);
    playing_ = false;
    position_ = 0;
    if (AudioSystem* system = AudioSystem::find()) system->fadeOut(*this, true);
}

void AudioSource::setVolume(float newVolume) {
    volume = std::isnan(newVolume) ? 0.0f : std::clamp(newVolume, 0.0f, 1.0f);
    AudioSystem& system = AudioSystem::get();
    system.record({AudioRequest::Kind::Volume, object().path(), "", volume});
    system.refresh();
}

void AudioSource::setMute(bool on) {
    mute = on;
    AudioSystem& system = AudioSystem::get();
    system.record({on ? AudioRequest::Kind::Mute : AudioRequest::Kind::Unmute, object().path(), "", 0});
    system.refresh();
}

void AudioSource::advance(double realSeconds) {
    // Code may clear the `clip` field itself while it plays; that ends the sound.
    if (playing_ && !clip) {
        playing_ = false;
        if (AudioSystem* system = AudioSystem::find()) system->fadeOut(*this, true);
    }
    // Positions count seconds of the clip, not real ones: at pitch 2, half a real second moves
    // them by 1 s.
    realSeconds *= playbackRate();
    if (playing_) {
        position_ += realSeconds;
        const double length = clip->duration();
        if (position_ >= length) {
            if (loop && length > 0) {
                // Keeps the overshoot so that loops stay in time: with a 2 s clip, 2.3 becomes 0.3
                // rather than 0.
                position_ = std::fmod(position_, length);
            } else {
                playing_ = false;
                position_ = 0;
            }
        }
    }
    for (OneShot& s : oneShots_) s.position += realSeconds;
    std::erase_if(oneShots_, [](const OneShot& s) { return s.position >= s.clip->duration(); });
}

void AudioSource::onEnable() {
    // Attached first, so that play() starts its voice on a source the system already knows.
    AudioSystem::get().attach(*this);
    if (playOnEnable) play();
}

void AudioSource::onDisable() {
    // A hidden source falls silent; showing it again does not resume the sound.
    playing_ = false;
    position_ = 0;
    oneShots_.clear();
    if (AudioSystem* system = AudioSystem::find()) system->detach(*this);
}

void AudioSource::onStart() {
    if (playOnStart) play();
}

}  // namespace sky
