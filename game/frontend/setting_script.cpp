/*
 * Opens and closes the settings dialog and passes its controls straight to the audio engine.
 * Opening and closing mirror each other, swapping the dialog with the background. The master
 * volume set here is the same one that SoundMangerScript's global mute writes, so the latest call
 * of either decides it.
 */
#include "game/frontend/setting_script.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/scrollbar.h"
#include "game/frontend/game_utilities.h"

namespace skyrook {

void SettingScript::describe(sky::Schema<SettingScript>& s) {
    s.field("MM_Music", &SettingScript::MM_Music)
        .field("MM_BG", &SettingScript::MM_BG)
        .field("setting_Dialog", &SettingScript::setting_Dialog)
        .field("audioValue", &SettingScript::audioValue)
        .field("_scrollBar", &SettingScript::_scrollBar)
        .op("SettingButton_OnClick", &SettingScript::SettingButton_OnClick)
        .op("CloseSettingButton_OnClick", &SettingScript::CloseSettingButton_OnClick)
        .op("SoundChange", &SettingScript::SoundChange)
        .op("MusicChange", &SettingScript::MusicChange)
        .op("PrivacyPolicy", &SettingScript::PrivacyPolicy);
}

void SettingScript::SettingButton_OnClick() {
    setting_Dialog->show();
    MM_BG->hide();
}

void SettingScript::CloseSettingButton_OnClick() {
    setting_Dialog->hide();
    MM_BG->show();
}

void SettingScript::SoundChange() {
    audioValue = _scrollBar->value;
    sky::AudioListener::setVolume(audioValue);
}

// Flips the flag held by the source itself; no copy is kept here, so a SoundSwitchLook watching
// that source follows.
void SettingScript::MusicChange() { MM_Music->setMute(!MM_Music->mute); }

void SettingScript::PrivacyPolicy() { GameUtilities::privacyPolicyPage(); }

}  // namespace skyrook
