/*
 * Plays sounds by name through one table that pairs each name with a clip field and a way of
 * playing. PlayAudioClip finds the row, fetches the clip and branches on the way: one-shots and
 * music use the main source that onStart finds, result jingles use the game-over source. The
 * global mute stands apart from this: it is static, works on the master volume and needs no
 * instance.
 */
#include "game/frontend/sound_manger_script.h"

#include <algorithm>
#include <iterator>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace skyrook {
namespace {

constexpr float kUnderJingleVolume = 0.4f;

}  // namespace

// A new sound needs a clip field, its line in describe() and a row here; a field without a row,
// such as `seatBelt_Clip`, cannot be played by name. Names must stay unique, since the search
// takes the first match.
const SoundMangerScript::Sound SoundMangerScript::kSounds[] = {
    {"buttonClick", &SoundMangerScript::buttonClick_Clip, Way::OneShot},
    {"coincollect", &SoundMangerScript::coinCollect, Way::OneShot},
    {"parkingComplete", &SoundMangerScript::parkingComplete_Clip, Way::OneShot},
    {"successfullyPurchased", &SoundMangerScript::carPurchased_Clip, Way::OneShot},
    {"timerWarning", &SoundMangerScript::timerWarning_Clip, Way::OneShot},
    {"xpIncreament", &SoundMangerScript::xpIncreament_Clip, Way::OneShot},
    {"xpDecreament", &SoundMangerScript::xpDecreament_Clip, Way::OneShot},
    {"mainmenu", &SoundMangerScript::mainmenu_Clip, Way::ClipSwap},
    {"selection", &SoundMangerScript::selection_Clip, Way::ClipSwap},
    {"levelComplete", &SoundMangerScript::levelComplete_Clip, Way::ResultJingle},
    {"levelFailed", &SoundMangerScript::levelFailed_Clip, Way::ResultJingle},
};

void SoundMangerScript::describe(sky::Schema<SoundMangerScript>& s) {
    s.field("GamePlayAudioSource_Component", &SoundMangerScript::GamePlayAudioSource_Component)
        .field("gamePlay_AudioSource_Component", &SoundMangerScript::gamePlay_AudioSource_Component)
        .field("GameoverAudioSource_Component", &SoundMangerScript::GameoverAudioSource_Component)
        .field("levelComplete_Clip", &SoundMangerScript::levelComplete_Clip)
        .field("levelFailed_Clip", &SoundMangerScript::levelFailed_Clip)
        .field("buttonClick_Clip", &SoundMangerScript::buttonClick_Clip)
        .field("coinCollect", &SoundMangerScript::coinCollect)
        .field("selection_Clip", &SoundMangerScript::selection_Clip)
        .field("mainmenu_Clip", &SoundMangerScript::mainmenu_Clip)
        .field("seatBelt_Clip", &SoundMangerScript::seatBelt_Clip)
        .field("parkingComplete_Clip", &SoundMangerScript::parkingComplete_Clip)
        .field("xpIncreament_Clip", &SoundMangerScript::xpIncreament_Clip)
        .field("xpDecreament_Clip", &SoundMangerScript::xpDecreament_Clip)
        .field("carPurchased_Clip", &SoundMangerScript::carPurchased_Clip)
        .field("timerWarning_Clip", &SoundMangerScript::timerWarning_Clip)
        .op("PlayAudioClip", &SoundMangerScript::PlayAudioClip)
        .op("MuteCompleteAudio", &SoundMangerScript::muteCompleteAudioBinding);
}

void SoundMangerScript::onStart() {
    audioSource_Component = object().get<sky::AudioSource>();
    if (!audioSource_Component) sky::Log::error("Please Attach AudioSource to SoundManager Object");
}

void SoundMangerScript::PlayAudioClip(const std::string& currentClipName) {
    const auto sound = std::find_if(std::begin(kSounds), std::end(kSounds),
                                    [&](const Sound& s) { return currentClipName == s.name; });
    // Catches an empty name too, since no row has one; returning here keeps the end iterator from
    // being dereferenced below.
    if (sound == std::end(kSounds)) {
        sky::Log::info("There is no audio Clip to play");
        return;
    }
    // The row holds a pointer to a member, so the shared static table yields the clip set on this
    // instance: "mainmenu" gives this object's `mainmenu_Clip`.
    const Clip& clip = this->*(sound->clip);
    // Without a main source (none on this object, or asked before the scene's first frame) the
    // main source's sounds play nothing; the missing source was reported when the scene started.
    sky::AudioSource* main = audioSource_Component.tryGet();
    switch (sound->way) {
        case Way::OneShot:
            if (main != nullptr && clip != nullptr) main->playOneShot(clip);
            break;
        case Way::ClipSwap:
            if (main != nullptr) {
                // The clip is set first so that play() starts the new one.
                main->setClip(clip);
                main->play();
            }
            break;
        case Way::ResultJingle:
            if (main != nullptr) main->stop();
            // This source and the game-over source are used without a tryGet check, so a scene
            // that asks for a jingle has to set both. Nothing in this class turns the background
            // up again.
            gamePlay_AudioSource_Component->setVolume(kUnderJingleVolume);
            GameoverAudioSource_Component->setClip(clip);
            GameoverAudioSource_Component->play();
            break;
    }
}

void SoundMangerScript::MuteCompleteAudio() {
    AudioOn_OFF = !AudioOn_OFF;
    // The flag was flipped first and already holds the new state: from false it becomes true and
    // the volume goes to 0, and the next call brings it to 1.
    sky::AudioListener::setVolume(AudioOn_OFF ? 0.0f : 1.0f);
}

}  // namespace skyrook
