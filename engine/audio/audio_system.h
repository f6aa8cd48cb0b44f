#pragma once
// The audio layer: every enabled AudioSource, their playback clocks, the mix for the desktop's
// audio device, and a record of what the game asked of the audio layer (for tests and scripts).
//
// Add it to the engine before the first scene loads: `engine.addModule<AudioSystem>()`. Sources
// enabled on an engine without one log an error. Playback runs in real time: the time scale does
// not slow sounds down, so a paused game still hears its music and its clips still end.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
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

    /// The audio system of the current engine; throws MissingReference when it has none.
    static AudioSystem& get();
    /// The audio system of the current engine, or nullptr (also when no engine runs).
    static AudioSystem* find();

    /// Advances every enabled source by the frame's real (unscaled) time.
    void onAnimate(float dt) override;
    /// Drops the rendered clips of the old scene.
    void onSceneUnload(Scene& scene) override;

    /// Fills `out` with `frames` mono samples of everything playing now: main clips and one-shots,
    /// each at source volume (times the one-shot's scale), silent when muted, times the master
    /// volume; the sum is clamped to -1..1. Reads from each sound's current position and does not
    /// advance it: call it on the main thread once a frame for that frame's length of samples.
    void mix(float* out, int frames, int sampleRate);

    /// Requests in the order they were made. Only the latest 4,096 or more are kept.
    const std::vector<AudioRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    /// Enabled sources in the order they were enabled (transient: do not store).
    const std::vector<AudioSource*>& sources() const { return sources_; }

    // Used by AudioSource and AudioListener.
    void attach(AudioSource& source);
    void detach(AudioSource& source);
    void record(AudioRequest request);

private:
    /// The clip's samples at `sampleRate`, rendered on first use (transient reference).
    const std::vector<float>& samples(const std::shared_ptr<const AudioClip>& clip, int sampleRate);

    struct Rendered {
        std::shared_ptr<const AudioClip> clip;  // keeps the key's clip alive while cached
        std::vector<float> samples;
    };
    std::vector<AudioSource*> sources_;
    std::vector<AudioRequest> requests_;
    std::map<std::pair<const AudioClip*, int>, Rendered> rendered_;
    size_t renderedSamples_ = 0;  // held in rendered_, at most kMaxRenderedSamples
};

}  // namespace sky
