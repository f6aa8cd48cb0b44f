#include "game/frontend/menu.h"

#include "game/frontend/level_selection_script.h"
#include "game/frontend/main_menu_script.h"
#include "game/frontend/setting_script.h"
#include "game/frontend/splash_screen.h"

namespace skyrook {

void registerMenuComponents(sky::ComponentRegistry& registry) {
    // Registering a type again would replace the one that live components point at.
    registry.add<SplashScreen>("SplashScreen");
    registry.add<MainMenuScript>("MainMenuScript");
    registry.add<LevelSelectionScript>("LevelSelectionScript");
    registry.add<SettingScript>("SettingScript");
}

}  // namespace skyrook
