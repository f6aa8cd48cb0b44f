#pragma once
// Sounds of the game, synthesised from a few parameters written in the scene: a tone (one wave,
// optionally sweeping from one pitch to another) or a sequence of notes. Clips are immutable values
// shared as std::shared_ptr<const AudioClip>; rendering is deterministic.
//
// Scene files write a clip inline, or null for none:
//   {"name": "buttonClick", "wave": "square", "frequency": 880, "frequencyEnd": 440,
//    "duration": 0.08, "volume": 0.6, "attack": 0.005, "release": 0.03}
//   {"name": "levelComplete", "wave": "triangle", "notes": [[523, 0.15], [0, 0.05], [784, 0.4]],
//    "volume": 0.8}
// "wave" is "sine" (default), "square", "triangle", "saw" or "noise"; frequencies are 0..20000 Hz
// (0 Hz is silence: a rest in a note list); durations are seconds above 0; volume 0..1 (default 1);
// attack and release are the fade-in and fade-out of the tone or of each note, seconds (0.01 and
// 0.05 by default). "frequencyEnd" defaults to "frequency". For a noise tone the frequency sets how
// often the noise changes value, twice a cycle (0 Hz: every sample). A clip lasts at most
// kMaxSeconds.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/schema.h"

namespace sky {

struct AudioClip {
    /// The longest clip in seconds, notes added up: far longer than any sound or tune of the game,
    /// short enough that its samples fit in memory.
    static constexpr float kMaxSeconds = 600;

    enum class Wave { Sine, Square, Triangle, Saw, Noise };
    struct Note {
        float frequency;  // Hz; 0 is a rest
        float seconds;
    };

    std::string name;
    Wave wave = Wave::Sine;
    float frequency = 440;               // Hz, start of a tone
    std::optional<float> frequencyEnd;   // Hz, end of a tone's sweep; none: no sweep
    float toneSeconds = 1;               // length of a tone
    std::vector<Note> notes;             // not empty: the clip is this note sequence
    float volume = 1;                    // 0..1
    float attack = 0.01f;                // seconds
    float release = 0.05f;               // seconds

    /// Length in seconds.
    float duration() const;
    /// Mono samples -1..1 at `sampleRate` samples a second; the same parameters give the same samples.
    std::vector<float> render(int sampleRate) const;
    /// What is wrong with the parameters, or an empty text when they are fine.
    std::string problem() const;

    static std::shared_ptr<const AudioClip> tone(std::string name, float frequency, float seconds,
                                                 Wave wave = Wave::Sine, float volume = 1);
    static std::shared_ptr<const AudioClip> sequence(std::string name, std::vector<Note> notes,
                                                     Wave wave = Wave::Square, float volume = 1);
    /// Reads the inline form above; on failure returns nullptr and says why in `error`.
    static std::shared_ptr<const AudioClip> fromJson(const Json& j, std::string& error);
};

template <>
struct FieldCodec<std::shared_ptr<const AudioClip>> {
    static constexpr const char* expected =
        "a clip {\"name\", \"wave\", \"frequency\", \"duration\"} or {\"name\", \"wave\", \"notes\": [[Hz, s], ...]}, "
        "or null";
    static bool read(const Json& j, std::shared_ptr<const AudioClip>& out, FieldReader& r);
};

}  // namespace sky
