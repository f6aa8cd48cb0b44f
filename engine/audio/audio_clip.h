#pragma once
// Sounds of the game, synthesised from a few parameters written in the scene. Clips are immutable
// values shared as std::shared_ptr<const AudioClip>; rendering is deterministic.
//
// A clip is one voice, or several voices sounding together. One voice is a tone (one wave,
// optionally sweeping from one pitch to another) or a sequence of notes:
//   {"name": "buttonClick", "wave": "square", "frequency": 880, "frequencyEnd": 440,
//    "duration": 0.08, "volume": 0.6, "attack": 0.005, "release": 0.03}
//   {"name": "levelComplete", "wave": "triangle", "notes": [[523, 0.15], [0, 0.05], ["G5", 0.4]],
//    "volume": 0.8, "decay": 0.3}
// Several voices are "parts", each written as one voice without a name; the clip lasts as long as
// its longest part and its "volume" scales them all:
//   {"name": "gameplay", "volume": 0.8, "parts": [{"wave": "saw", "notes": [...]}, {...}]}
// Scene files write a clip inline, or null for none. Keys of a voice:
//   "wave"      "sine" (default), "square", "triangle", "saw" or "noise"; square and saw are
//               band-limited, so high notes do not fold back into false tones;
//   "frequency" Hz 0..20000 (0 Hz is silence), "frequencyEnd" (default: "frequency"), "duration"
//               seconds above 0: a tone;
//   "notes"     [[pitch, seconds], ...]: a sequence; a pitch is Hz (0: a rest) or a note name
//               such as "A4" (440 Hz), "C#5", "Eb3";
//   "volume"    0..1 (default 1);
//   "attack", "release"  seconds of fade-in and fade-out of the tone or of each note (0.01 and
//               0.05 by default);
//   "decay"     seconds in which a tone or note falls to about a third (exponentially), for plucked
//               and struck sounds; 0 (default) holds the level.
// For a noise voice the frequency sets how often the noise takes a new value, twice a cycle,
// gliding from one to the next (0 Hz: a new value every sample): low values rumble, high ones hiss.
// A clip lasts at most kMaxSeconds.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/schema.h"

namespace sky {

struct AudioClip {
    /// The longest clip in seconds, notes added up: far longer than any sound or tune of the game,
    /// short enough that its samples fit in memory.
    static constexpr float kMaxSeconds = 600;
    /// The most parts of a clip (the game's tunes have up to 7); the parts' lengths added up, which
    /// is what rendering them costs, are at most kMaxSeconds too.
    static constexpr size_t kMaxParts = 16;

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
    float decay = 0;                     // seconds; 0: no decay
    std::vector<AudioClip> parts;        // not empty: the clip is these voices together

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
    /// Hz of a note name ("A4" is 440, "C#5", "Eb3"); none for anything else.
    static std::optional<float> noteFrequency(std::string_view name);
    /// Reads the inline form above; on failure returns nullptr and says why in `error`.
    static std::shared_ptr<const AudioClip> fromJson(const Json& j, std::string& error);
};

template <>
struct FieldCodec<std::shared_ptr<const AudioClip>> {
    static constexpr const char* expected =
        "a clip {\"name\", \"wave\", \"frequency\", \"duration\"}, {\"name\", \"wave\", \"notes\": [[Hz, s], ...]} "
        "or {\"name\", \"parts\": [...]}, or null";
    static bool read(const Json& j, std::shared_ptr<const AudioClip>& out, FieldReader& r);
};

}  // namespace sky
