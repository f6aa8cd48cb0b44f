#pragma once
// The main menu: first-run defaults and the cash read-out on creation, the play button that opens
// the level selection, the exit dialog (also opened by the back key), and the more-apps and
// rate-us links. The scene's buttons bind the `..._OnClick` operations.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace sky {
class AudioSource;
class Button;
class Text;
}  // namespace sky

namespace skyrook {

class MainMenuScript : public sky::Component {
public:
    sky::Ref<sky::SceneObject> mainMenu_UI;
    sky::Ref<sky::SceneObject> LevelSelection_UI;
    sky::Ref<sky::SceneObject> loading_UI;
    /// The exit dialog; its AnimationPlayer's default clip plays when the dialog is dismissed.
    sky::Ref<sky::SceneObject> exit_Dialog;
    std::shared_ptr<const sky::AudioClip> buttonClick;
    /// Sounds when the exit dialog opens and closes.
    sky::Ref<sky::AudioSource> dialog_audio;
    sky::Ref<sky::Button> newGameButton;
    sky::Ref<sky::SceneObject> camera_MM;
    /// Hidden while the exit dialog is up.
    sky::Ref<sky::SceneObject> MM_Background;
    /// The back key may open the exit dialog; false while the level selection is open.
    bool exitBool = true;
    sky::Ref<sky::Text> cash_text;

    /// InitialValues.
    void onCreate() override;
    /// The back key (Escape) opens the exit dialog while `exitBool` holds.
    void onFrame() override;

    /// Shows the level selection on the next frame; the back key is ignored from now on.
    void PlayButton_OnClick();
    /// Asks for the main-menu interstitial and shows the exit dialog on the next frame.
    void ExitButton_OnClick();
    /// Logs "*** Application Quit ***" and asks the platform to quit.
    void Yes_ExitButton_OnClick();
    /// Plays the dialog's closing animation; background back next frame, dialog hidden the frame after.
    void No_ExitButton_OnClick();
    void MoreAppsButton_OnClick();
    void RateusButton_OnClick();

    static void describe(sky::Schema<MainMenuScript>& s);

private:
    /// Writes cash 10, unlocklevel 1 and initialvalue 1 on a first run; shows the saved cash.
    void InitialValues();
    sky::Routine StartDelay(float delayTime);
    sky::Routine ExitDialog_Delay();
    sky::Routine ExitNoDelay();
};

}  // namespace skyrook
