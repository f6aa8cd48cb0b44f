#pragma once
// One unique item hidden in a level: found, it shows itself on the collected-items panel and goes
// into the hero's inventory.
#include <string>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "kits/character/item_manager.h"

namespace skyrook {

class GarbageItemContainer : public sky::Component {
public:
    std::string itemSprite;  // the item's picture
    std::string itemDiscription;
    std::string itemName;
    sky::Ref<sky::ItemManager> _HeroItemManager;
    sky::InventoryItem _ItemRefenrce;

    /// Reveals the item on the registry's collected-items panel, then adds it to the inventory.
    void UpdateReward();

    static void describe(sky::Schema<GarbageItemContainer>& s);
};

}  // namespace skyrook
