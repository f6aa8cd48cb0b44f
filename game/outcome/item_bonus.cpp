/*
 * Turns the slider's announcement into saved cash: the subscription lives from enable to disable,
 * and each announcement adds the bonus to the stored amount unless the panel's current item is
 * already in the paid set.
 */
#include "game/outcome/item_bonus.h"

#include "engine/core/log.h"
#include "engine/math/math.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphics.h"
#include "game/outcome/slider_arrow.h"
#include "game/presentation/garbage_items_ui.h"
#include "game/state/registry.h"
#include "game/state/save_keys.h"

namespace skyrook {

void ItemBonus::onEnable() {
    subscription_ = SliderArrow::_OnGetReward.subscribe([this] { PayBonus(); });
}

void ItemBonus::onDisable() {
    SliderArrow::_OnGetReward.unsubscribe(subscription_);
    subscription_ = 0;
}

void ItemBonus::PayBonus() {
    const std::string& item = itemsPanel->itemName;
    // The insert both tests and records: with a bonus of 25 and 100 saved, the first call for an
    // item leaves 125 and a second call changes nothing.
    if (!paid_.insert(item).second) return;  // this item's bonus is paid already
    const int cash = sky::saturatingAdd(sky::Prefs::getInt(SaveKeys::cash, 0), bonus);
    sky::Prefs::setInt(SaveKeys::cash, cash);
    sky::Log::info("item bonus: " + std::to_string(bonus) + " cash for " + (item.empty() ? "(no item)" : item));
    if (sky::Text* hudCash = registry::find(registry::cashText)) hudCash->text = "$" + std::to_string(cash);
}

void ItemBonus::describe(sky::Schema<ItemBonus>& s) {
    s.field("bonus", &ItemBonus::bonus).field("itemsPanel", &ItemBonus::itemsPanel).op("PayBonus", &ItemBonus::PayBonus);
}

}  // namespace skyrook
