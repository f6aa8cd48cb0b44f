#pragma once
// The hero's HUD: every frame the health bar's fill shows the share of health left.
#include "engine/core/schema.h"

namespace sky {

class Health;
class Image;

class HeroHud : public Component {
public:
    Ref<Health> health;
    /// Its fillAmount becomes currentHealth / maxHealth (0..1).
    Ref<Image> healthBar;

    void onFrame() override;

    static void describe(Schema<HeroHud>& s);
};

}  // namespace sky
