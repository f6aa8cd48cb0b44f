#include "engine/scene/content_folder.h"
#include "game/ads/ad_manager.h"
#include "game/frontend/game_utilities.h"
#include "game/frontend/sound_manger_script.h"
#include "game/outcome/game_over_script.h"
#include "game/outcome/slider_arrow.h"
#include "game/presentation/cut_scene.h"
#include "game/state/config_file.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"
#include "tests/support/game_fixture.h"

namespace skyrook::testing {

void restoreStatics() {
    GameConstants::isGameOver = false;
    GameConstants::isGamePause = false;
    GameConstants::isGameStarted = false;
    GameConstants::isPlayerDead = false;
    GameConstants::levelNo = 1;
    GameConstants::carNo = 1;
    GameConstants::levelComplete = false;
    GameConstants::levelFailed = false;
    GameConstants::timeup = false;
    GameConstants::isBusyCollectingMoney = false;
    GameConstants::videoIsLoaded = false;
    GameManager::_Instence.reset();
    GameOverScript::isRewardedLoaded = false;
    SliderArrow::_OnGetReward.clear();
    CutScene::introsWatched.clear();
    SoundMangerScript::AudioOn_OFF = false;
    // Configuration files come from the game's content unless a test's engine names its own; the
    // ad units are read as the game reads them on first use, so that tests can name them at once.
    sky::setContentFolder(SKYROOK_CONTENT_DIR);
    GameUtilities::forgetConfiguration();
    GameUtilities::MORE_APPS_URL.clear();
    GameUtilities::PRIVACY_URL.clear();
    AdManager::forgetConfiguration();
    AdManager::ensureConfigured();
}

}  // namespace skyrook::testing
