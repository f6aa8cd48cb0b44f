// The sound card's feed. The device's thread asks for the mix buffer by buffer, whatever the
// frames do: here first by hand (what the device would be given, frame by frame), then on SDL's
// silent "dummy" device, which plays in real time and needs no sound card.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "desktop/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"

using namespace sky;
using sky::desktop::AudioOutput;

namespace {

class AudioOutputTest : public testing::Test {
protected:
    Engine engine;
    AudioSystem& audio = engine.addModule<AudioSystem>();
    AudioOutput output;
    std::vector<float> heard;  // left and right pairs, as the speaker got them

    AudioSource& source(const char* name, std::shared_ptr<const AudioClip> clip, bool loop) {
        AudioSource& s = engine.scene().create(name).add<AudioSource>();
        s.clip = std::move(clip);
        s.loop = loop;
        return s;
    }
    // One frame of the game that takes `seconds` of real time, while the device plays on.
    void frameTaking(float seconds) {
        engine.tick(seconds);
        const int buffers = static_cast<int>(std::lround(seconds * AudioOutput::sampleRate / AudioOutput::bufferFrames));
        std::vector<float> buffer(2 * AudioOutput::bufferFrames);
        for (int i = 0; i < buffers; ++i) {
            output.fill(audio, buffer.data(), AudioOutput::bufferFrames);
            heard.insert(heard.end(), buffer.begin(), buffer.end());
        }
    }
    // The quietest 5 ms stretch of what was heard from sample pair `from` on.
    float quietestStretch(size_t from) const {
        const size_t stretch = AudioOutput::sampleRate / 200;
        float quietest = INFINITY;
        for (size_t at = from; at + stretch <= heard.size() / 2; at += stretch) {
            double sum = 0;
            for (size_t i = at; i < at + stretch; ++i) sum += heard[2 * i] * heard[2 * i];
            quietest = std::min(quietest, static_cast<float>(std::sqrt(sum / stretch)));
        }
        return quietest;
    }
};

}  // namespace

// Frames of 100 to 400 ms (a level's load, a window change) once left the speaker silent until the
// next frame queued sound, and a sound started after them waited behind the padding.
TEST_F(AudioOutputTest, MusicGoesOnThroughLongFramesWithoutAGap) {
    source("Music", AudioClip::tone("hum", 220, 2), true).play();
    for (float seconds : {0.1f, 0.4f, 0.25f, 0.3f, 0.15f, 0.4f}) frameTaking(seconds);
    EXPECT_GT(quietestStretch(AudioOutput::sampleRate / 50), 0.05f) << "a gap in the music";
}

TEST_F(AudioOutputTest, ASoundStartedAfterLongFramesIsHeardWithinOneBuffer) {
    AudioSource& click = source("Click", AudioClip::tone("click", 1500, 0.05f), false);
    for (float seconds : {0.1f, 0.4f, 0.25f, 0.3f}) frameTaking(seconds);
    const size_t asked = heard.size() / 2;
    click.play();
    frameTaking(0.1f);
    size_t first = heard.size() / 2;
    for (size_t i = asked; i < heard.size() / 2; ++i)
        if (heard[2 * i] != 0.0f) {
            first = i;
            break;
        }
    EXPECT_LE(first - asked, static_cast<size_t>(AudioOutput::bufferFrames));
}

TEST_F(AudioOutputTest, MutedTheSpeakerGetsSilenceWhileEverySoundKeepsItsPlace) {
    source("Music", AudioClip::tone("hum", 220, 2), true).play();
    frameTaking(0.1f);
    output.setMuted(true);
    const size_t mutedFrom = heard.size();
    frameTaking(0.2f);
    for (size_t i = mutedFrom; i < heard.size(); ++i) ASSERT_EQ(heard[i], 0.0f);
    output.setMuted(false);
    const size_t back = heard.size() / 2;
    frameTaking(0.1f);
    EXPECT_GT(quietestStretch(back), 0.05f);
    EXPECT_EQ(audio.voices(), 1);
}

// On a real device the speaker's thread mixes by itself: a short sound plays to its end with no
// frame of the game at all.
TEST_F(AudioOutputTest, TheDevicePlaysASoundToItsEndWithoutAFrame) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(output.open(audio, error)) << error;
    source("Beep", AudioClip::tone("beep", 880, 0.1f), false).play();
    EXPECT_EQ(audio.voices(), 1);
    for (int waited = 0; waited < 3000 && audio.voices() > 0; waited += 10) SDL_Delay(10);
    EXPECT_EQ(audio.voices(), 0);
    unsetenv("SDL_AUDIODRIVER");
}
