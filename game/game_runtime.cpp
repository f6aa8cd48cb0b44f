#include "game/game_runtime.h"

#include "engine/core/schema.h"
#include "engine/runtime.h"
#include "game/ads/ads.h"
#include "game/city/city.h"
#include "game/frontend/frontend.h"
#include "game/frontend/map.h"
#include "game/frontend/menu.h"
#include "game/outcome/outcome.h"
#include "game/play/play.h"
#include "game/powers/powers.h"
#include "game/presentation/presentation.h"
#include "game/state/state.h"
#include "kits/ads/ad_mediation_manager.h"
#include "kits/ads/ads.h"
#include "kits/character/character.h"
#include "kits/citygen/citygen.h"
#include "kits/path/path.h"
#include "kits/tween/tweens.h"
#include "kits/vehicle/vehicles.h"

namespace skyrook {

void registerGameComponents(sky::ComponentRegistry& registry) {
    sky::registerEngineComponents(registry);
    sky::registerAdsComponents(registry);
    sky::registerCharacterComponents(registry);
    sky::registerVehicleComponents(registry);
    sky::registerPathComponents(registry);
    sky::registerCitygenComponents(registry);
    registerStateComponents(registry);
    registerPlayComponents(registry);
    registerPresentationComponents(registry);
    registerPowersComponents(registry);
    registerOutcomeComponents(registry);
    registerFrontendComponents(registry);
    registerMapComponents(registry);
    registerMenuComponents(registry);
    registerAdsGameComponents(registry);
    registerCityComponents(registry);
}

void installGame(sky::Engine& engine, const GameRuntimeOptions& options) {
    registerGameComponents(sky::ComponentRegistry::global());
    sky::RuntimeOptions runtime;
    runtime.contentDir = options.contentDir;
    if (!options.dataDir.empty()) runtime.prefsFile = options.dataDir / "prefs.db";
    sky::installEngineModules(engine, runtime);
    engine.addModule<sky::Tweens>();
    sky::AdMediationManager::setContentDir(options.contentDir.string());
}

}  // namespace skyrook
