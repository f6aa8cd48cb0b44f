/*
 * Exercises sources, mixer and clips through their public calls: what gets recorded, when a source
 * counts as playing, what samples come out, and how clips are synthesised and read from JSON. In
 * the fixture tests a call on a source comes first, an engine tick moves its logical clock, and a
 * mix yields samples; ticking and mixing are separate, so a test of state may tick without mixing.
 * Loudness is compared as RMS and pitch by counting sign changes. Where a gain has just changed,
 * samples are mixed and thrown away before measuring, since gains ramp instead of jumping.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <numeric>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/runtime.h"
#include "tests/support/fake_field_reader.h"

using namespace sky;
using Kind = AudioRequest::Kind;

namespace {

// Tenths, fifths and hundredths of a second are whole numbers of samples at this rate, so integer
// divisions such as kRate / 5 = 9600 lose nothing.
constexpr int kRate = 48000;

// The start value 0.0 makes the running sum a double, which keeps long buffers accurate. Needs at
// least one sample: an empty vector would give 0 / 0.
float rms(const std::vector<float>& s) {
    const double sum = std::accumulate(s.begin(), s.end(), 0.0, [](double a, float v) { return a + v * v; });
    return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// Compares neighbours inside [from, to), with zero counted as positive. A wave changes sign twice
// a cycle, so f Hz over t seconds gives about 2 * f * t: 440 Hz for one second is 880. `to` must
// not pass the end of the vector.
int signChanges(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

// Members are built in the order they are declared, and that order matters: the audio module has
// to be in the engine before the source is added, or the source logs that it is missing. Each test
// gets a fixture of its own, with nothing playing yet.
struct AudioFixture : ::testing::Test {
    Engine engine;
    AudioSystem& audio = engine.addModule<AudioSystem>();
    SceneObject& speaker = engine.scene().create("Menu");
    AudioSource& source = speaker.add<AudioSource>();
    // Two seconds outlast the ticks of the tests that play it, so the music never ends by itself
    // there, while the 0.1 s click is short enough to run out beside it.
    std::shared_ptr<const AudioClip> music = AudioClip::tone("mainmenu", 220, 2.0f);
    std::shared_ptr<const AudioClip> click = AudioClip::tone("buttonClick", 880, 0.1f, AudioClip::Wave::Square);

    // Mixes the next stretch of the mono stream; successive calls carry on where the last one
    // ended. The 99s stand in for old buffer contents: a mixer that added to the buffer or left
    // part of it untouched would show up at once in the level.
    std::vector<float> mixed(int frames) {
        std::vector<float> out(static_cast<size_t>(frames), 99.0f);
        audio.mix(out.data(), frames, kRate);
        return out;
    }
};

}  // namespace

// The whole list is compared, so the order counts and an extra entry fails: setClip() records
// nothing of its own. Entries are there right after the calls, with no tick or mix in between.
TEST_F(AudioFixture, RequestsRecordWhatTheGameAskedFor) {
    source.setClip(music);
    source.play();
    source.playOneShot(click, 0.5f);
    source.setMute(true);
    source.setMute(false);
    source.setVolume(0.4f);
    AudioListener::setVolume(0);
    source.stop();
    const std::vector<AudioRequest> expected = {
        {Kind::Play, "Menu", "mainmenu", 1},  {Kind::OneShot, "Menu", "buttonClick", 0.5f},
        {Kind::Mute, "Menu", "", 0},          {Kind::Unmute, "Menu", "", 0},
        {Kind::Volume, "Menu", "", 0.4f},     {Kind::MasterVolume, "", "", 0},
        {Kind::Stop, "Menu", "", 0},
    };
    EXPECT_EQ(audio.requests(), expected);
    audio.clearRequests();
    EXPECT_TRUE(audio.requests().empty());
}

TEST_F(AudioFixture, AClipThatDoesNotLoopEndsByItselfInRealTimeEvenWhenTheGameIsPaused) {
    // Five ticks of 0.1 s at this scale are only 0.0005 s of game time, so a source clocked by
    // game time would still be near the start of its 0.5 s clip.
    Time::setScale(0.001f);
    source.setClip(AudioClip::tone("levelFailed", 330, 0.5f));
    source.play();
    // Four ticks stop at 0.4 s, short of the end. The fifth reaches 0.5 s, where the source stops
    // and its time goes back to 0 instead of resting at the clip's length.
    for (int i = 0; i < 4; ++i) engine.tick(0.1f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.4f, 1e-4);
    engine.tick(0.1f);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_LT(Time::time(), 0.001);  // the game itself barely moved
}

TEST_F(AudioFixture, ALoopingClipWrapsAround) {
    source.setClip(AudioClip::tone("selection", 330, 0.5f));
    source.loop = true;
    source.play();
    // 0.7 s through a 0.5 s clip is one wrap and 0.2 s into the second round. Without `loop` the
    // source would have ended at the fifth tick.
    for (int i = 0; i < 7; ++i) engine.tick(0.1f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.2f, 1e-4);
}

TEST_F(AudioFixture, OneShotsOverlayTheMainClipWithoutReplacingIt) {
    source.setClip(music);
    source.play();
    engine.tick(0.05f);
    source.playOneShot(click);
    // The same clip twice in one frame counts as two sounds; they are not merged.
    source.playOneShot(click);
    EXPECT_EQ(source.oneShotsPlaying(), 2);
    EXPECT_EQ(source.clip, music);
    engine.tick(0.05f);
    source.playOneShot(click);
    // Now at 0.16 s: the first two clicks began at 0.05 s and are 0.11 s old, past their 0.1 s,
    // while the third began at 0.10 s and is 0.06 s old. A step of 0.05 s would have put the first
    // two exactly on their end, where rounding decides.
    engine.tick(0.06f);
    EXPECT_EQ(source.oneShotsPlaying(), 1);  // the first two have ended, the third sounds on
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.16f, 1e-4);
    source.play();  // the same music again starts over
    EXPECT_EQ(source.time(), 0.0f);
}

TEST_F(AudioFixture, SwappingTheClipStopsTheOldOne) {
    source.setClip(music);
    source.play();
    // A different clip stops the source within the call itself, with no tick needed, and does not
    // start the new one: that takes another play().
    source.setClip(click);
    EXPECT_FALSE(source.isPlaying());
    source.play();
    EXPECT_TRUE(source.isPlaying());
    source.play();
    source.setClip(click);  // the same clip again keeps playing
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioFixture, ClearingTheClipFieldWhilePlayingEndsTheSound) {
    source.setClip(music);
    source.play();
    // Writes the field directly, so setClip() gets no chance to stop anything; the state is looked
    // at only after the tick below.
    source.clip = nullptr;
    engine.tick(0.1f);
    EXPECT_FALSE(source.isPlaying());
    // Nothing was mixed while the music played, so there is no fade-out to hear and all 480
    // samples have to be exactly zero.
    EXPECT_EQ(rms(mixed(480)), 0.0f);
}

TEST_F(AudioFixture, MixFollowsVolumeMuteAndMasterVolume) {
    // A full-scale sine has an RMS of 1/sqrt(2); volumes and the mix's headroom scale it, mute
    // silences it.
    struct Case {
        float volume;
        bool mute;
        float master;
        float expected;
    };
    const float h = AudioSystem::headroom;
    // Volume and master volume multiply: 0.5 * 0.5 * 0.7071 = 0.1768, then the headroom. The muted
    // case is followed by an audible one, so coming back from silence is covered too.
    const Case cases[] = {
        {1, false, 1, 0.7071f * h}, {0.5f, false, 1, 0.3536f * h}, {1, true, 1, 0},
        {1, false, 0.5f, 0.3536f * h}, {0.5f, false, 0.5f, 0.1768f * h}, {1, false, 0, 0},
    };
    // 1000 Hz is 48 samples a cycle, so the 4800 measured samples hold exactly 100 cycles and no
    // part of a cycle skews the RMS.
    source.setClip(AudioClip::tone("hum", 1000, 5.0f));
    source.loop = true;
    source.play();
    engine.tick(0.1f);
    mixed(4800);  // past the fade-in
    for (const Case& c : cases) {
        // Plain field writes with no engine tick inside the loop: the mixer has to pick up volume
        // and mute from the source at mix time.
        source.volume = c.volume;
        source.mute = c.mute;
        AudioListener::setVolume(c.master);
        mixed(480);  // past the ramp to the new gain
        EXPECT_NEAR(rms(mixed(4800)), c.expected, 2e-3) << c.volume << " " << c.mute << " " << c.master;
    }
}

TEST_F(AudioFixture, MixAddsOneShotsAtTheirScaleAndStaysBelowFullScale) {
    source.playOneShot(AudioClip::tone("coincollect", 1000, 1.0f), 0.5f);
    // Thrown away so that the fade-in does not lower the measured level. The clip lasts 1 s, so it
    // still sounds in the next 0.1 s, at 0.5 * 0.7071 = 0.3536 of full scale before headroom.
    mixed(4800);
    EXPECT_NEAR(rms(mixed(4800)), 0.3536f * AudioSystem::headroom, 2e-3);
    for (int i = 0; i < 3; ++i) source.playOneShot(AudioClip::tone("loud", 500, 1.0f, AudioClip::Wave::Square));
    const std::vector<float> loud = mixed(4800);
    // The largest magnitude of either sign, since the limiter has to hold negative peaks as well.
    const float peak = std::max(*std::max_element(loud.begin(), loud.end()), -*std::min_element(loud.begin(), loud.end()));
    EXPECT_GT(peak, SoftLimiter::knee);  // three full-scale squares are loud...
    EXPECT_LT(peak, 1.0f);               // ...but never reach full scale
    // No main clip was ever set here, so this shows that stop() ends one-shots too. Their voices
    // leave the mixer once the 10 ms of fade below have been mixed.
    source.stop();
    mixed(480);  // the fade-out
    const std::vector<float> quiet = mixed(480);
    EXPECT_EQ(rms(quiet), 0.0f);  // the buffer is filled, not added to
    EXPECT_EQ(audio.voices(), 0);
}

TEST_F(AudioFixture, AHiddenSourceFallsSilentAndCannotPlay) {
    CapturingLog log;
    source.setClip(music);
    source.play();
    source.playOneShot(click);
    // Hiding ends the main clip and the one-shots at once and takes the source off the system's
    // list, all without a tick.
    speaker.hide();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.oneShotsPlaying(), 0);
    EXPECT_TRUE(audio.sources().empty());
    source.play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(log.count("Menu AudioSource: cannot play while disabled or hidden"), 1);
    EXPECT_EQ(audio.requests().back().kind, Kind::Play);  // still recorded as asked
    // Showing puts the source back on the list but resumes nothing: what hiding ended needs a new
    // play().
    speaker.show();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(audio.sources(), (std::vector<AudioSource*>{&source}));
}

TEST_F(AudioFixture, PlayOnStartStartsOnTheFirstFrame) {
    // While the scene is loading, the fields can be filled in before the component starts, as with
    // a source read from a scene. activate() alone starts no sound; the first tick does.
    engine.scene().beginLoading();
    AudioSource& music2 = engine.scene().create("Music").add<AudioSource>();
    music2.clip = music;
    music2.playOnStart = true;
    engine.scene().activate();
    EXPECT_FALSE(music2.isPlaying());
    engine.tick(0.02f);
    EXPECT_TRUE(music2.isPlaying());
}

// A beam's hum: it starts every time its object is shown, from the beginning, and fades when the
// object is hidden; "PlayOneShot" plays the source's own clip over itself.
TEST_F(AudioFixture, PlayOnEnableStartsWheneverTheObjectIsShown) {
    source.setClip(music);
    source.loop = true;
    source.playOnEnable = true;
    // The fixture's source was enabled before `playOnEnable` was set, so it is hidden first to
    // make the show() below a real change from hidden to shown.
    speaker.hide();
    // The second round is the one that proves the restart: the first leaves the music 0.5 s in,
    // and the time must still read 0 after the next show().
    for (int i = 0; i < 2; ++i) {
        // Cleared before show(), so that front() below is the request made by showing the object
        // and not one from the round before.
        audio.clearRequests();
        speaker.show();
        EXPECT_TRUE(source.isPlaying());
        EXPECT_EQ(source.time(), 0.0f);
        engine.tick(0.5f);
        speaker.hide();
        EXPECT_FALSE(source.isPlaying());
        EXPECT_EQ(audio.requests().front(), (AudioRequest{Kind::Play, "Menu", "mainmenu", 1}));
    }
    speaker.show();
    // Takes the source's own clip, as the recorded name confirms. The main clip that show()
    // started is not counted among the one-shots, hence 2 and not 3.
    source.playClipOnce();
    source.playClipOnce();
    EXPECT_EQ(source.oneShotsPlaying(), 2);
    EXPECT_EQ(audio.requests().back(), (AudioRequest{Kind::OneShot, "Menu", "mainmenu", 1}));
}

TEST(AudioSystemMissing, ASourceOnAnEngineWithoutAudioSaysWhatIsMissing) {
    Engine engine;
    // Has to exist before the source is added, because the line is logged while the component is
    // being enabled.
    CapturingLog log;
    engine.scene().create("Radio").add<AudioSource>();
    EXPECT_EQ(log.count("Radio AudioSource.onEnable: the engine has no AudioSystem"), 1);
}

TEST(AudioListener, MasterVolumeIsClamped) {
    // NaN must come out as 0: passed on, it would turn every sample it scales into NaN. The last
    // case leaves the static volume at full.
    const float cases[][2] = {{0.5f, 0.5f}, {-1, 0}, {3, 1}, {NAN, 0}, {1, 1}};
    for (const auto& c : cases) {
        AudioListener::setVolume(c[0]);
        EXPECT_EQ(AudioListener::volume(), c[1]) << c[0];
    }
}

TEST(AudioClip, RendersDeterministicWavesOfTheRightPitchAndLength) {
    const auto sine = AudioClip::tone("a", 440, 1.0f);
    const std::vector<float> s = sine->render(kRate);
    ASSERT_EQ(s.size(), static_cast<size_t>(kRate));
    EXPECT_EQ(s, sine->render(kRate));
    // 440 cycles with two sign changes each; the 2 allows for the crossings at the very ends.
    EXPECT_NEAR(signChanges(s, 0, s.size()), 880, 2);
    EXPECT_EQ(s.front(), 0.0f);  // fades in
    EXPECT_NEAR(s.back(), 0.0f, 1e-3);  // and out

    for (auto wave : {AudioClip::Wave::Square, AudioClip::Wave::Triangle, AudioClip::Wave::Saw, AudioClip::Wave::Noise}) {
        const std::vector<float> w = AudioClip::tone("w", 440, 0.5f, wave, 0.8f)->render(kRate);
        EXPECT_LE(*std::max_element(w.begin(), w.end()), 0.8f + 1e-6f);
        EXPECT_GE(*std::min_element(w.begin(), w.end()), -0.8f - 1e-6f);
        // Keeps a silent wave from passing the two range checks above.
        EXPECT_GT(rms(w), 0.2f);
        // Compared with a clip built anew, so noise has to repeat as well: a random generator that
        // ran on from one render to the next would fail here.
        EXPECT_EQ(w, AudioClip::tone("w", 440, 0.5f, wave, 0.8f)->render(kRate));
    }

    AudioClip sweep = *AudioClip::tone("siren", 200, 1.0f);
    // The pitch rises evenly, through 600 Hz at the middle. An average of 400 Hz for half a second
    // is 200 cycles, or 400 sign changes; 800 Hz in the second half gives 800.
    sweep.frequencyEnd = 1000;
    const std::vector<float> up = sweep.render(kRate);
    // Average pitch 400 Hz in the first half, 800 Hz in the second.
    EXPECT_NEAR(signChanges(up, 0, kRate / 2), 400, 4);
    EXPECT_NEAR(signChanges(up, kRate / 2, kRate), 800, 4);
}

TEST(AudioClip, NoteSequencesPlayInOrderWithRests) {
    // A frequency of 0 is a rest. The notes give 500 * 0.2 * 2 = 200 and 1000 * 0.2 * 2 = 400 sign
    // changes, so swapped notes would be noticed.
    const auto tune = AudioClip::sequence("levelComplete", {{500, 0.2f}, {0, 0.1f}, {1000, 0.2f}});
    EXPECT_NEAR(tune->duration(), 0.5f, 1e-6);
    const std::vector<float> s = tune->render(kRate);
    ASSERT_EQ(s.size(), static_cast<size_t>(kRate / 2));
    const size_t note = kRate / 5, rest = kRate / 10;
    EXPECT_NEAR(signChanges(s, 0, note), 200, 3);
    const std::vector<float> silence(s.begin() + note, s.begin() + note + rest);
    // Exactly zero: the first note may not ring on into the rest, nor the last one start early.
    EXPECT_EQ(rms(silence), 0.0f);
    EXPECT_NEAR(signChanges(s, note + rest, s.size()), 400, 3);
}

TEST(AudioClip, ReadsInlineClipsFromTheScene) {
    Engine engine;
    test::FakeFieldReader reader(engine.scene());
    // Starts out holding a clip, so that each successful read is seen to replace what was there.
    std::shared_ptr<const AudioClip> clip = AudioClip::tone("old", 1, 1);
    ASSERT_TRUE(test::readField(reader, Json::parse(R"({"name": "buttonClick", "wave": "square", "frequency": 880,
        "frequencyEnd": 440, "duration": 0.08, "volume": 0.6, "attack": 0.005, "release": 0.03})"),
                                clip));
    EXPECT_EQ(clip->name, "buttonClick");
    EXPECT_EQ(clip->wave, AudioClip::Wave::Square);
    EXPECT_EQ(clip->frequencyEnd, 440.0f);
    EXPECT_NEAR(clip->duration(), 0.08f, 1e-6);
    ASSERT_TRUE(test::readField(reader, Json::parse(R"({"name": "jingle", "notes": [[523, 0.15], [0, 0.05]]})"), clip));
    EXPECT_NEAR(clip->duration(), 0.2f, 1e-6);
    // The JSON names no wave and the clip read before was a square, so a sine shows that defaults
    // apply afresh and nothing carries over from the old clip.
    EXPECT_EQ(clip->wave, AudioClip::Wave::Sine);
    // A JSON null is a valid value that clears the pointer; it counts as success and reports no
    // failure.
    ASSERT_TRUE(test::readField(reader, Json(nullptr), clip));
    EXPECT_EQ(clip, nullptr);
    EXPECT_TRUE(reader.failures.empty());
}

TEST_F(AudioFixture, SynthesisStopsAtTheScenesSampleBudgetWithAnErrorLine) {
    CapturingLog log;
    // Each clip 500 s: at 48 kHz 24 million samples, so the second passes the budget.
    constexpr int kHighRate = 48000;
    source.clip = AudioClip::tone("first", 220, 500);
    source.play();
    AudioSource& other = engine.scene().create("Other").add<AudioSource>();
    other.clip = AudioClip::tone("second", 330, 500);
    other.play();
    std::vector<float> out(2000, 0.0f);
    // The sample rate comes in with the mix, and the cost of a clip depends on it: 500 s * 48000
    // is 24 million samples. The clip refused must not silence the one that fitted.
    audio.mix(out.data(), 2000, kHighRate);
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](float v) { return v != 0; })) << "the first clip plays";
    EXPECT_EQ(log.count("audio: clip \"second\" would take the sound synthesised for this scene past"), 1);
    // The refused source is met again here; the error count has to stay at 1, or the log would
    // fill up with a line for every mix.
    audio.mix(out.data(), 2000, kHighRate);
    EXPECT_EQ(log.errors(), 1) << "said once per clip";
    // A clip made in code past the longest length renders nothing.
    EXPECT_TRUE(AudioClip::tone("endless", 440, 1e30f)->render(kHighRate).empty());
}

TEST(AudioClip, RejectsBadClipsWithTheReason) {
    Engine engine;
    // `reason` is only a part of the expected message, so rows can pick out what matters to them:
    // the key, the clip's name or the number of the note or part.
    struct Case {
        const char* json;
        const char* reason;
    };
    // The length rows differ in how they fail. 1e39 does not fit a float and is refused as a
    // number, while 1e30 fits and meets the 600 s limit. Two notes of 3e38 fit singly, but their
    // sum overflows. Rests count, so 400 + 300 = 700 s is too long. Two parts of 599 s each pass
    // alone but add up to 1198 s, although they would sound together.
    const Case cases[] = {
        {R"("buttonClick")", "a clip object with a \"name\""},
        {R"({"wave": "sine", "frequency": 440, "duration": 1})", "a clip object with a \"name\""},
        {R"({"name": "a", "frequency": 440, "duration": 0})", "\"duration\" as seconds above 0 in clip \"a\""},
        {R"({"name": "a", "frequency": 440, "duration": -2})", "\"duration\" as seconds above 0"},
        {R"({"name": "a", "frequency": 25000, "duration": 1})", "within 0..20000 Hz in clip \"a\""},
        {R"({"name": "a", "frequency": 440, "frequencyEnd": -5, "duration": 1})", "within 0..20000 Hz"},
        {R"({"name": "a", "frequency": 440})", "numbers \"frequency\" and \"duration\""},
        {R"({"name": "a", "wave": "organ", "frequency": 440, "duration": 1})", "\"wave\" as one of"},
        {R"({"name": "a", "frequency": 440, "duration": 1, "pitch": 2})", "no key \"pitch\" in clip \"a\""},
        {R"({"name": "a", "frequency": 440, "duration": 1, "volume": 2})", "\"volume\" 0..1"},
        {R"({"name": "a", "frequency": 440, "duration": 1, "release": -1})", "\"attack\", \"release\" and \"decay\""},
        {R"({"name": "a", "frequency": 440, "duration": 1, "decay": -1})", "\"decay\" as seconds, 0 or more"},
        {R"({"name": "a", "frequency": 440, "duration": 1, "decay": "long"})", "\"decay\" as numbers"},
        {R"({"name": "a", "notes": []})", "\"notes\" as a list of [frequency Hz or note name, seconds] pairs"},
        {R"({"name": "a", "notes": [["H2", 0.1]]})", "a note name such as \"A4\", \"C#5\" or \"Eb3\", not \"H2\" in clip \"a\""},
        {R"({"name": "a", "notes": [["C#", 0.1]]})", "not \"C#\""},
        {R"({"name": "a", "parts": []})", "\"parts\" as a list of voices, at least one in clip \"a\""},
        {R"({"name": "a", "parts": [{"frequency": 440, "duration": 1}], "wave": "saw"})", "no key \"wave\" in clip \"a\""},
        {R"({"name": "a", "parts": [{"frequency": 440, "duration": 1}, {"frequency": 440}]})", "(part 2)"},
        {R"({"name": "a", "parts": [{"name": "b", "frequency": 440, "duration": 1}]})", "without \"name\" or \"parts\""},
        {R"({"name": "a", "parts": [{"frequency": 440, "duration": 1, "volume": 3}]})", "\"volume\" 0..1 in clip \"a\" (part 1)"},
        {R"({"name": "a", "notes": [[440]]})", "\"notes\" as a list"},
        {R"({"name": "a", "notes": [[440, 0.1], [30000, 0.1]]})", "(note 2 in clip \"a\")"},
        {R"({"name": "a", "notes": [[440, 0]]})", "a note length in seconds above 0"},
        {R"({"name": "a", "notes": [[440, 1]], "duration": 1})", "a note list has no tone keys"},
        {R"({"name": "a", "frequency": 440, "duration": 1e30})", "a clip of at most 600 seconds in clip \"a\""},
        {R"({"name": "a", "frequency": 440, "duration": 36000})", "a clip of at most 600 seconds"},
        {R"({"name": "a", "frequency": 440, "duration": 1e39})", "numbers \"frequency\" and \"duration\""},
        {R"({"name": "a", "notes": [[440, 1e30]]})", "a clip of at most 600 seconds"},
        {R"({"name": "a", "notes": [[440, 400], [0, 300]]})", "a clip of at most 600 seconds"},
        {R"({"name": "a", "notes": [[440, 3e38], [440, 3e38]]})", "a clip of at most 600 seconds"},
        {R"({"name": "a", "parts": [{"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}, {"frequency": 440, "duration": 1}]})", "a clip of at most 16 parts in clip \"a\""},
        {R"({"name": "a", "parts": [{"frequency": 440, "duration": 599}, {"frequency": 440, "duration": 599}]})", "parts of at most 600 seconds added up in clip \"a\""},
    };
    for (const Case& c : cases) {
        // A new reader for each case keeps its failures apart, so exactly one message per bad clip
        // can be demanded before the first is read.
        test::FakeFieldReader reader(engine.scene());
        auto clip = AudioClip::tone("kept", 1, 1);
        EXPECT_FALSE(test::readField(reader, Json::parse(c.json), clip)) << c.json;
        ASSERT_EQ(reader.failures.size(), 1u) << c.json;
        EXPECT_NE(reader.failures[0].find(c.reason), std::string::npos) << c.json << " said: " << reader.failures[0];
        // A failed read must leave the caller's clip as it was, neither cleared nor half filled.
        EXPECT_EQ(clip->name, "kept");
    }
}

TEST(AudioClip, NoteNamesAreEqualTemperedFromA4) {
    // Each semitone is a factor of 2^(1/12) from A4, and the octave number changes at C. So C4
    // lies 9 semitones below A4, 440 * 2^(-9/12) = 261.626 Hz, and C#5 lies 4 above it, 554.365
    // Hz.
    const std::pair<const char*, float> cases[] = {
        {"A4", 440}, {"A3", 220}, {"C4", 261.626f}, {"C#5", 554.365f}, {"Eb3", 155.563f}, {"B0", 30.868f}, {"G9", 12543.9f},
    };
    for (const auto& [name, hz] : cases) {
        const auto f = AudioClip::noteFrequency(name);
        ASSERT_TRUE(f) << name;
        // The tolerance is relative, 0.01 %, because the pitches span from 31 Hz to 12.5 kHz;
        // neighbouring semitones are about 6 % apart.
        EXPECT_NEAR(*f, hz, hz * 1e-4f) << name;
    }
    // The letter must be a capital from A to G, and the octave is a single digit that may not be
    // left out.
    for (const char* bad : {"", "A", "a4", "H4", "A#", "A44", "Ax4", "A-1"}) EXPECT_FALSE(AudioClip::noteFrequency(bad)) << bad;
}

TEST(AudioClip, PartsSoundTogetherAndDecayFadesPluckedNotes) {
    Engine engine;
    std::string error;
    // The outer volume scales the sum of the parts. The second part lasts 0.5 s, half as long as
    // the first, so the chord's later half is the sine alone.
    const auto chord = AudioClip::fromJson(Json::parse(R"({"name": "chord", "volume": 0.5, "parts": [
        {"wave": "sine", "frequency": 440, "duration": 1},
        {"wave": "triangle", "notes": [["A3", 0.25], [0, 0.25]], "decay": 0.1}]})"),
                                           error);
    ASSERT_TRUE(chord) << error;
    EXPECT_NEAR(chord->duration(), 1.0f, 1e-6);  // the longest part
    const std::vector<float> together = chord->render(kRate);
    const std::vector<float> high = chord->parts[0].render(kRate), low = chord->parts[1].render(kRate);
    ASSERT_EQ(together.size(), high.size());
    for (size_t i = 0; i < together.size(); ++i) {
        const float expected = 0.5f * (high[i] + (i < low.size() ? low[i] : 0.0f));
        ASSERT_NEAR(together[i], expected, 1e-6f) << i;
    }
    // The plucked note: strong at first, a third of that 0.1 s later, almost gone at its end.
    auto level = [&](double from) {
        const auto a = static_cast<size_t>(from * kRate);
        // A window of 10 ms. The windows at 0.01 s and 0.11 s lie exactly 22 cycles of A3 (220 Hz)
        // apart, so both see the same stretch of the wave and their ratio is the decay alone.
        return rms(std::vector<float>(low.begin() + a, low.begin() + a + kRate / 100));
    };
    EXPECT_NEAR(level(0.11) / level(0.01), std::exp(-1.0f), 0.05f);
    // 0.19 s of a 0.1 s decay leaves exp(-1.9), about 0.15 of the level.
    EXPECT_LT(level(0.2), level(0.01) * 0.2f);
}

// The coin's square at 1319 Hz: a naive square's harmonics above 24 kHz fold back as tones that
// are not harmonics at all. The band-limited one keeps those far below its fundamental.
TEST(AudioClip, SquareAndSawDoNotFoldBackAboveHalfTheSampleRate) {
    // Correlates the samples with a sine and cosine at one frequency. Over exactly one second,
    // tones at different whole numbers of Hz cancel out, so a loud harmonic does not leak into the
    // frequency being checked. The result is not normalised; only ratios of it are used.
    auto magnitude = [](const std::vector<float>& s, double hz) {
        double re = 0, im = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const double a = 2 * M_PI * hz * static_cast<double>(i) / kRate;
            re += s[i] * std::cos(a);
            im -= s[i] * std::sin(a);
        }
        return std::hypot(re, im);
    };
    const double f0 = 1319;
    for (auto wave : {AudioClip::Wave::Square, AudioClip::Wave::Saw}) {
        AudioClip c = *AudioClip::tone("coincollect", static_cast<float>(f0), 1.0f, wave);
        // The fades would spread each harmonic over its neighbouring frequencies and hide the
        // faint tones looked for.
        c.attack = c.release = 0;
        const std::vector<float> s = c.render(kRate);
        const double fundamental = magnitude(s, f0);
        double worst = 0;
        // Harmonics 19..60 fold back to |k f0 - m 48000|; look at those that land below 12 kHz,
        // where they are heard, away from a true harmonic.
        for (int k = 19; k <= 60; ++k) {
            // For k = 31: 31 * 1319 = 40889 Hz, above 24000, so it folds to 48000 - 40889 = 7111
            // Hz. The nearest true harmonic is 5 * 1319 = 6595 Hz, 516 Hz away, so this one is
            // measured.
            double folded = std::fmod(k * f0, kRate);
            if (folded > kRate / 2) folded = kRate - folded;
            const double nearestHarmonic = std::round(folded / f0) * f0;
            if (folded < 12000 && std::abs(folded - nearestHarmonic) > 50) worst = std::max(worst, magnitude(s, folded));
        }
        // -50 dB is an amplitude about 316 times smaller than the fundamental's.
        EXPECT_LT(20 * std::log10(worst / fundamental), -50) << static_cast<int>(wave);
    }
}

TEST(AudioComponents, RegisterOnce) {
    registerEngineComponents(ComponentRegistry::global());
    const ComponentType* type = ComponentRegistry::global().find("AudioSource");
    ASSERT_NE(type, nullptr);
    registerEngineComponents(ComponentRegistry::global());
    // The same pointer as before: registering again keeps the existing entry, so a pointer taken
    // earlier still names the registered type.
    EXPECT_EQ(ComponentRegistry::global().find("AudioSource"), type);
    EXPECT_NE(type->field("playOnStart"), nullptr);
    EXPECT_NE(type->operation("Play"), nullptr);
    EXPECT_NE(type->field("playOnEnable"), nullptr);
    EXPECT_NE(type->operation("PlayOneShot"), nullptr);
}

namespace {

// Adds a camera at the origin to serve as the listener. The base fixture's members are built
// first, so the engine and its audio module exist by then.
struct SpatialFixture : AudioFixture {
    SceneObject& eye = engine.scene().create("Eye");
    Camera& camera = eye.add<Camera>();
    // Left and right alternate in the buffer, so it holds two floats for each frame.
    std::vector<float> stereo(int frames) {
        std::vector<float> out(2 * static_cast<size_t>(frames));
        audio.mixStereo(out.data(), frames, kRate);
        return out;
    }
    // Channel 0 is left and 1 is right: starts at that sample, takes every second one and divides
    // by the number of pairs.
    static float channelRms(const std::vector<float>& s, int channel) {
        double sum = 0;
        for (size_t i = channel; i < s.size(); i += 2) sum += s[i] * s[i];
        return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size() / 2)));
    }
};

}  // namespace

// The listener looks along +z from the origin; a horn is heard from where it stands.
TEST_F(SpatialFixture, ASpatialSoundFallsWithDistanceAndSitsOnItsSide) {
    struct Case {
        const char* where;
        Vec3 position;
        float level;  // of the louder speaker, against the sound beside the listener
        int louder;   // -1 left, 0 both alike, 1 right
    };
    // Levels follow 6 / distance: 0.2 at 30 m and 0.05 at 120 m, where (104, -60) is 120.07 m
    // away. The reference at 3 m counts as 1, not 6 / 3 = 2, because a close sound does not rise
    // above its own volume.
    const Case cases[] = {
        {"beside the listener", {0, 0, 3}, 1.0f, 0},
        {"30 m ahead", {0, 0, 30}, 6.0f / 30, 0},
        {"30 m to the right", {30, 0, 0}, 6.0f / 30, 1},
        {"30 m to the left", {-30, 0, 0}, 6.0f / 30, -1},
        {"120 m behind on the right", {104, 0, -60}, 6.0f / 120, 1},
        {"beyond the farthest distance", {0, 0, 400}, 0.0f, 0},
    };
    const auto horn = AudioClip::tone("horn", 400, 5.0f);
    source.clip = horn;
    source.spatial = true;
    source.loop = true;
    source.play();
    speaker.setPosition({0, 0, 3});
    engine.tick(0.02f);
    stereo(2000);  // settle the gains
    const float beside = channelRms(stereo(4800), 0);
    // Every level below is divided by this one, so a near-silent reference has to end the test
    // here.
    ASSERT_GT(beside, 0.05f);
    for (const Case& c : cases) {
        speaker.setPosition(c.position);
        // The tick comes after the move and before the mix, so that the new position reaches the
        // gains; the 2000 frames after it let them settle.
        engine.tick(0.02f);
        stereo(2000);
        const std::vector<float> s = stereo(4800);
        const float left = channelRms(s, 0), right = channelRms(s, 1);
        // The fixed 0.02 leaves room at level 0, where a purely relative tolerance would be zero.
        EXPECT_NEAR(std::max(left, right) / beside, c.level, 0.02f + c.level * 0.05f) << c.where;
        if (c.louder == 0) EXPECT_NEAR(left, right, 0.02f * beside) << c.where;
        if (c.louder > 0) EXPECT_LT(left, right * 0.5f) << c.where;
        if (c.louder < 0) EXPECT_LT(right, left * 0.5f) << c.where;
    }
    // Music is not spatial: wherever its object stands it plays at its volume in both speakers.
    source.spatial = false;
    // As a spatial sound it would drop to 6 / 80 = 0.075 here and lean to the right.
    speaker.setPosition({80, 0, 0});
    engine.tick(0.02f);
    stereo(2000);
    const std::vector<float> s = stereo(4800);
    EXPECT_NEAR(channelRms(s, 0), beside, 0.01f);
    EXPECT_NEAR(channelRms(s, 1), beside, 0.01f);
}

TEST_F(AudioFixture, PastTheVoiceLimitTheQuietestSoundsGoFirst) {
    std::vector<AudioSource*> sources;
    for (size_t i = 0; i < AudioSystem::maxVoices + 8; ++i) {
        AudioSource& s = engine.scene().create("Voice" + std::to_string(i)).add<AudioSource>();
        s.clip = AudioClip::tone("tone" + std::to_string(i), 200 + 10.0f * static_cast<float>(i), 2.0f);
        // Volumes rise with the index, so the order of loudness is known and sources 0 to 7 are
        // the quietest.
        s.volume = 0.01f * static_cast<float>(i + 1);
        s.play();
        audio.mix(std::vector<float>(64).data(), 64, kRate);  // each is heard before the next starts
        sources.push_back(&s);
    }
    // Ten frames of 960 samples are 0.2 s, time for the dropped voices to fade out. The clips last
    // 2 s, so none ends by itself and only the limit can lower the count.
    for (int i = 0; i < 10; ++i) {
        engine.tick(0.02f);
        audio.mix(std::vector<float>(960).data(), 960, kRate);
    }
    EXPECT_EQ(audio.voices(), static_cast<int>(AudioSystem::maxVoices));
    // The eight quietest have faded out: silencing every louder one leaves nothing to hear.
    for (size_t i = 8; i < sources.size(); ++i) sources[i]->setMute(true);
    engine.tick(0.02f);
    // Mixes away the ramps down to mute, so that the final check hears only voices that were left
    // unmuted.
    audio.mix(std::vector<float>(960).data(), 960, kRate);
    EXPECT_EQ(rms(mixed(960)), 0.0f);
}
