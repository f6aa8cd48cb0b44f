#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>

namespace sky {
namespace {

constexpr float kMaxFrequency = 20000;

constexpr std::pair<std::string_view, AudioClip::Wave> kWaves[] = {
    {"sine", AudioClip::Wave::Sine},         {"square", AudioClip::Wave::Square}, {"triangle", AudioClip::Wave::Triangle},
    {"saw", AudioClip::Wave::Saw},           {"noise", AudioClip::Wave::Noise},
};

// One voice: a wave whose phase runs on across notes so that pitch changes do not click.
class Oscillator {
public:
    explicit Oscillator(AudioClip::Wave wave) : wave_(wave) {}

    float next(double frequency, int sampleRate) {
        const double before = phase_;
        phase_ += frequency / sampleRate;
        phase_ -= std::floor(phase_);
        const double p = before;
        switch (wave_) {
            case AudioClip::Wave::Sine: return static_cast<float>(std::sin(2 * std::numbers::pi * p));
            case AudioClip::Wave::Square: return p < 0.5 ? 1.0f : -1.0f;
            case AudioClip::Wave::Triangle: return static_cast<float>(1 - 4 * std::abs(p - 0.5));
            case AudioClip::Wave::Saw: return static_cast<float>(2 * p - 1);
            case AudioClip::Wave::Noise:
                // A new value every half cycle (or every sample at 0 Hz) colours the noise by pitch.
                if (frequency <= 0 || (before < 0.5) != (phase_ < 0.5) || phase_ < before) held_ = random();
                return held_;
        }
        return 0;
    }

private:
    // A fixed linear congruential sequence keeps every render of a clip identical.
    float random() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }

    AudioClip::Wave wave_;
    double phase_ = 0;
    std::uint32_t state_ = 0x2545F491u;
    float held_ = 0;
};

// Fade-in and fade-out of one tone or note, shortened in proportion when they overlap.
double envelope(double t, double length, double attack, double release) {
    if (attack + release > length) {
        const double k = length / (attack + release);
        attack *= k;
        release *= k;
    }
    double gain = 1;
    if (attack > 0 && t < attack) gain = t / attack;
    if (release > 0 && t > length - release) gain = std::min(gain, (length - t) / release);
    return std::max(gain, 0.0);
}

// Renders `seconds` of the oscillator sweeping from f0 to f1, starting at `startSeconds` of the
// clip; sample positions come from the clip's running time so that notes never drift.
void renderSegment(std::vector<float>& out, Oscillator& osc, const AudioClip& clip, double startSeconds,
                   double seconds, float f0, float f1, int sampleRate) {
    const auto first = static_cast<size_t>(std::llround(startSeconds * sampleRate));
    const auto last = std::min(out.size(), static_cast<size_t>(std::llround((startSeconds + seconds) * sampleRate)));
    // 0 Hz is silence, except for a noise tone, where it means a new value every sample.
    const bool rest = f0 <= 0 && f1 <= 0 && (clip.wave != AudioClip::Wave::Noise || !clip.notes.empty());
    for (size_t i = first; i < last; ++i) {
        const double t = static_cast<double>(i - first) / sampleRate;
        const double f = f0 + (f1 - f0) * (t / seconds);
        const float v = osc.next(f, sampleRate);
        if (!rest) out[i] = static_cast<float>(v * clip.volume * envelope(t, seconds, clip.attack, clip.release));
    }
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool validFrequency(float f) { return f >= 0 && f <= kMaxFrequency; }

// The first key of `j` that is not listed in `known`, or nullptr.
const std::string* unknownKey(const Json& j, std::initializer_list<std::string_view> known) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) return &it.key();
    return nullptr;
}

}  // namespace

float AudioClip::duration() const {
    if (notes.empty()) return toneSeconds;
    float total = 0;
    for (const Note& n : notes) total += n.seconds;
    return total;
}

