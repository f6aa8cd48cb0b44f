#pragma once
// The audio layer: every enabled AudioSource, their logical clocks, the mixer that turns what
// plays into the desktop's sound, and a record of what the game asked of the audio layer (for
// tests and scripts).
//
// Add it to the engine before the first scene loads: `engine.addModule<AudioSystem>()`. Sources
// enabled on an engine without one log an error. Playback runs in real time: the time scale does
// not slow sounds down, so a paused game still hears its music and its clips still end.
//
// Two clocks, on purpose. A source's logical time (`AudioSource::time`, `isPlaying`) moves with
// the frame's real time and is what the game reads. The mixer keeps its own voice for every
// sound started (main clip or one-shot) with a sample counter that begins at the clip's first
// sample and moves on by exactly the samples each mix writes, so frame times that vary never skip
// or repeat samples. The mix is summed with `headroom`, then kept under full scale by a
// SoftLimiter. Stops, clip swaps, hidden or destroyed sources (a scene unload) and changes of
// volume, mute or master volume ramp over `fadeSeconds` instead of cutting; a new voice starts at
// its full gain, since every clip fades itself in. A source's pitch plays its clips faster or slower
// (reading between samples); at pitch 1 the mixer plays the clip's samples exactly.
//
// Threads: `mix` and `mixStereo` may run on the sound device's own thread, so the desktop's
// speaker never waits for a slow frame; everything else runs on the main thread. The mixer reads
// only what the main thread has published into each voice (its gains, pan, pitch and loop) at
// the frame's animation stage and whenever a sound starts, stops or changes, never a source
// itself; one lock guards the voices.
//
// Space: a source marked `spatial` is heard from its object's place: its level falls with the
// distance from the listener (the camera the player sees through, see `listenerCamera`) and it
// sits left or right of the listener's view. At most `maxVoices` sound at once: past that the
// quietest are faded out first.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/soft_limiter.h"
#include "engine/core/engine.h"
#include "engine/math/math.h"

namespace sky {

class AudioSource;
class Camera;

/// One thing the game asked of the audio layer.
struct AudioRequest {
    enum class Kind { Play, Stop, OneShot, Mute, Unmute, Volume, MasterVolume };
    Kind kind;
    std::string source;  // path of the source's object; empty for MasterVolume
    std::string clip;    // Play, OneShot: the clip's name (empty without a clip)
    float volume = 0;    // Play: the source's volume; OneShot: the volume scale; Volume, MasterVolume: the new value
    bool operator==(const AudioRequest&) const = default;
};
const char* audioRequestKindName(AudioRequest::Kind kind);

class AudioSystem : public Module {
public:
    /// Samples synthesised for one scene at most (about ten minutes of sound at 48 kHz); a clip
    /// that would pass it plays silent, with an error line.
    static constexpr size_t kMaxRenderedSamples = 32u << 20;
    /// Gain of the sum before the limiter: the game's scenes are mixed to about -16 LUFS with it,
    /// and the limiter takes the peaks of several loud sounds at once.
    static constexpr float headroom = 0.8f;
    /// Length of the ramp of a stop, a swap or a change of volume.
    static constexpr float fadeSeconds = 0.008f;
    /// A voice whose sound should have ended this long ago, with nobody mixing it (a headless
    /// run, or a speaker far behind), fades out.
    static constexpr double staleSeconds = 0.5;
    /// Voices sounding at once at most; the quietest beyond it fade out.
    static constexpr size_t maxVoices = 32;
    /// How far a sound on the left or right leans into that speaker: 1 would silence the other.
    static constexpr float panWidth = 0.8f;

    /// The audio system of the current engine; throws MissingReference when it has none.
    static AudioSystem& get();
    /// The audio system of the current engine, or nullptr (also when no engine runs).
    static AudioSystem* find();

    /// Advances every enabled source's logical clock by the frame's real (unscaled) time.
    void onAnimate(float dt) override;
    /// Drops the rendered clips kept for the old scene; voices still fading keep theirs.
    void onSceneUnload(Scene& scene) override;

