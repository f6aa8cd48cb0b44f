/*
 * Turns clip parameters into mono samples, and reads and checks those parameters from JSON.
 * fromJson() fills a clip through readVoice(), once for a plain clip or once for each part, and
 * returns it only when problem() finds nothing wrong. render() sizes a zeroed buffer from
 * duration() and sends a tone, or each note in turn, through renderSegment(), which multiplies the
 * oscillator's wave by the volume and the envelope. A clip of parts instead renders each part by
 * itself and adds the results. Parts take precedence over notes, and notes over the tone fields,
 * throughout.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string_view>

#include "engine/math/random.h"

namespace sky {
namespace {

// In Hz. The message in problem() spells this limit out as text, so the two must change together.
constexpr float kMaxFrequency = 20000;

// The names a scene may use for "wave". The error text in readVoice() lists them again, so a new
// wave needs an entry in both places and a case in Oscillator::next().
constexpr std::pair<std::string_view, AudioClip::Wave> kWaves[] = {
    {"sine", AudioClip::Wave::Sine},         {"square", AudioClip::Wave::Square}, {"triangle", AudioClip::Wave::Triangle},
    {"saw", AudioClip::Wave::Saw},           {"noise", AudioClip::Wave::Noise},
};

// One voice: a wave whose phase runs on across notes so that pitch changes do not click.
class Oscillator {
public:
    explicit Oscillator(AudioClip::Wave wave) : wave_(wave) {}

    // Returns the sample at the phase held before the call and then leaves the phase one step
    // further on, so a new oscillator starts at phase 0.
    float next(double frequency, int sampleRate) {
        const double before = phase_;
        phase_ += frequency / sampleRate;
        // Keeps the phase in 0..1 by dropping whole cycles: 0.95 plus a step of 0.1 becomes 0.05.
        phase_ -= std::floor(phase_);
        const double p = before;
        // The share of a cycle one sample covers. The cap at 0.5 keeps the two zones that blep()
        // corrects, after the jump and before it, from overlapping.
        const double step = std::min(std::abs(frequency) / sampleRate, 0.5);
        switch (wave_) {
            case AudioClip::Wave::Sine: return static_cast<float>(std::sin(2 * std::numbers::pi * p));
            case AudioClip::Wave::Square: {
                // The phase moved by half a cycle, so that the square's fall at 0.5 lies at 0,
                // where blep() expects a jump: p = 0.6 gives 0.1. The fall goes the other way from
                // the rise, hence the minus sign on its correction.
                const double half = p + 0.5 - std::floor(p + 0.5);
                return static_cast<float>((p < 0.5 ? 1.0 : -1.0) + blep(p, step) - blep(half, step));
            }
            // Runs from -1 at phase 0 up to 1 at 0.5 and back. It has corners but no jumps, so it
            // needs no blep().
            case AudioClip::Wave::Triangle: return static_cast<float>(1 - 4 * std::abs(p - 0.5));
            // The saw climbs from -1 to 1 and drops at the wrap, so the correction is subtracted.
            // At phase 0 it is -1, which turns the raw -1 into 0, the middle of the jump.
            case AudioClip::Wave::Saw: return static_cast<float>(2 * p - 1 - blep(p, step));
            case AudioClip::Wave::Noise: {
                // A new value every half cycle (or every sample at 0 Hz) colours the noise by
                // pitch; gliding from one value to the next keeps low noise a soft rumble rather
                // than a rattle of steps.
                if (frequency <= 0) return random();
                // The second test catches a step that wraps but lands in the same half: from 0.4,
                // a step of 0.9 ends at 0.3, and only the fall in phase shows that a boundary was
                // passed.
                if ((before < 0.5) != (phase_ < 0.5) || phase_ < before) {
                    from_ = to_;
                    to_ = random();
                }
                // How far the phase is through its current half cycle, 0..1: a phase of 0.75 gives
                // 0.5, midway between the two noise values.
                const double half = 2 * (phase_ < 0.5 ? phase_ : phase_ - 0.5);
                return static_cast<float>(from_ + (to_ - from_) * half);
            }
        }
        return 0;
    }

private:
    // The correction that rounds off a wave's jump at phase 0 over the samples next to it (a
    // polynomial band-limited step): square and saw lose the harmonics above half the sample
    // rate, which would otherwise fold back as false, inharmonic tones.
    static double blep(double phase, double step) {
        if (step <= 0) return 0;
        // Just after the jump: t runs from 0 to 1 and the result, -(1 - t)², from -1 back to 0.
        // With a step of 0.1, phase 0.05 gives t = 0.5 and -0.25.
        if (phase < step) {
            const double t = phase / step;
            return t + t - t * t - 1;
        }
        // Just before the jump: t runs from -1 to 0 and the result, (1 + t)², from 0 up to 1. With
        // a step of 0.1, phase 0.95 gives 0.25.
        if (phase > 1 - step) {
            const double t = (phase - 1) / step;
            return t * t + t + t + 1;
        }
        return 0;
    }

    // A fixed seed keeps every render of a clip identical.
    float random() { return noise_.range(-1.0f, 1.0f); }

    AudioClip::Wave wave_;
    double phase_ = 0;
    Random noise_{0x2545F491u};
    float from_ = 0, to_ = 0;  // the noise glides between these
};

// Fade-in, fade-out and decay of one tone or note; fades are shortened in proportion when they
// overlap.
double envelope(double t, double length, double attack, double release, double decay) {
    // With 0.1 s of attack and 0.1 s of release on a 0.1 s note, k is 0.5 and the fades become
    // 0.05 s each, meeting at full gain in the middle.
    if (attack + release > length) {
        const double k = length / (attack + release);
        attack *= k;
        release *= k;
    }
    double gain = 1;
    if (attack > 0 && t < attack) gain = t / attack;
    if (release > 0 && t > length - release) gain = std::min(gain, (length - t) / release);
    // Multiplies the fades rather than replacing them, so a decaying note still starts and ends at
    // zero. After `decay` seconds the factor is 1/e, about 0.37.
    if (decay > 0) gain *= std::exp(-t / decay);
    return std::max(gain, 0.0);
}

// Renders `seconds` of the oscillator sweeping from f0 to f1, starting at `startSeconds` of the
// clip; sample positions come from the clip's running time so that notes never drift.
void renderSegment(std::vector<float>& out, Oscillator& osc, const AudioClip& clip, double startSeconds,
                   double seconds, float f0, float f1, int sampleRate) {
    // Both ends are rounded from clip time, so one note ends exactly where the next begins. At 10
    // samples a second, three notes of 0.26 s end at samples 3, 5 and 8; rounding each length
    // alone would end them at 9.
    const auto first = static_cast<size_t>(std::llround(startSeconds * sampleRate));
    // The buffer's size comes from a float sum of the lengths and this end from a double sum, so
    // they can round differently; the cap prevents writing past the buffer.
    const auto last = std::min(out.size(), static_cast<size_t>(std::llround((startSeconds + seconds) * sampleRate)));
    // 0 Hz is silence, except for a noise tone, where it means a new value every sample.
    const bool rest = f0 <= 0 && f1 <= 0 && (clip.wave != AudioClip::Wave::Noise || !clip.notes.empty());
    for (size_t i = first; i < last; ++i) {
        const double t = static_cast<double>(i - first) / sampleRate;
        // The sweep is linear in Hz, not in musical pitch: halfway from 880 to 440 it is at 660.
        const double f = f0 + (f1 - f0) * (t / seconds);
        const float v = osc.next(f, sampleRate);
        // A wave at 0 Hz stands still and would hold a constant level, such as 1 for a square
        // stopped at phase 0.2. Leaving the zeroed buffer alone makes a rest truly silent.
        if (!rest) out[i] = static_cast<float>(v * clip.volume * envelope(t, seconds, clip.attack, clip.release, clip.decay));
    }
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// NaN fails both comparisons and so counts as invalid.
bool validFrequency(float f) { return f >= 0 && f <= kMaxFrequency; }

// The first key of `j` that is not listed in `known`, or nullptr.
const std::string* unknownKey(const Json& j, std::initializer_list<std::string_view> known) {
    // `j` must be an object, since only object iterators have keys; both callers' inputs are
    // checked for that first. The returned pointer refers to a key inside `j` and must not outlive
    // it.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) return &it.key();
    return nullptr;
}

}  // namespace

float AudioClip::duration() const {
    if (!parts.empty()) {
        float longest = 0;
        // Parts all start together, so the longest one sets the length: parts of 2 s and 3.5 s
        // last 3.5 s.
        for (const AudioClip& part : parts) longest = std::max(longest, part.duration());
        return longest;
    }
    if (notes.empty()) return toneSeconds;
    float total = 0;
    for (const Note& n : notes) total += n.seconds;
    return total;
}

std::vector<float> AudioClip::render(int sampleRate) const {
    // A clip that problem() refuses renders nothing rather than an unbounded buffer.
    if (sampleRate <= 0 || !(duration() <= kMaxSeconds)) return {};
    // Multiplied as double because a float cannot hold every whole number above 16,777,216, and
    // 600 s at 48000 samples a second is 28,800,000 samples.
    std::vector<float> out(static_cast<size_t>(std::llround(static_cast<double>(duration()) * sampleRate)), 0.0f);
    if (!parts.empty()) {
        for (const AudioClip& part : parts) {
            const std::vector<float> voice = part.render(sampleRate);
            // Each voice already carries its own part's volume, so the two multiply: a part at 0.5
            // in a clip at 0.8 sounds at 0.4. A shorter voice simply stops adding to the mix.
            for (size_t i = 0; i < std::min(voice.size(), out.size()); ++i) out[i] += voice[i] * volume;
        }
        return out;
    }
    // One oscillator serves all the notes, which is what carries the phase from one note to the
    // next.
    Oscillator osc(wave);
    if (notes.empty()) {
        renderSegment(out, osc, *this, 0, toneSeconds, frequency, frequencyEnd.value_or(frequency), sampleRate);
        return out;
    }
    double at = 0;
    for (const Note& n : notes) {
        renderSegment(out, osc, *this, at, n.seconds, n.frequency, n.frequency, sampleRate);
        at += n.seconds;
    }
    return out;
}

// Each text names what was expected rather than the fault, and the first rule broken is the one
// reported.
std::string AudioClip::problem() const {
    if (name.empty()) return "a clip with a \"name\"";
    const std::string in = " in clip " + inQuotes(name);
    // Written as a negated range, here and in the checks below, so that NaN is refused too;
    // `volume < 0 || volume > 1` would let it through.
    if (!(volume >= 0 && volume <= 1)) return "\"volume\" 0..1" + in;
    if (!(duration() <= kMaxSeconds))
        return "a clip of at most " + std::to_string(static_cast<int>(kMaxSeconds)) + " seconds" + in;
    if (parts.size() > kMaxParts) return "a clip of at most " + std::to_string(kMaxParts) + " parts" + in;
    // duration() only looks at the longest part, so the sum is checked separately: four parts of
    // 200 s last 200 s but cost 800 s of rendering and are refused.
    float rendered = 0;
    for (const AudioClip& part : parts) rendered += part.duration();
    if (!(rendered <= kMaxSeconds))
        return "parts of at most " + std::to_string(static_cast<int>(kMaxSeconds)) + " seconds added up" + in;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Stops nesting at one level, so the recursive call below goes no deeper than a single
        // voice.
        if (!parts[i].parts.empty()) return "a part without parts of its own" + in;
        // A part built in code may have no name and would fail the name check, so a copy is
        // checked under the clip's name, which then also appears in the message.
        AudioClip named = parts[i];
        named.name = name;
        std::string wrong = named.problem();
        if (!wrong.empty()) return wrong + " (part " + std::to_string(i + 1) + ")";
    }
    // A clip of parts never renders its own tone, notes or fades, so those fields are not checked.
    if (!parts.empty()) return {};
    if (!(attack >= 0) || !(release >= 0) || !(decay >= 0))
        return "\"attack\", \"release\" and \"decay\" as seconds, 0 or more" + in;
    if (notes.empty()) {
        if (!(toneSeconds > 0)) return "\"duration\" as seconds above 0" + in;
        if (!validFrequency(frequency) || !validFrequency(frequencyEnd.value_or(frequency)))
            return "\"frequency\" and \"frequencyEnd\" within 0..20000 Hz" + in;
        return {};
    }
    for (size_t i = 0; i < notes.size(); ++i) {
        const std::string note = " (note " + std::to_string(i + 1) + in + ")";
        if (!validFrequency(notes[i].frequency)) return "a note frequency within 0..20000 Hz" + note;
        // Each length is checked by itself because a negative one can hide in the total: 2 s and
        // -1 s add up to a harmless-looking 1 s.
        if (!(notes[i].seconds > 0)) return "a note length in seconds above 0" + note;
    }
    return {};
}

// Does not call problem(), so the arguments are kept as given, as they are in sequence(); a caller
// with values from elsewhere should ask problem() itself.
std::shared_ptr<const AudioClip> AudioClip::tone(std::string name, float frequency, float seconds, Wave wave,
                                                 float volume) {
    AudioClip c;
    c.name = std::move(name);
    c.frequency = frequency;
    c.toneSeconds = seconds;
    c.wave = wave;
    c.volume = volume;
    return std::make_shared<const AudioClip>(std::move(c));
}

std::shared_ptr<const AudioClip> AudioClip::sequence(std::string name, std::vector<Note> notes, Wave wave,
                                                     float volume) {
    AudioClip c;
    c.name = std::move(name);
    c.notes = std::move(notes);
    c.wave = wave;
    c.volume = volume;
    return std::make_shared<const AudioClip>(std::move(c));
}

namespace {

// Reads the keys of one voice (a tone or a note sequence) into `c`; false with `error` saying
// what is wrong. `in` names the clip (and the part) for the message.
bool readVoice(const Json& j, AudioClip& c, const std::string& in, std::string& error) {
    // The presence of "notes" alone decides the form, so "frequency" or "duration" beside it is
    // reported as a stray key instead of being ignored.
    const bool isSequence = j.contains("notes");
    const std::string* stray =
        isSequence ? unknownKey(j, {"name", "wave", "notes", "volume", "attack", "release", "decay"})
                   : unknownKey(j, {"name", "wave", "frequency", "frequencyEnd", "duration", "volume", "attack",
                                    "release", "decay"});
    if (stray != nullptr) {
        error = "no key " + inQuotes(*stray) + in + (isSequence ? " (a note list has no tone keys)" : "");
        return false;
    }
    // Reads an optional number key; false when it is there but not a number.
    auto number = [&](const char* key, float& out) {
        // A missing key leaves `out` at the default the clip was built with.
        if (!j.contains(key)) return true;
        const auto v = jsonFloat(j[key]);
        if (!v) return false;
        out = *v;
        return true;
    };
    if (j.contains("wave")) {
        const auto it = std::find_if(std::begin(kWaves), std::end(kWaves), [&](const auto& w) {
            // The type test comes first because get<std::string>() throws on a value that is not a
            // string; any other type ends up as an unknown wave.
            return j["wave"].is_string() && w.first == j["wave"].get<std::string>();
        });
        if (it == std::end(kWaves)) {
            error = "\"wave\" as one of \"sine\" \"square\" \"triangle\" \"saw\" \"noise\"" + in;
            return false;
        }
        c.wave = it->second;
    }
    if (!number("volume", c.volume) || !number("attack", c.attack) || !number("release", c.release) ||
        !number("decay", c.decay)) {
        error = "\"volume\", \"attack\", \"release\" and \"decay\" as numbers" + in;
        return false;
    }
    if (isSequence) {
        const Json& notes = j["notes"];
        // The whole list is checked before any note is read, so the conversions in the loop below
        // can be used without testing them again.
        const bool shaped = notes.is_array() && !notes.empty() && std::all_of(notes.begin(), notes.end(), [](const Json& n) {
            return n.is_array() && n.size() == 2 && ((n[0].is_number() && jsonFloat(n[0])) || n[0].is_string()) &&
                   jsonFloat(n[1]);
        });
        if (!shaped) {
            error = "\"notes\" as a list of [frequency Hz or note name, seconds] pairs, at least one" + in;
            return false;
        }
        for (const Json& n : notes) {
            std::optional<float> hz = n[0].is_number() ? jsonFloat(n[0])
                                                       : AudioClip::noteFrequency(n[0].get<std::string>());
            // Only a note name can fail here, as numbers passed the shape check, so reading n[0]
            // as a string for the message is sound.
            if (!hz) {
                error = "a note name such as \"A4\", \"C#5\" or \"Eb3\", not " + inQuotes(n[0].get<std::string>()) + in;
                return false;
            }
            c.notes.push_back({*hz, *jsonFloat(n[1])});
        }
        return true;
    }
    // Both keys are tested for presence first because number() accepts a missing key, and the tone
    // would silently take the defaults of 440 Hz and 1 s.
    if (!j.contains("frequency") || !j.contains("duration") || !number("frequency", c.frequency) ||
        !number("duration", c.toneSeconds)) {
        error = "a tone with numbers \"frequency\" and \"duration\", or a \"notes\" list" + in;
        return false;
    }
    if (j.contains("frequencyEnd")) {
        float end = 0;
        if (!number("frequencyEnd", end)) {
            error = "\"frequencyEnd\" as a number" + in;
            return false;
        }
        c.frequencyEnd = end;
    }
    return true;
}

}  // namespace

std::optional<float> AudioClip::noteFrequency(std::string_view name) {
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int semitone = kSemitones[name[0] - 'A'];
    size_t at = 1;
    // The size check above makes name[1] readable. For "C#" this moves `at` to 2, the end of the
    // name, and the size test on the next line returns before name[2] is read.
    if (name[at] == '#' || name[at] == 'b') semitone += name[at++] == '#' ? 1 : -1;
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '9') return std::nullopt;
    // Numbers semitones so that "A4" is 12 * 5 + 9 = 69, the 440 Hz reference. "C#5" is 73, four
    // semitones higher, about 554.4 Hz, and "Cb4" is 59, the same as "B3".
    const int midi = 12 * (name[at] - '0' + 1) + semitone;
    return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

std::shared_ptr<const AudioClip> AudioClip::fromJson(const Json& j, std::string& error) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        error = "a clip object with a \"name\"";
        return nullptr;
    }
    AudioClip c;
    c.name = j["name"].get<std::string>();
    const std::string in = " in clip " + inQuotes(c.name);
    if (j.contains("parts")) {
        const Json& parts = j["parts"];
        if (const std::string* stray = unknownKey(j, {"name", "parts", "volume"})) {
            error = "no key " + inQuotes(*stray) + in + " (a clip of parts has only \"volume\" besides them)";
            return nullptr;
        }
        if (!parts.is_array() || parts.empty()) {
            error = "\"parts\" as a list of voices, at least one" + in;
            return nullptr;
        }
        // readVoice() is not run on the clip itself when it has parts, so its volume is read here.
        if (j.contains("volume")) {
            const auto volume = jsonFloat(j["volume"]);
            if (!volume) {
                error = "\"volume\" as a number" + in;
                return nullptr;
            }
            c.volume = *volume;
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            const std::string part = in + " (part " + std::to_string(i + 1) + ")";
            // "name" has to be refused here, because readVoice() accepts that key for the sake of
            // plain clips.
            if (!parts[i].is_object() || parts[i].contains("name") || parts[i].contains("parts")) {
                error = "a part as a voice object without \"name\" or \"parts\"" + part;
                return nullptr;
            }
            AudioClip voice;
            voice.name = c.name;
            if (!readVoice(parts[i], voice, part, error)) return nullptr;
            c.parts.push_back(std::move(voice));
        }
    } else if (!readVoice(j, c, in, error)) {
        return nullptr;
    }
    // The parsing above checks only keys and types; ranges and lengths are left to problem().
    // Success leaves `error` empty.
    error = c.problem();
    if (!error.empty()) return nullptr;
    return std::make_shared<const AudioClip>(std::move(c));
}

bool FieldCodec<std::shared_ptr<const AudioClip>>::read(const Json& j, std::shared_ptr<const AudioClip>& out,
                                                        FieldReader& r) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    std::string error;
    auto clip = AudioClip::fromJson(j, error);
    if (!clip) return r.fail(error), false;
    // Assigned only after a successful read, so a failed one leaves the previous clip in `out`.
    out = std::move(clip);
    return true;
}

}  // namespace sky
