#pragma once
// The prize of the reward slider: a green stop pays a bonus of cash into the saved cash, once for
// each unique item found in the level (the item the collected-items panel revealed last), and the
// HUD's cash text shows the new amount. Listens to SliderArrow::_OnGetReward while enabled.
#include <set>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace skyrook {

class GarbageItems_UI;

class ItemBonus : public sky::Component {
public:
    /// Cash paid per item.
    int bonus = 25;
    /// The panel whose last revealed item earns the bonus.
    sky::Ref<GarbageItems_UI> itemsPanel;

    void onEnable() override;
    void onDisable() override;

    /// Pays the bonus for the panel's current item, unless it was paid already; adds saturate.
    void PayBonus();

    static void describe(sky::Schema<ItemBonus>& s);

private:
    std::set<std::string> paid_;
    int subscription_ = 0;
};

}  // namespace skyrook
