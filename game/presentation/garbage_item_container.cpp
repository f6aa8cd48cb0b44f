/*
 * Passes an item's picture and texts to the collected-items panel and the item itself to the
 * hero's inventory.
 */
#include "game/presentation/garbage_item_container.h"

#include "game/presentation/garbage_items_ui.h"
#include "game/state/registry.h"

namespace skyrook {

// The panel is reached through the registry, the inventory through this component's own reference.
// Each call adds the item again.
void GarbageItemContainer::UpdateReward() {
    registry::itemsPanel()->UpdateItems_OnUI(itemSprite, itemDiscription, itemName);
    _HeroItemManager->addItem(_ItemRefenrce);
}

void GarbageItemContainer::describe(sky::Schema<GarbageItemContainer>& s) {
    s.field("itemSprite", &GarbageItemContainer::itemSprite)
        .field("itemDiscription", &GarbageItemContainer::itemDiscription)
        .field("itemName", &GarbageItemContainer::itemName)
        .field("_HeroItemManager", &GarbageItemContainer::_HeroItemManager)
        .field("_ItemRefenrce", &GarbageItemContainer::_ItemRefenrce)
        .op("UpdateReward", &GarbageItemContainer::UpdateReward);
}

}  // namespace skyrook
