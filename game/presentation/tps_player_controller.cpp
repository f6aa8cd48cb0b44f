#include "game/presentation/tps_player_controller.h"

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "game/state/game_constants.h"
#include "game/state/level_constants.h"
#include "game/state/level_in_play.h"
#include "game/state/registry.h"

namespace skyrook {
namespace {

constexpr float flashRange = 150;      // units; no glow from here on
constexpr float flashPace = 80;        // units of distance per second of dark wait
constexpr float glowSeconds = 0.3f;
constexpr const char* emissionKeyword = "_EMISSION";

void setEmission(sky::MeshRenderer& renderer, sky::Color color) {
    renderer.material.enableKeyword(emissionKeyword);
    renderer.material.setColor(sky::Material::emissionProperty, color);
}

}  // namespace

void TpsPlayerController::onStart() { EmisionOnAndOff(); }

void TpsPlayerController::onFrame() {
    const sky::SceneObject* enemy = levelEnemy();
    enemyFound_ = enemy != nullptr;
    if (enemyFound_) distance = glm::distance(object().position(), enemy->position());
}

void TpsPlayerController::EmisionOnAndOff() {
    // No loop runs while the hero is hidden; showing the hero again starts one anew.
    if (object().shownInTree()) start(EmisionRun());
}

sky::Routine TpsPlayerController::EmisionRun() {
    co_await sky::wait(distance / flashPace);
    // Without an enemy there is nothing to be near: no glow.
    if (enemyFound_ && distance < flashRange) setEmission(*tpsMaterial, sky::Color::white());
    co_await sky::wait(glowSeconds);
    setEmission(*tpsMaterial, sky::Color::black());
    // A run that began elsewhere (the first flash after the dish view runs on the gameplay
    // controller) may end with the hero hidden again, by a switch into the dish view still pending.
    EmisionOnAndOff();
}

const sky::SceneObject* TpsPlayerController::levelEnemy() {
    // Checked quietly here, every frame; a missing enemy is logged once, not once per frame.
    const int level = GameConstants::levelNo;
    // Level 0 is the way out: the main-menu buttons clear the level while this scene still runs
    // its last seconds. Nothing to measure then, and nothing wrong.
    if (level == 0) return nullptr;
    std::string missing;
    if (!registry::present()) {
        missing = "there is no gameplay registry";
    } else if (const LevelInPlay* play = registry::levelInPlay().tryGet(); play == nullptr) {
        missing = "the registry has no gameplay controller";
    } else if (level < 1 || level > LevelConstants::levelCount) {
        missing = "level " + std::to_string(level) + " is outside 1 to 10";
    } else if (const auto i = static_cast<size_t>(level - 1); i >= play->levelTargets().size() || !play->levelTargets()[i]) {
        missing = "levelEnemies has no entry for level " + std::to_string(level);
    } else {
        reported_ = false;
        return play->levelTargets()[i].tryGet();
    }
    if (!reported_) sky::Log::error(object().path() + " TpsPlayerController: no enemy to measure the distance to: " + missing);
    reported_ = true;
    return nullptr;
}

void TpsPlayerController::describe(sky::Schema<TpsPlayerController>& s) {
    s.field("tpsMaterial", &TpsPlayerController::tpsMaterial)
        .field("distance", &TpsPlayerController::distance)
        .op("EmisionOnAndOff", &TpsPlayerController::EmisionOnAndOff);
}

}  // namespace skyrook
