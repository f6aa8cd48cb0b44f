// The narrow header's entries read the current registry's fields, and nothing outside a gameplay
// scene.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/graphics.h"
#include "game/city/police_container.h"
#include "game/outcome/countdown.h"
#include "game/outcome/game_over_script.h"
#include "game/play/game_play_script.h"
#include "game/powers/dish_controller.h"
#include "game/presentation/garbage_items_ui.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/game_manager.h"
#include "game/state/level_in_play.h"
#include "game/state/registry.h"
#include "kits/character/hero_controller.h"
#include "kits/character/third_person_camera.h"
#include "tests/support/game_fixture.h"

using namespace skyrook;

namespace {

// Adds nothing to GameStateTest; it only gives the test below a suite name of its own.
class RegistryEntriesTest : public GameStateTest {};

// Runs in three stages: no registry at all, a registry with its fields filled by hand, then the
// same registry with single fields emptied again. Each stage tells apart the two ways to ask:
// calling an entry, which throws when there is nothing to read, and registry::find, which answers
// null.
TEST_F(RegistryEntriesTest, EachEntryReadsItsFieldOfTheCurrentRegistryAndNothingWithoutOne) {
    sky::Engine engine;
    sky::Scene& scene = engine.scene();
    scene.beginLoading();  // the components are made and filled in, never started

    EXPECT_FALSE(registry::present());
    EXPECT_EQ(registry::find(registry::gamePlay), nullptr);
    EXPECT_EQ(registry::find(registry::levelInPlay), nullptr);
    // A try block instead of EXPECT_THROW, because the message is compared too. If nothing is
    // thrown, ADD_FAILURE records it and the test goes on.
    try {
        registry::gamePlay();
        ADD_FAILURE() << "an entry read without a registry";
    } catch (const sky::MissingReference& e) {
        // The message names GameManager and not the entry asked for: here the registry itself is
        // what is missing.
        EXPECT_STREQ(e.what(), "empty reference to GameManager");
    }

    GameManager& r = scene.create("Registry").add<GameManager>();
    // Set by hand, since the component is never started in this loading scene. From here on the
    // entries have a registry to read.
    GameManager::_Instence = &r;
    // The return type is spelled out because a lambda's deduced type would drop the reference.
    auto made = [&](const char* name) -> sky::SceneObject& { return scene.create(name); };
    r._gamePlayScript = &made("Play").add<GamePlayScript>();
    r._tpsPlayerContoller = &made("Hero").add<TpsPlayerController>();
    r._vTPController = &made("Walker").add<sky::HeroController>();
    r._vTPCamera = &made("View").add<sky::ThirdPersonCamera>();
    r.tpsCamera = &made("Camera");
    r.flyingControls = &made("Flight");
    r.flying_btn = &made("FlyButton");
    r.timer = &made("Timer").add<Countdown>();
    r.dishUI = &made("DishUI");
    r._gameOverScript = &made("Results").add<GameOverScript>();
    r._policeContainerScript = &made("Police").add<PoliceContainer>();
    r._garbageItemUIScript = &made("Items").add<GarbageItems_UI>();
    r.player_UI = &made("PlayerUI");
    r.arrow_UI = &made("Arrow");
    r.pauseButton = &made("Pause");
    r.cash_Text = &made("Cash").add<sky::Text>();
    DishController& dish = made("Dish").add<DishController>();
    // The dish is handed over through the setter, so its row below compares with &dish and not
    // with a field of r.
    registry::setCurrentDish(&dish);

    // Both sides are reduced to sky::Living pointers, so entries of unrelated component types fit
    // in one table.
    struct Entry {
        const char* name;
        const sky::Living* read;
        const sky::Living* field;
    };
    // gamePlay and levelInPlay both expect _gamePlayScript: two entries, one field.
    const Entry entries[] = {
        {"gamePlay", registry::gamePlay().living(), r._gamePlayScript.living()},
        {"levelInPlay", registry::levelInPlay().living(), r._gamePlayScript.living()},
        {"hero", registry::hero().living(), r._tpsPlayerContoller.living()},
        {"heroController", registry::heroController().living(), r._vTPController.living()},
        {"heroCamera", registry::heroCamera().living(), r._vTPCamera.living()},
        {"gameplayCamera", registry::gameplayCamera().living(), r.tpsCamera.living()},
        {"flyingControls", registry::flyingControls().living(), r.flyingControls.living()},
        {"flyingButton", registry::flyingButton().living(), r.flying_btn.living()},
        {"countdown", registry::countdown().living(), r.timer.living()},
        {"currentDish", registry::currentDish().living(), &dish},
        {"dishHud", registry::dishHud().living(), r.dishUI.living()},
        {"gameOver", registry::gameOver().living(), r._gameOverScript.living()},
        {"police", registry::police().living(), r._policeContainerScript.living()},
        {"itemsPanel", registry::itemsPanel().living(), r._garbageItemUIScript.living()},
        {"playerHud", registry::playerHud().living(), r.player_UI.living()},
        {"arrowHud", registry::arrowHud().living(), r.arrow_UI.living()},
        {"pauseButton", registry::pauseButton().living(), r.pauseButton.living()},
        {"cashText", registry::cashText().living(), r.cash_Text.living()},
    };
    for (const Entry& e : entries) {
        // Without this check a field left unset would let its row pass, as null equals null.
        EXPECT_NE(e.field, nullptr) << e.name;
        EXPECT_EQ(e.read, e.field) << e.name;
    }
    EXPECT_EQ(registry::find(registry::gamePlay), r._gamePlayScript.tryGet());
    r.tpsCamera.reset();
    EXPECT_EQ(registry::find(registry::gameplayCamera), nullptr);  // an empty entry of a live registry

    // The level in play is the controller itself, seen through the interface it implements.
    GamePlayScript& play = *r._gamePlayScript;
    // The cast makes both sides LevelInPlay pointers, so the interface part of the same object is
    // compared.
    EXPECT_EQ(registry::find(registry::levelInPlay), static_cast<LevelInPlay*>(&play));
    play.hitCount = 3;
    EXPECT_EQ(registry::levelInPlay()->hitsCounted(), 3);
    r._gamePlayScript.reset();
    // Emptying the one field empties the second entry that reads it: find gives null, and use
    // through the entry throws.
    EXPECT_EQ(registry::find(registry::levelInPlay), nullptr);
    EXPECT_THROW(registry::levelInPlay()->hitsCounted(), sky::MissingReference);
}

}  // namespace
