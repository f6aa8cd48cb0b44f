// The mixer's own playback position, its fades and its limiter, driven the way the desktop drives
// it: one engine frame, then that frame's length of samples mixed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/soft_limiter.h"
#include "engine/core/engine.h"

using namespace sky;

namespace {

constexpr int kRate = 48000;

// Frame lengths of a run: `count` frames from `next(i)`.
struct FramePattern {
    const char* name;
    std::function<float(int)> next;
};

float jittered(int i) {
    // ±1 ms around 1/60 s, in an order that does not repeat with the frames of a clip.
    static const float offsets[] = {0.001f, -0.001f, -0.001f, 0.0f, 0.001f, 0.001f, -0.001f};
    return 1.0f / 60 + offsets[i % 7];
}

const FramePattern kPatterns[] = {
    {"steady 1/60 s", [](int) { return 1.0f / 60; }},
    {"1 ms jitter", jittered},
    {"50 ms hitch", [](int i) { return i % 40 == 17 ? 0.05f : 1.0f / 60; }},
    {"1/144 s", [](int) { return 1.0f / 144; }},
};

// Engine frames and the mix after each, with the desktop's arithmetic: a frame's length of
// samples, the fractions carried on to the next frame.
struct MixedRun {
    Engine engine;
    AudioSystem& audio = engine.addModule<AudioSystem>();
    std::vector<float> stream;
    double carry = 0;

    void frame(float seconds) {
        engine.tick(seconds);
        const double exact = static_cast<double>(seconds) * kRate + carry;
        const auto frames = static_cast<int>(std::floor(exact));
        carry = exact - frames;
        const size_t at = stream.size();
        stream.resize(at + static_cast<size_t>(frames));
        audio.mix(stream.data() + at, frames, kRate);
    }
};

float largestStep(const std::vector<float>& s, size_t from, size_t to) {
    float most = 0;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, s.size()); ++i)
        most = std::max(most, std::abs(s[i] - s[i - 1]));
    return most;
}

size_t lastSound(const std::vector<float>& s) {
    for (size_t i = s.size(); i > 0; --i)
        if (s[i - 1] != 0) return i - 1;
    return 0;
}

}  // namespace

// Whatever the frame times, the speaker hears each clip from its very first sample, without a
// sample skipped or repeated, while the sources' logical clocks move with the frames.
TEST(AudioMixer, EveryFramePatternHearsTheClipsOwnSamplesFromTheFirstOne) {
    // Together below the limiter's knee, so that the mix is the plain sum.
    AudioClip sweep = *AudioClip::tone("music", 300, 0.7f, AudioClip::Wave::Triangle, 0.55f);
    sweep.frequencyEnd = 700;
    const auto music = std::make_shared<const AudioClip>(sweep);
    const auto coin = AudioClip::tone("coincollect", 1200, 0.3f, AudioClip::Wave::Sine, 0.4f);
    ASSERT_LT((0.55f + 0.4f) * AudioSystem::headroom, SoftLimiter::knee);
    const std::vector<float> musicSamples = music->render(kRate), coinSamples = coin->render(kRate);
    for (const FramePattern& pattern : kPatterns) {
        SCOPED_TRACE(pattern.name);
        MixedRun run;
        AudioSource& source = run.engine.scene().create("Music").add<AudioSource>();
        source.clip = music;
        source.loop = true;
        run.frame(pattern.next(0));
        source.play();  // asked during a frame, as the game does
        size_t coinStart = 0;
        double logical = 0, elapsed = 0;
        for (int i = 1; elapsed < 1.8; ++i) {
            if (i == 20) {
                source.playOneShot(coin);
                coinStart = run.stream.size();
            }
            const float dt = pattern.next(i);
            const size_t before = run.stream.size();
            run.frame(dt);
            elapsed += dt;
            logical = std::fmod(logical + static_cast<double>(dt), static_cast<double>(music->duration()));
            ASSERT_NEAR(source.time(), logical, 1e-4) << "frame " << i;
            ASSERT_GE(run.stream.size(), before);
        }
        const size_t musicStart = static_cast<size_t>(std::floor(pattern.next(0) * kRate));
        ASSERT_GT(run.stream.size(), coinStart + coinSamples.size());
        ASSERT_GT(run.stream.size(), musicStart + 2 * musicSamples.size());  // around the loop at least once
        int wrong = 0;
        size_t firstWrong = 0;
        for (size_t i = 0; i < run.stream.size(); ++i) {
            float expected = 0;
            if (i >= musicStart) expected += musicSamples[(i - musicStart) % musicSamples.size()];
            if (i >= coinStart && i - coinStart < coinSamples.size()) expected += coinSamples[i - coinStart];
            expected *= AudioSystem::headroom;
            if (std::abs(run.stream[i] - expected) > 1e-6f && wrong++ == 0) firstWrong = i;
        }
        EXPECT_EQ(wrong, 0) << "first at sample " << firstWrong;
        EXPECT_EQ(run.audio.voices(), 1);  // the coin has ended, the music loops on
    }
}

