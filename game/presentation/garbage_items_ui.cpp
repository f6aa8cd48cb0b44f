/*
 * Fills in the picture and text for a found item or for the default hint, and shows or hides the
 * panel's parts. UpdateItems_OnUI and DefualtGarbageItem_UI are counterparts that write the same
 * picture, text and marker, so the one called last decides what is seen.
 */
#include "game/presentation/garbage_items_ui.h"

#include "engine/animation/animation_player.h"
#include "engine/ui/graphics.h"
#include "game/state/registry.h"

namespace skyrook {

// Changes the content only: Collector_UI is not shown here, so a hidden panel stays hidden.
void GarbageItems_UI::UpdateItems_OnUI(const std::string& currentItemSprite, const std::string& currentItemDiscription,
                                       const std::string& currentItemName) {
    itemContainer_image->sprite = currentItemSprite;
    item_text->text = currentItemDiscription;
    itemName = currentItemName;
    itemUnlockSprite->show();
    itemContainer_Animation->stop();
    // Set after the stop, so the picture ends up opaque white whatever tint it had before.
    itemContainer_image->color = sky::Color{1, 1, 1, 1};
}

// Leaves itemName, the tint and the animation as they are, so itemName still holds the last
// revealed item.
void GarbageItems_UI::DefualtGarbageItem_UI() {
    itemContainer_image->sprite = defaultItem_Image;
    item_text->text = "- Click on Question Mark to Find Unique Item.";
    itemUnlockSprite->hide();
}

void GarbageItems_UI::OpenSlidingDialog() { gameSlider_UI->show(); }

void GarbageItems_UI::CloseSlidingDialog() { gameSlider_UI->hide(); }

void GarbageItems_UI::BackButton_OnClick() {
    Collector_UI->hide();
    registry::playerHud()->show();
}

void GarbageItems_UI::OpenHeroInventory() { BackButton_OnClick(); }

void GarbageItems_UI::describe(sky::Schema<GarbageItems_UI>& s) {
    s.field("itemContainer_image", &GarbageItems_UI::itemContainer_image)
        .field("item_text", &GarbageItems_UI::item_text)
        .field("defaultItem_Image", &GarbageItems_UI::defaultItem_Image)
        .field("itemContainer_Animation", &GarbageItems_UI::itemContainer_Animation)
        .field("itemName", &GarbageItems_UI::itemName)
        .field("Collector_UI", &GarbageItems_UI::Collector_UI)
        .field("gameSlider_UI", &GarbageItems_UI::gameSlider_UI)
        .field("itemUnlockSprite", &GarbageItems_UI::itemUnlockSprite)
        .op("DefualtGarbageItem_UI", &GarbageItems_UI::DefualtGarbageItem_UI)
        .op("OpenSlidingDialog", &GarbageItems_UI::OpenSlidingDialog)
        .op("CloseSlidingDialog", &GarbageItems_UI::CloseSlidingDialog)
        .op("BackButton_OnClick", &GarbageItems_UI::BackButton_OnClick)
        .op("OpenHeroInventory", &GarbageItems_UI::OpenHeroInventory);
}

}  // namespace skyrook
