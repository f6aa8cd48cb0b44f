#pragma once
// The one place where the game's short sounds, screen music and result jingles are played by
// name, and the global mute. One per scene that needs sounds, on an object with its own
// AudioSource (the main source); held by the gameplay registry as `_soundManager`.
//
// Sound names, matched exactly (case included):
//   one-shot over the main source: "buttonClick", "coincollect", "parkingComplete",
//     "successfullyPurchased", "timerWarning", "xpIncreament", "xpDecreament"
//   clip swap on the main source (music): "mainmenu", "selection"
//   result jingle on the game-over source: "levelComplete", "levelFailed"
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class AudioSource;
}

namespace skyrook {

class SoundMangerScript : public sky::Component {
public:
    using Clip = std::shared_ptr<const sky::AudioClip>;

    /// The AudioSource on this object, found when the scene starts; empty before that.
    sky::Ref<sky::AudioSource> audioSource_Component;
    /// The global mute is on; one value for the whole process, never saved.
    static inline bool AudioOn_OFF = false;
    sky::Ref<sky::AudioSource> GamePlayAudioSource_Component;
    /// The gameplay background source, turned down to 0.4 when a result jingle starts.
    sky::Ref<sky::AudioSource> gamePlay_AudioSource_Component;
    sky::Ref<sky::AudioSource> GameoverAudioSource_Component;
    Clip levelComplete_Clip;
    Clip levelFailed_Clip;
    Clip buttonClick_Clip;
    Clip coinCollect;
    Clip selection_Clip;
    Clip mainmenu_Clip;
    Clip seatBelt_Clip;
    Clip parkingComplete_Clip;
    Clip xpIncreament_Clip;
    Clip xpDecreament_Clip;
    Clip carPurchased_Clip;
    Clip timerWarning_Clip;

    void onStart() override;

    /// Plays the sound of `currentClipName`; any other text plays nothing and says so in the log.
    void PlayAudioClip(const std::string& currentClipName);
    /// Toggles the global mute: master volume 0 when on, 1 when off.
    static void MuteCompleteAudio();

    static void describe(sky::Schema<SoundMangerScript>& s);

private:
    enum class Way { OneShot, ClipSwap, ResultJingle };
    struct Sound {
        const char* name;
        Clip SoundMangerScript::*clip;
        Way way;
    };
    static const Sound kSounds[];

    /// The bindable form of the static mute switch.
    void muteCompleteAudioBinding() { MuteCompleteAudio(); }
};

}  // namespace skyrook