// Each way a sound leaves (or changes) ramps over a few milliseconds: no step in the stream is
// bigger than the wave's own, and the old sound is gone within 5-10 ms.
TEST(AudioMixer, StopsSwapsHidesUnloadsAndVolumeChangesFadeInsteadOfCutting) {
    struct Case {
        const char* name;
        std::function<void(Engine&, AudioSource&)> act;
        bool silentAfter;  // nothing is left to hear
        float stepAfter;   // the largest step once the fade is over, in steps of the old wave
    };
    const auto other = AudioClip::tone("selection", 220, 2.0f, AudioClip::Wave::Sine, 0.0001f);
    const Case cases[] = {
        {"stop", [](Engine&, AudioSource& s) { s.stop(); }, true, 0},
        {"play again", [](Engine&, AudioSource& s) { s.play(); }, false, 1.0f},  // the hum anew
        {"clip swap", [&](Engine&, AudioSource& s) { s.setClip(other); s.play(); }, false, 0.01f},
        {"hide", [](Engine&, AudioSource& s) { s.object().hide(); }, true, 0},
        {"scene unload", [](Engine& e, AudioSource&) { e.replaceScene("Next"); }, true, 0},
        {"mute", [](Engine&, AudioSource& s) { s.setMute(true); }, true, 0},
        {"volume", [](Engine&, AudioSource& s) { s.setVolume(0.1f); }, false, 0.11f},
        {"master volume", [](Engine&, AudioSource&) { AudioListener::setVolume(0); }, true, 0},
    };
    // A low, loud sine: its own steps are small, so any cut would stand out.
    const auto hum = AudioClip::tone("hum", 110, 2.0f, AudioClip::Wave::Sine, 1.0f);
    const float ownStep = static_cast<float>(2 * M_PI * 110 / kRate) * AudioSystem::headroom;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MixedRun run;
        AudioSource& source = run.engine.scene().create("Speaker").add<AudioSource>();
        source.clip = hum;
        source.play();
        // Stop at the loudest point of the wave, where a cut would be the biggest step.
        for (int i = 0; i < 20; ++i) run.frame(1.0f / 60);
        std::vector<float> peakHunt(1);
        while (true) {
            run.audio.mix(peakHunt.data(), 1, kRate);
            if (peakHunt[0] > 0.99f * AudioSystem::headroom) break;
        }
        run.stream.assign(1, peakHunt[0]);
        c.act(run.engine, source);
        run.frame(1.0f / 60);
        run.frame(1.0f / 60);
        EXPECT_LE(largestStep(run.stream, 0, run.stream.size()), ownStep * 1.2f);
        if (c.silentAfter) {
            const size_t last = lastSound(run.stream);
            EXPECT_GE(last, static_cast<size_t>(0.005 * kRate));
            EXPECT_LE(last, static_cast<size_t>(0.010 * kRate));
        }
        const size_t fadeEnd = static_cast<size_t>(0.010 * kRate);
        EXPECT_LE(largestStep(run.stream, fadeEnd, run.stream.size()), ownStep * c.stepAfter);
    }
}

