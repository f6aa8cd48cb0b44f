#pragma once
// The level-selection panel of the main menu: ten level images on a strip of four pages paged
// sideways, lock images on the levels above the saved "unlocklevel", a hover frame on the selected
// level, a lock dialog for taps on locked levels, and the start button that hands the selected
// level to the game state and the loading screen. The panel's controls bind the `..._OnClick`
// operations and SetZoomTo_LevelImages; each level image is named by its level number.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace sky {
class AudioSource;
class Text;
}  // namespace sky

namespace skyrook {

class MainMenuScript;
class LoadingScript;

class LevelSelectionScript : public sky::Component {
public:
    /// Distance in canvas units between two pages of the strip.
    static constexpr float pageStep = 970;
    /// Seconds one page move takes.
    static constexpr float pageMoveSeconds = 0.5f;
    /// Last page of the strip (pages 0..3).
    static constexpr int lastPage = 3;

    sky::Ref<MainMenuScript> mainMenuScript;
    sky::Ref<LoadingScript> _loadingScript;
    sky::Ref<sky::SceneObject> camera_MM;
    /// Showing it starts the loading screen.
    sky::Ref<sky::SceneObject> loading_UI;
    sky::Ref<sky::SceneObject> mainMenu_UI;
    /// This panel.
    sky::Ref<sky::SceneObject> levelSelection_UI;
    /// Carries an AnimationPlayer with the clip "Locked Dialog Appearance".
    sky::Ref<sky::SceneObject> lockDialog;
    /// Entry n-1 is level n's lock image; its local position and scale place the hover frame on level n.
    std::vector<sky::Ref<sky::SceneObject>> locked_Images;
    /// The strip of level images; paging moves its local x.
    sky::Ref<sky::SceneObject> levelImage_Child;
    /// The hover frame on the selected level.
    sky::Ref<sky::SceneObject> hover_Image;
    /// Objects with an Image; tinted grey when their direction is exhausted.
    sky::Ref<sky::SceneObject> prevLevel_Button;
    sky::Ref<sky::SceneObject> nextLevel_Button;
    int currentCash = 0;
    int currentLevelNumber = 0;
    int UnLockedLevelNumber = 1;
    std::shared_ptr<const sky::AudioClip> buttonClick;
    std::vector<sky::Ref<sky::SceneObject>> LevelImages_Objects;
    sky::Ref<sky::AudioSource> dialog_audio;
    sky::Ref<sky::Text> currentCash_text;
    /// Current page, 0..lastPage.
    int ii = 0;
    /// False while a page move runs; the page buttons are refused then.
    bool readyToClick = true;
    bool needToChangeHover = false;

    /// The panel's first frame: hides the lock dialog, then reads the saved values.
    void onStart() override;

    void NextButton_OnClick();
    void PreviousButton_OnClick();
    /// Selects an unlocked level, or opens the lock dialog for a locked one.
    void PressedLeveButton_OnClick(int pressedLeveNumber);
    /// Frames and enlarges the tapped level image when its level is unlocked.
    void SetZoomTo_LevelImages(sky::SceneObject& Click);
    void Locked_OKBUtton_OnClick();
    /// Starts the selected level (1..10) through the loading screen.
    void StartButton_OnClick();
    /// Closes the panel on the next frame and re-arms the menu's back key.
    void BackButton_OnClick();

    static void describe(sky::Schema<LevelSelectionScript>& s);

private:
    void InitialValue();
    void RemoveLockImages();
    /// The completion call of a page move (bound by name).
    void makeReadyToClick();
    void SetDefaultZoom_Leveimages();
    /// Starts the 0.5 s linear move of the strip by `deltaX`.
    void moveStrip(float deltaX);
    sky::Routine LockDialog_Delay();
    sky::Routine BackToMM_Delay();
};

}  // namespace skyrook
