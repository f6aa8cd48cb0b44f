// Controls held with the window's keys through the panel changes of the gameplay scene: a held
// control lets go when its key goes up, not when a panel change hides it; and what the time-up
// offer and its video do to the stick and the clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/virtual_axes.h"
#include "engine/ui/graphics.h"
#include "engine/ui/key_map.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ad_manager.h"
#include "game/outcome/countdown.h"
#include "game/outcome/game_over_script.h"
#include "game/play/game_play_script.h"
#include "game/powers/dish_controller.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_scene.h"
#include "tests/support/scene_steps.h"

using namespace skyrook;

namespace {

const std::string kBeam = "GameplayCamera/LaserBeam";
const std::string kKnob = "Canvas/HUD/Player_UI/Joystick/Knob";
const std::string kClock = "Canvas/HUD/Player_UI/TimerPanel/CountdownText";

class HeldControlsSceneTest : public GameStateTest, protected sky::test::SceneSteps {
protected:
    std::optional<sky::KeyMap> keys;

    void TearDown() override {
        engine.reset();
        GameStateTest::TearDown();
    }

    /// Level 1 running (objective confirmed), with the window's key map.
    void openAndPlay() {
        std::string error;
        keys = sky::KeyMap::load(std::string(SKYROOK_CONTENT_DIR) + "/config/keymap.json", error);
        ASSERT_TRUE(keys) << error;
        ASSERT_TRUE(skyrook::testing::openGamePlay(engine, 1));
        run(2);
        ASSERT_TRUE(runUntil([&] { return at("Canvas/ObjectiveDialog").shownInTree(); }, 30));
        ASSERT_TRUE(engine->module<sky::UiSystem>()->click(at("Canvas/ObjectiveDialog/Box/OkButton")));
        run(2);
        ASSERT_TRUE(GameConstants::isGameStarted);
    }
    /// Frames as the window runs them: the key map's movement keys, then the frame.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            keys->beforeFrame(*engine);
            engine->tick(frameTime);
        }
    }
    void runSeconds(float s) { run(framesIn(s)); }
    bool runUntil(const std::function<bool()>& done, float limitSeconds) {
        for (int i = 0; i < framesIn(limitSeconds) && !done(); ++i) run(1);
        return done();
    }
    void down(const std::string& key) {
        keys->keyDown(key, *engine);
        run(1);
    }
    void up(const std::string& key) {
        keys->keyUp(key, *engine);
        run(1);
    }
    void tap(const std::string& key) {
        down(key);
        up(key);
    }

    GamePlayScript& play() { return *registry::gamePlay(); }
    bool shown(const std::string& path) { return at(path).shownInTree(); }
    sky::Vec2 knob() { return at(kKnob).get<sky::UiRect>()->anchoredPosition(); }
};

