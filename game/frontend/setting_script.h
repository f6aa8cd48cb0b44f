#pragma once
// The settings dialog of the main menu: the master volume bar, the menu-music switch and the
// privacy-policy page. Nothing of it is saved: the volume lasts until the game ends, the music
// switch until the menu scene is loaded again.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class AudioSource;
class Scrollbar;
}  // namespace sky

namespace skyrook {

class SettingScript : public sky::Component {
public:
    /// The menu music's source.
    sky::Ref<sky::AudioSource> MM_Music;
    /// Hidden while the settings dialog is up.
    sky::Ref<sky::SceneObject> MM_BG;
    sky::Ref<sky::SceneObject> setting_Dialog;
    /// The last volume taken from the bar, 0..1.
    float audioValue = 1;
    /// The volume bar, 0..1.
    sky::Ref<sky::Scrollbar> _scrollBar;

    void SettingButton_OnClick();
    void CloseSettingButton_OnClick();
    /// The bar moved: its value becomes the master volume.
    void SoundChange();
    /// Mutes the menu music, or makes it audible again.
    void MusicChange();
    /// Opens the publisher's privacy-policy page.
    void PrivacyPolicy();

    static void describe(sky::Schema<SettingScript>& s);
};

}  // namespace skyrook
