// The sound queue, on SDL's silent "dummy" device: it plays the queue in real time and needs no
// sound card.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "desktop/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"

using namespace sky;
using sky::desktop::AudioOutput;

namespace {

class AudioOutputTest : public testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;
    Engine engine;
    AudioSystem& audio = engine.addModule<AudioSystem>();
    AudioOutput output;

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(output.open(error)) << error;
        AudioSource& music = engine.scene().create("Music").add<AudioSource>();
        music.clip = AudioClip::tone("hum", 220, 5);
        music.loop = true;
        music.play();
    }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }

    void frame() {
        engine.tick(kFrame);
        output.queueFrame(audio, kFrame);
    }
};

}  // namespace

// The device takes its first buffer at once and goes on playing in real time, so the queue reads a
// little short of what was put in, and on a busy machine it may have played much of it by the time
// it is read: what must hold is that there is sound queued and never more than the cap.
TEST_F(AudioOutputTest, QueueStaysAFewFramesAheadHoweverFastTheGameRuns) {
    frame();
    EXPECT_GT(output.queuedSeconds(), 0);
    EXPECT_LE(output.queuedSeconds(), AudioOutput::leadSeconds + kFrame + 0.001f);
    for (int i = 0; i < 120; ++i) frame();  // two seconds of game in far less real time
    EXPECT_LE(output.queuedSeconds(), AudioOutput::leadSeconds * 4 + kFrame + 0.001f);
    EXPECT_GT(output.queuedSeconds(), 0);
}

TEST_F(AudioOutputTest, QueueRefillsWithSilenceWhenItRunsLow) {
    frame();
    SDL_Delay(static_cast<Uint32>((AudioOutput::leadSeconds + kFrame) * 1000) + 60);  // the speaker plays it all
    frame();
    EXPECT_GE(output.queuedSeconds(), AudioOutput::leadSeconds * 0.9f);
}
