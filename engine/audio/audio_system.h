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
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/soft_limiter.h"
#include "engine/core/engine.h"

namespace sky {

class AudioSource;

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
    /// Gain of the sum before the limiter: room for several loud sounds at once.
    static constexpr float headroom = 0.5f;
    /// Length of the ramp of a stop, a swap or a change of volume.
    static constexpr float fadeSeconds = 0.008f;
    /// A voice whose sound should have ended this long ago, with nobody mixing it (a headless
    /// run, or a speaker far behind), fades out.
    static constexpr double staleSeconds = 0.5;

    /// The audio system of the current engine; throws MissingReference when it has none.
    static AudioSystem& get();
    /// The audio system of the current engine, or nullptr (also when no engine runs).
    static AudioSystem* find();

    /// Advances every enabled source's logical clock by the frame's real (unscaled) time.
    void onAnimate(float dt) override;
    /// Drops the rendered clips kept for the old scene; voices still fading keep theirs.
    void onSceneUnload(Scene& scene) override;

    /// Fills `out` with the next `frames` mono samples of every voice, each at its source's
    /// volume (times the one-shot's scale), silent when muted, times the master volume and the
    /// headroom, through the limiter; then moves every voice on by `frames` samples. Call it on
    /// the main thread, once a frame, for that frame's length of samples.
    void mix(float* out, int frames, int sampleRate);
    /// Voices the mixer holds (sounding, or fading out).
    int voices() const { return static_cast<int>(voices_.size()); }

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

private:
    using Samples = std::shared_ptr<const std::vector<float>>;
    struct Voice {
        const AudioSource* source;  // null once the source is gone
        std::shared_ptr<const AudioClip> clip;
        bool main;
        float scale;
        float rate = 1;    // the source's pitch, as last mixed
        Samples samples;   // rendered on the first mix
        int sampleRate = 0;
        long long at = 0;  // next sample to mix
        double between = 0;  // how far past `at` towards the next sample (a pitch other than 1)
        bool fading = false;
        bool mixed = false;        // gain has been set by a mix
        bool ended = false;
        float gain = 0, target = 0, step = 0;
        int rampLeft = 0;
        double age = 0;            // real seconds since it started, by the logical clock
        double fadingFor = 0;      // real seconds since it began to fade
    };

    /// The clip's samples at `sampleRate`, rendered on first use.
    Samples samples(const std::shared_ptr<const AudioClip>& clip, int sampleRate);
    /// Adds the voice's next `frames` samples into `out`; false when the voice has ended.
    bool mixVoice(Voice& voice, float* out, int frames, int sampleRate, float master);

    std::vector<AudioSource*> sources_;
    // While onAnimate walks its copy of sources_: the ones that left meanwhile (they are skipped).
    bool advancing_ = false;
    std::unordered_set<const AudioSource*> leftWhileAdvancing_;
    std::vector<AudioRequest> requests_;
    std::vector<Voice> voices_;
    SoftLimiter limiter_;
    std::map<std::pair<const AudioClip*, int>, std::pair<std::shared_ptr<const AudioClip>, Samples>> rendered_;
    size_t renderedSamples_ = 0;  // held in rendered_, at most kMaxRenderedSamples
};

}  // namespace sky
