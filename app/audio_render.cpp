// skyrook_audio_render: plays a scenario script headless and records what the speaker would hear,
// to check the game's sound by measurement. Each frame of the script is followed by that frame's
// length of the mix, as a speaker would take it; the part of the run from FROM seconds, SECONDS
// long, is written as a 48 kHz stereo 16-bit WAV file, and its peak, loudness and spectrum balance
// are printed (loudness over both speakers, the rest of both summed to one).
//
//   skyrook_audio_render [--content DIR] SCRIPT OUT.wav [FROM [SECONDS]]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/content_location.h"
#include "app/game_values.h"
#include "app/scenario.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/ui/key_map.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"

#ifndef SKYROOK_DEFAULT_CONTENT_DIR
// Applies only when the build sets no path of its own; main hands it to defaultContentDir when no
// --content is given.
#define SKYROOK_DEFAULT_CONTENT_DIR "content"
#endif

namespace {

// The loudness filter's coefficients hold for this rate only, so the two must change together.
constexpr int kRate = 48000;

// A second-order filter section (direct form I).
struct Biquad {
    // Already divided by a0, which is why there is no a0 here.
    double b0, b1, b2, a1, a2;
    // The last two inputs and outputs. They carry over from sample to sample, so every signal
    // needs a fresh Biquad.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older values are moved first; the other way round, x2 and y2 would get the new
        // sample.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// For amplitudes, not powers: 0.5 gives about -6 dB. Silence gives minus infinity.
double decibels(double ratio) { return ratio > 0 ? 20 * std::log10(ratio) : -INFINITY; }

// Integrated loudness of a 48 kHz signal of left and right pairs: the broadcast standard's
// K-weighting of each speaker, their powers added, 400 ms blocks with 75 % overlap, the absolute
// gate at -70 and the relative gate 10 below the mean.
double integratedLoudness(const std::vector<float>& stereo) {
    const size_t n = stereo.size() / 2;
    std::vector<double> weighted(n, 0.0);  // the sum of both speakers' squared weighted samples
    for (int channel = 0; channel < 2; ++channel) {
        Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
        Biquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
        for (size_t i = 0; i < n; ++i) {
            const double w = highPass(shelf(stereo[2 * i + channel]));
            weighted[i] += w * w;
        }
    }
    const size_t block = kRate * 4 / 10, hop = block / 4;
    std::vector<double> powers;
    for (size_t at = 0; at + block <= weighted.size(); at += hop) {
        double sum = 0;
        for (size_t i = at; i < at + block; ++i) sum += weighted[i];
        powers.push_back(sum / static_cast<double>(block));
    }
    auto loudness = [](double power) { return -0.691 + 10 * std::log10(power); };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double p : powers)
            if (p > 0 && loudness(p) > gate) sum += p, ++n;
        return n == 0 ? 0.0 : sum / n;
    };
    const double ungated = gatedMean(-70);
    if (ungated <= 0) return -INFINITY;
    const double gated = gatedMean(loudness(ungated) - 10);
    return gated > 0 ? loudness(gated) : -INFINITY;
}

double rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// The part of the signal a small speaker plays: above 300 Hz (a second-order high-pass).
std::vector<float> above300Hz(const std::vector<float>& s) {
    // The alpha term uses a Q of 1/√2, which gives the flattest passband, 3 dB down at 300 Hz.
    const double w = 2 * M_PI * 300 / kRate, alpha = std::sin(w) / (2 * M_SQRT1_2), c = std::cos(w);
    const double a0 = 1 + alpha;
    Biquad hp{(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
    std::vector<float> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<float>(hp(s[i]));
    return out;
}

// Writes left and right pairs as a 16-bit stereo WAV file.
bool writeWav(const std::string& path, const std::vector<float>& s) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(s.size() * 2);
    f.write("RIFF", 4), u32(36 + bytes), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(2), u32(kRate), u32(kRate * 4),
        u16(4), u16(16), f.write("data", 4), u32(bytes);
    for (float v : s) {
        const auto q = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
        f.write(reinterpret_cast<const char*>(&q), 2);
    }
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string contentDir;
    if (args.size() >= 2 && args[0] == "--content") {
        contentDir = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 2 || args.size() > 4) {
        std::fprintf(stderr, "usage: skyrook_audio_render [--content DIR] SCRIPT OUT.wav [FROM [SECONDS]]\n");
        return 2;
    }
    const double from = args.size() > 2 ? std::stod(args[2]) : 0;
    const double seconds = args.size() > 3 ? std::stod(args[3]) : 1e9;
    if (contentDir.empty()) contentDir = skyrook::defaultContentDir(skyrook::runningExecutable(), SKYROOK_DEFAULT_CONTENT_DIR);

    // The game's types and values first: a script's steps may name them.
    skyrook::addGameScenarioValues();
    sky::Engine engine;
    skyrook::installGame(engine, {contentDir, {}});
    std::string error;
    auto scenario = skyrook::Scenario::load(args[0], error);
    if (!scenario) {
        std::fprintf(stderr, "skyrook_audio_render: %s\n", error.c_str());
        return 2;
    }
    // Frames are simulated, as in every headless run: background loads follow them, not the clock.
    sky::Scenes::get().setSimulatedTime(true);
    if (!sky::Scenes::get().openFirst()) {
        std::fprintf(stderr, "skyrook_audio_render: the first scene of %s could not be opened\n", contentDir.c_str());
        return 2;
    }
    sky::AudioSystem& audio = sky::AudioSystem::get();
    skyrook::ScenarioOptions run;
    // `key` steps play the window's own key map, as the game's scripts do.
    run.keyMap = sky::KeyMap::load(std::filesystem::path(contentDir) / "config" / "keymap.json", run.keyMapMissing);
    std::vector<float> recorded, frame;
    double carry = 0, clock = 0;
    run.afterFrame = [&] {
        const double exact = static_cast<double>(run.frameTime) * kRate + carry;
        const auto frames = static_cast<int>(std::floor(exact));
        carry = exact - frames;
        frame.resize(2 * static_cast<size_t>(frames));
        audio.mixStereo(frame.data(), frames, kRate);
        for (size_t i = 0; i < frame.size(); i += 2) {
            if (clock >= from && clock < from + seconds) recorded.insert(recorded.end(), {frame[i], frame[i + 1]});
            clock += 1.0 / kRate;
        }
    };
    if (!scenario->run(engine, run)) {
        std::fprintf(stderr, "skyrook_audio_render: %s\n", scenario->failure().c_str());
        return 1;
    }
    if (!writeWav(args[1], recorded)) {
        std::fprintf(stderr, "skyrook_audio_render: %s could not be written\n", args[1].c_str());
        return 1;
    }
    float peak = 0;
    for (float v : recorded) peak = std::max(peak, std::abs(v));
    std::vector<float> both(recorded.size() / 2);
    for (size_t i = 0; i < both.size(); ++i) both[i] = 0.5f * (recorded[2 * i] + recorded[2 * i + 1]);
    float step = 0;
    for (size_t i = 1; i < both.size(); ++i) step = std::max(step, std::abs(both[i] - both[i - 1]));
    const double total = rms(both);
    std::printf("%s: %.2f s, peak %.1f dBFS, RMS %.1f dBFS, loudness %.1f LUFS, above 300 Hz %.0f %% of the RMS, "
                "largest step %.3f\n",
                args[1].c_str(), static_cast<double>(both.size()) / kRate, decibels(peak), decibels(total),
                integratedLoudness(recorded), total > 0 ? 100 * rms(above300Hz(both)) / total : 0.0,
                static_cast<double>(step));
    return 0;
}
