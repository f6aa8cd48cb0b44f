#pragma once
// The collected-items panel: shows the unique item found last (picture, description, an unlocked
// marker), or by default a hint to find one; opens and closes the reward slider dialog and goes
// back to the game.
#include <string>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class AnimationPlayer;
class Image;
class Text;
}  // namespace sky

namespace skyrook {

class GarbageItems_UI : public sky::Component {
public:
    sky::Ref<sky::Image> itemContainer_image;
    sky::Ref<sky::Text> item_text;
    std::string defaultItem_Image;  // picture shown while no item is revealed
    sky::Ref<sky::AnimationPlayer> itemContainer_Animation;  // stopped when an item is revealed
    std::string itemName;  // of the last revealed item
    sky::Ref<sky::SceneObject> Collector_UI;   // the panel itself
    sky::Ref<sky::SceneObject> gameSlider_UI;  // the reward slider dialog
    sky::Ref<sky::SceneObject> itemUnlockSprite;

    /// Reveals an item: picture, description and name, the marker shown, the picture's animation
    /// stopped and its tint white.
    void UpdateItems_OnUI(const std::string& currentItemSprite, const std::string& currentItemDiscription,
                          const std::string& currentItemName);
    /// The default picture and the hint "- Click on Question Mark to Find Unique Item.", marker hidden.
    void DefualtGarbageItem_UI();
    void OpenSlidingDialog();
    void CloseSlidingDialog();
    /// Hides the panel and shows the gameplay HUD.
    void BackButton_OnClick();
    /// The same as BackButton_OnClick.
    void OpenHeroInventory();

    static void describe(sky::Schema<GarbageItems_UI>& s);
};

}  // namespace skyrook