TEST(AudioMixer, TheLimiterLeavesQuietSoundsAloneAndNeverReachesFullScale) {
    SoftLimiter quiet;
    for (float v : {0.0f, 0.3f, -0.5f, SoftLimiter::knee, -0.79f}) EXPECT_EQ(quiet.process(v, kRate), v);
    SoftLimiter loud;
    float previous = 0, biggest = 0;
    // A 100 Hz wave four times too loud, then quiet again: always below full scale, and the level
    // comes back up smoothly once the loud part has passed.
    std::vector<float> out;
    for (int i = 0; i < kRate; ++i) {
        const float amplitude = i < kRate / 4 ? 4.0f : 0.5f;
        const float v = loud.process(amplitude * static_cast<float>(std::sin(2 * M_PI * 100 * i / kRate)), kRate);
        biggest = std::max(biggest, std::abs(v));
        EXPECT_LT(std::abs(v - previous), 0.1f) << i;
        previous = v;
        out.push_back(v);
    }
    EXPECT_LT(biggest, 1.0f);
    EXPECT_GT(biggest, 0.95f);
    const std::vector<float> tail(out.end() - kRate / 10, out.end());
    EXPECT_NEAR(*std::max_element(tail.begin(), tail.end()), 0.5f, 1e-3);  // recovered
    EXPECT_EQ(SoftLimiter::curve(0.5f), 0.5f);
    EXPECT_LT(SoftLimiter::curve(1e6f), 1.0f);
    EXPECT_EQ(loud.process(NAN, kRate), 0.0f);
}

// In a headless run nothing mixes: finished sounds must not pile up in the mixer.
TEST(AudioMixer, VoicesNobodyMixesAreDroppedOnceTheirSoundIsLongOver) {
    Engine engine;
    AudioSystem& audio = engine.addModule<AudioSystem>();
    AudioSource& source = engine.scene().create("Hud").add<AudioSource>();
    const auto click = AudioClip::tone("buttonClick", 880, 0.1f);
    source.clip = AudioClip::tone("gameplay", 220, 1.0f);
    source.loop = true;
    source.play();
    std::vector<float> one(1);
    audio.mix(one.data(), 1, kRate);
    for (int i = 0; i < 600; ++i) {
        if (i % 10 == 0) source.playOneShot(click);
        engine.tick(1.0f / 60);
    }
    EXPECT_LE(audio.voices(), 1 + static_cast<int>((click->duration() + 2 * AudioSystem::staleSeconds) * 6) + 1);
    EXPECT_TRUE(source.isPlaying());
}

// A source's pitch plays its clips faster or slower: the pitch of what is heard and the length of
// the clip both follow, on the mixer's stream and on the source's logical clock.
TEST(AudioMixer, PitchPlaysClipsFasterOrSlower) {
    const auto tone = AudioClip::tone("engine", 600, 1.0f);
    auto crossings = [](const std::vector<float>& s, size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
        return n;
    };
    for (float pitch : {0.5f, 1.5f, 2.0f}) {
        SCOPED_TRACE(pitch);
        MixedRun run;
        AudioSource& source = run.engine.scene().create("Car").add<AudioSource>();
        source.clip = tone;
        source.pitch = pitch;
        source.play();
        while (run.stream.size() < static_cast<size_t>(2.5 * kRate)) run.frame(1.0f / 60);
        const size_t length = static_cast<size_t>(kRate / pitch);  // where the clip ends now
        // A quarter of a second in the middle: 600 Hz times the pitch, two crossings a cycle.
        const size_t middle = length / 2;
        EXPECT_NEAR(crossings(run.stream, middle, middle + kRate / 4), 2 * 600 * pitch / 4, 3);
        EXPECT_NEAR(static_cast<double>(lastSound(run.stream)), static_cast<double>(length), kRate * 0.002);
        EXPECT_FALSE(source.isPlaying());
        EXPECT_EQ(run.audio.voices(), 0);
    }
    MixedRun run;
    AudioSource& source = run.engine.scene().create("Car").add<AudioSource>();
    source.clip = tone;
    source.pitch = 2;
    source.play();
    run.frame(0.25f);
    EXPECT_NEAR(source.time(), 0.5f, 1e-4);  // the logical clock runs at the pitch too
    source.pitch = NAN;
    EXPECT_EQ(source.playbackRate(), 1.0f);
    source.pitch = 10;
    EXPECT_EQ(source.playbackRate(), 4.0f);
}