// Each panel change below happens with a control held by its key; the control keeps what it was
// doing until that key goes up.
TEST_F(HeldControlsSceneTest, AHeldControlLetsGoWhenItsKeyGoesUpNotWhenItsPanelChanges) {
    openAndPlay();
    // The level's cars out of the way: the laser fired here would shove one home and end the level.
    for (const auto& o : engine->scene().objects())
        if (o->compareTag("car")) o->hide();

    // The laser held while flight is switched on keeps firing; F's release stops it.
    down("F");
    runSeconds(0.6f);
    ASSERT_TRUE(shown(kBeam));
    tap("Space");
    ASSERT_TRUE(shown("Canvas/HUD/Player_UI/FlyingControls"));
    runSeconds(0.6f);
    EXPECT_TRUE(shown(kBeam)) << "switching flight on let go of the laser";
    up("F");
    runSeconds(0.6f);
    EXPECT_FALSE(shown(kBeam));

    // A held fly-fast keeps pushing after flight is switched off, until its key goes up.
    down("LeftShift");
    ASSERT_TRUE(play().flyfast);
    tap("Space");
    ASSERT_FALSE(shown("Canvas/HUD/Player_UI/FlyingControls"));
    EXPECT_TRUE(play().flyfast) << "switching flight off cleared the held fly-fast";
    up("LeftShift");
    EXPECT_FALSE(play().flyfast);

    // The laser held through a dish take-over: after the dish's back button the beam is as it was.
    DishController& dish = *at("Dishes/Dish1").get<DishController>();
    registry::setCurrentDish(&dish);
    down("F");
    runSeconds(0.6f);
    dish.DishCameraDelayCall();
    ASSERT_TRUE(runUntil([&] { return shown("Canvas/DishControls"); }, 4));
    up("F");  // F's release goes to the laser it pressed
    EXPECT_FALSE(dish.leser->shownSelf()) << "releasing F worked the dish's jet";

    // In the dish view F holds the jet; back with the jet on leaves the jet and the dish as they were.
    down("F");
    ASSERT_TRUE(dish.leser->shownSelf());
    tap("Escape");
    ASSERT_TRUE(shown("Canvas/HUD/Player_UI"));
    EXPECT_TRUE(dish.leser->shownSelf()) << "the back button put the held jet out";
    EXPECT_EQ(registry::currentDish().tryGet(), &dish);
    up("F");
    EXPECT_FALSE(dish.leser->shownSelf()) << "F's release lets go of the jet it pressed";
    EXPECT_FALSE(shown(kBeam)) << "F's release reached the hero's laser";
}

// A walk key let go of while the time-up offer hides the stick brings the knob home, one still
// held walks again once the stick is back; the video's more time shows 0:59 at once.
TEST_F(HeldControlsSceneTest, TheTimeUpOfferAndItsVideoLeaveTheStickAtRestAndTheClockAt059) {
    openAndPlay();
    const sky::Vec2 rest = knob();
    ASSERT_TRUE(runUntil([] { return GameOverScript::isRewardedLoaded; }, 2));

    down("W");
    run(2);
    ASSERT_NE(knob(), rest);
    registry::countdown()->timeLeft = 0.05f;
    ASSERT_TRUE(runUntil([&] { return shown("Canvas/ReviveDialog_UI"); }, 1));
    up("W");
    EXPECT_EQ(knob(), rest) << "the knob stayed where the key had pushed it";

    ASSERT_TRUE(engine->module<sky::UiSystem>()->click(at("Canvas/ReviveDialog_UI/Box/YesButton")));
    ASSERT_TRUE(runUntil([&] { return shown("Canvas/HUD/Player_UI"); }, 2)) << "the video granted no time";
    EXPECT_EQ(at(kClock).get<sky::Text>()->text, "0:59") << "the clock after the more-time reward";
    runSeconds(6);  // the video plays out
    EXPECT_EQ(knob(), rest);
    EXPECT_EQ(sky::VirtualAxes::value("Vertical"), 0);
    EXPECT_LT(registry::countdown()->timeLeft, 60);

    // Another video, and W held through the offer and the video: the hero walks on after it.
    AdManager::Load_RewardedVideo();
    ASSERT_TRUE(runUntil([] { return GameOverScript::isRewardedLoaded; }, 2));
    down("W");
    registry::countdown()->timeLeft = 0.05f;
    ASSERT_TRUE(runUntil([&] { return shown("Canvas/ReviveDialog_UI"); }, 1));
    ASSERT_TRUE(engine->module<sky::UiSystem>()->click(at("Canvas/ReviveDialog_UI/Box/YesButton")));
    ASSERT_TRUE(runUntil([&] { return shown("Canvas/HUD/Player_UI"); }, 2));
    runSeconds(6);
    EXPECT_NE(knob(), rest);
    EXPECT_GT(sky::VirtualAxes::value("Vertical"), 0.9f) << "W held through the video walks no more";
    up("W");
    run(1);
    EXPECT_EQ(knob(), rest);
}

}  // namespace
