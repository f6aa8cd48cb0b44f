#pragma once
// A sound source on a scene object: one main clip (music, a jingle) and any number of one-shot
// overlays on top of it. Playback time is real time, unscaled by the game's time scale; a clip
// that does not loop stops by itself at its end. Hiding or disabling the source silences it.
// What the source reports (isPlaying, time, oneShotsPlaying) is its logical clock; the sound
// itself is the AudioSystem mixer's, which plays every clip from its first sample and fades
// stops, swaps and volume changes.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/schema.h"

namespace sky {

class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;  // may be null: playing it plays nothing
    float volume = 1;                       // 0..1
    bool mute = false;
    /// Playback speed of every sound of the source, 0.25..4 (2 is an octave up): a faster wind, a
    /// revving engine. Clips last 1/pitch as long.
    float pitch = 1;
    bool loop = false;
    bool playOnStart = false;
    /// Plays the main clip from its beginning every time the source is enabled or its object
    /// shown (a beam's hum); use it instead of playOnStart.
    bool playOnEnable = false;
    /// Heard from the object's place: quieter with distance from the listener, and from its side.
    /// Music and the interface's sounds are not spatial.
    bool spatial = false;
    /// Metres: a spatial sound is at its full volume within `minDistance`, falls as one over the
    /// distance beyond it, and fades to silence by `maxDistance`.
    float minDistance = 6;
    float maxDistance = 250;

    static void describe(Schema<AudioSource>& s);

    /// Starts the main clip from its beginning (again, when it is playing already).
    void play();
    /// Stops the main clip and every one-shot (the sound fades out over a few milliseconds).
    void stop();
    /// Plays `oneShot` once over whatever plays, at volume × `volumeScale`; the main clip goes on.
    void playOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);
    /// Plays the source's own clip once over whatever plays (bindable: every hit its own sound).
    void playClipOnce() { playOneShot(clip); }
    /// The main clip is playing.
    bool isPlaying() const { return playing_; }
    /// Number of one-shots still sounding.
    int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }
    /// Seconds into the main clip; 0 when it is not playing.
    float time() const { return playing_ ? static_cast<float>(position_) : 0.0f; }
    /// Replaces the main clip; a different clip stops the one that was playing.
    void setClip(std::shared_ptr<const AudioClip> newClip);
    /// Clamped to 0..1.
    void setVolume(float newVolume);
    void setMute(bool on);

    /// `pitch` within 0.25..4 (not a number reads as 1).
    float playbackRate() const { return std::isnan(pitch) ? 1.0f : std::clamp(pitch, 0.25f, 4.0f); }
    /// Moves playback on by `realSeconds`; the audio system calls it once a frame.
    void advance(double realSeconds);

    void onEnable() override;
    void onDisable() override;
    void onStart() override;

private:
    struct OneShot {
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // seconds
    };

    /// Records the request; false (with a warning) when this source cannot sound now.
    bool request(AudioRequest::Kind kind, const AudioClip* requested, float value);

    bool playing_ = false;
    double position_ = 0;
    std::vector<OneShot> oneShots_;
};

}  // namespace sky