    /// Fills `out` with the next `frames` samples of every voice as left and right pairs, each at
    /// its source's volume (times the one-shot's scale, its distance and side from the listener
    /// when spatial), silent when muted, times the master volume and the headroom, through the
    /// limiter; then moves every voice on by `frames` samples. Any thread.
    void mixStereo(float* out, int frames, int sampleRate);
    /// As mixStereo, both speakers summed to one: `out` holds `frames` samples.
    void mix(float* out, int frames, int sampleRate);
    /// The rate a sound device will ask for the mix on its own thread: from now on clips are
    /// rendered when they start, not on that thread. Until then (headless, tools) a clip is
    /// rendered on its first mix, and never when nothing mixes.
    void setOutputRate(int sampleRate);
    /// Publishes the sources' volume, mute, pitch and the master volume to their voices now
    /// (a change made between frames is heard without waiting for the next one).
    void refresh();
    /// Voices the mixer holds (sounding, or fading out).
    int voices() const;

    /// Requests in the order they were made. Only the latest 4,096 or more are kept.
    const std::vector<AudioRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    /// Enabled sources in the order they were enabled (transient: do not store).
    const std::vector<AudioSource*>& sources() const { return sources_; }

    // Used by AudioSource and AudioListener.
    void attach(AudioSource& source);
    void detach(AudioSource& source);
    void record(AudioRequest request);
    /// A new voice of `clip` on `source` from its first sample; a new main voice fades out the
    /// source's previous one.
    void startVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool main, float scale);
    /// Fades out the source's main voice, or all of its voices.
    void fadeOut(const AudioSource& source, bool mainOnly);

    /// The camera the player hears through: the active perspective camera that fills the screen
    /// and is drawn last (the hero's, or a vehicle's while driving); nullptr when there is none.
    static const Camera* listenerCamera();
    /// The gain and pan (-1 left .. 1 right) of a spatial sound at `position` for a listener at
    /// `listener` looking along `forward`, heard fully within `minDistance` and silent from
    /// `maxDistance` on.
    static std::pair<float, float> placeInSpace(Vec3 position, Vec3 listener, Vec3 forward, float minDistance,
                                                float maxDistance);

private:
    using Samples = std::shared_ptr<const std::vector<float>>;
    struct Voice {
        const AudioSource* source;  // who started it, never read by the mixer; null once gone
        std::shared_ptr<const AudioClip> clip;
        bool main;
        float scale;
        Samples samples;   // rendered when it starts (or on a mix at another rate)
        int sampleRate = 0;
        long long at = 0;  // next sample to mix
        double between = 0;  // how far past `at` towards the next sample (a pitch other than 1)
        // Published by the main thread; the mixer reads nothing else of the source.
        float level = 0;   // volume × scale × master × distance; 0 when muted
        float pan = 0;     // -1 left .. 1 right
        float rate = 1;    // the source's pitch
        bool loops = false;
        bool fading = false;
        bool mixed = false;        // gains have been set by a mix
        bool ended = false;
        float gain[2] = {0, 0}, target[2] = {0, 0}, step[2] = {0, 0};
        int rampLeft = 0;
        double age = 0;            // real seconds since it started, by the logical clock
        double fadingFor = 0;      // real seconds since it began to fade
    };
    struct Listener {
        bool present = false;
        Vec3 position{0, 0, 0};
        Vec3 forward{0, 0, 1};
    };

    /// The clip's samples at `sampleRate`, rendered on first use.
    Samples samples(const std::shared_ptr<const AudioClip>& clip, int sampleRate);
    /// Copies what the voice's source asks for now into the voice (main thread, the lock held).
    void publish(Voice& voice) const;
    /// Fades the quietest voices beyond maxVoices (the lock held).
    void keepVoiceLimit();
    /// Adds the voice's next `frames` stereo samples into `out`; false when the voice has ended.
    bool mixVoice(Voice& voice, float* out, int frames, int sampleRate);

    mutable std::mutex mutex_;  // guards voices_, the listener and the limiters
    std::mutex cacheMutex_;     // guards rendered_ and renderedSamples_
    std::vector<AudioSource*> sources_;
    std::vector<AudioRequest> requests_;
    std::vector<Voice> voices_;
    Listener listener_;
    int outputRate_ = 0;  // the device's rate; 0 while nothing mixes on another thread
    std::vector<float> stereo_;  // mix's scratch
    SoftLimiter limiter_[2];
    std::map<std::pair<const AudioClip*, int>, std::pair<std::shared_ptr<const AudioClip>, Samples>> rendered_;
    size_t renderedSamples_ = 0;  // held in rendered_, at most kMaxRenderedSamples
};

}  // namespace sky
