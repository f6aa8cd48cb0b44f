/*
 * Redraws the switch from the live audio state each frame and keeps no on/off state of its own, so
 * no press has to notify it.
 */
#include "game/frontend/sound_switch_look.h"

#include "engine/audio/audio_source.h"
#include "engine/ui/graphics.h"
#include "game/frontend/sound_manger_script.h"

namespace skyrook {

bool SoundSwitchLook::on() const {
    // A set source decides alone: a music switch shows on while its source is unmuted, even if the
    // global mute is on.
    if (const sky::AudioSource* source = mutedSource.tryGet()) return !source->mute;
    return !SoundMangerScript::AudioOn_OFF;
}

void SoundSwitchLook::onLateFrame() {
    const bool isOn = on();
    label->text = isOn ? onText : offText;
    lamp->color = isOn ? onColor : offColor;
}

void SoundSwitchLook::describe(sky::Schema<SoundSwitchLook>& s) {
    s.field("mutedSource", &SoundSwitchLook::mutedSource)
        .field("label", &SoundSwitchLook::label)
        .field("onText", &SoundSwitchLook::onText)
        .field("offText", &SoundSwitchLook::offText)
        .field("lamp", &SoundSwitchLook::lamp)
        .field("onColor", &SoundSwitchLook::onColor)
        .field("offColor", &SoundSwitchLook::offColor);
}

}  // namespace skyrook