std::vector<float> AudioClip::render(int sampleRate) const {
    // A clip that problem() refuses renders nothing rather than an unbounded buffer.
    if (sampleRate <= 0 || !(duration() <= kMaxSeconds)) return {};
    std::vector<float> out(static_cast<size_t>(std::llround(static_cast<double>(duration()) * sampleRate)), 0.0f);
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

std::string AudioClip::problem() const {
    const std::string in = " in clip " + inQuotes(name);
    if (name.empty()) return "a clip with a \"name\"";
    if (!(volume >= 0 && volume <= 1)) return "\"volume\" 0..1" + in;
    if (!(attack >= 0) || !(release >= 0)) return "\"attack\" and \"release\" as seconds, 0 or more" + in;
    if (!(duration() <= kMaxSeconds))
        return "a clip of at most " + std::to_string(static_cast<int>(kMaxSeconds)) + " seconds" + in;
    if (notes.empty()) {
        if (!(toneSeconds > 0)) return "\"duration\" as seconds above 0" + in;
        if (!validFrequency(frequency) || !validFrequency(frequencyEnd.value_or(frequency)))
            return "\"frequency\" and \"frequencyEnd\" within 0..20000 Hz" + in;
        return {};
    }
    for (size_t i = 0; i < notes.size(); ++i) {
        const std::string note = " (note " + std::to_string(i + 1) + in + ")";
        if (!validFrequency(notes[i].frequency)) return "a note frequency within 0..20000 Hz" + note;
        if (!(notes[i].seconds > 0)) return "a note length in seconds above 0" + note;
    }
    return {};
}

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

std::shared_ptr<const AudioClip> AudioClip::fromJson(const Json& j, std::string& error) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        error = "a clip object with a \"name\"";
        return nullptr;
    }
    AudioClip c;
    c.name = j["name"].get<std::string>();
    const std::string in = " in clip " + inQuotes(c.name);
    const bool isSequence = j.contains("notes");
    const std::string* stray =
        isSequence ? unknownKey(j, {"name", "wave", "notes", "volume", "attack", "release"})
                   : unknownKey(j, {"name", "wave", "frequency", "frequencyEnd", "duration", "volume", "attack", "release"});
    if (stray != nullptr) {
        error = "no key " + inQuotes(*stray) + in + (isSequence ? " (a note list has no tone keys)" : "");
        return nullptr;
    }
    // Reads an optional number key; false when it is there but not a number.
    auto number = [&](const char* key, float& out) {
        if (!j.contains(key)) return true;
        const auto v = jsonFloat(j[key]);
        if (!v) return false;
        out = *v;
        return true;
    };
    if (j.contains("wave")) {
        const auto it = std::find_if(std::begin(kWaves), std::end(kWaves), [&](const auto& w) {
            return j["wave"].is_string() && w.first == j["wave"].get<std::string>();
        });
        if (it == std::end(kWaves)) {
            error = "\"wave\" as one of \"sine\" \"square\" \"triangle\" \"saw\" \"noise\"" + in;
            return nullptr;
        }
        c.wave = it->second;
    }
    if (!number("volume", c.volume) || !number("attack", c.attack) || !number("release", c.release)) {
        error = "\"volume\", \"attack\" and \"release\" as numbers" + in;
        return nullptr;
    }
    if (isSequence) {
        const Json& notes = j["notes"];
        const bool shaped = notes.is_array() && !notes.empty() && std::all_of(notes.begin(), notes.end(), [](const Json& n) {
            return n.is_array() && n.size() == 2 && jsonFloat(n[0]) && jsonFloat(n[1]);
        });
        if (!shaped) {
            error = "\"notes\" as a list of [frequency Hz, seconds] pairs, at least one" + in;
            return nullptr;
        }
        for (const Json& n : notes) c.notes.push_back({*jsonFloat(n[0]), *jsonFloat(n[1])});
    } else {
        if (!j.contains("frequency") || !j.contains("duration") || !number("frequency", c.frequency) ||
            !number("duration", c.toneSeconds)) {
            error = "a tone with numbers \"frequency\" and \"duration\", or a \"notes\" list" + in;
            return nullptr;
        }
        if (j.contains("frequencyEnd")) {
            float end = 0;
            if (!number("frequencyEnd", end)) {
                error = "\"frequencyEnd\" as a number" + in;
                return nullptr;
            }
            c.frequencyEnd = end;
        }
    }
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
    out = std::move(clip);
    return true;
}

}  // namespace sky
