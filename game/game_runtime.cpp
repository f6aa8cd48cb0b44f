#include "game/game_runtime.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/schema.h"
#include "engine/runtime.h"
#include "engine/scene/scene_json.h"
#include "engine/scene/scenes.h"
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
#include "game/vehicles/vehicles.h"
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
    registerVehiclesComponents(registry);
    registerOutcomeComponents(registry);
    registerFrontendComponents(registry);
    registerMapComponents(registry);
    registerMenuComponents(registry);
    registerAdsGameComponents(registry);
    registerCityComponents(registry);
}

std::vector<std::string> checkGameContent(const std::filesystem::path& contentDir) {
    std::vector<std::string> faults = sky::checkAllScenes(contentDir.string());
    std::error_code ec;
    std::vector<std::string> configs;
    for (const auto& entry : std::filesystem::directory_iterator(contentDir / "config", ec))
        if (entry.path().extension() == ".json") configs.push_back(entry.path().string());
    std::sort(configs.begin(), configs.end());
    for (const auto& file : configs) {
        sky::SceneErrors errors;
        sky::Json parsed;
        if (!sky::readJsonFile(file, parsed, errors))
            for (const auto& line : errors.lines()) faults.push_back(line);
    }
    return faults;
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
