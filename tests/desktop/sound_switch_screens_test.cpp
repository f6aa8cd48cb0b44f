// The sound switches in a real window: the settings dialog's music switch and the pause dialog's
// sound switch, each pictured on and off (sound_switch_*.png in the test's temporary folder) and
// checked for the label and the lamp a player sees.
#include <filesystem>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/scenes.h"
#include "game/frontend/sound_manger_script.h"
#include "game/game_runtime.h"
#include "game/play/game_play_script.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"
#include "kits/ads/ad_sdk.h"
#include "tests/desktop/desktop_fixture.h"

using namespace sky;
using namespace sky::desktop;
using namespace sky::desktop::testing;

namespace {

class SoundSwitchScreensTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;
    std::unique_ptr<Engine> engine;
    // Declared after the engine it is opened on, so it is also destroyed first, the order TearDown
    // follows by hand.
    std::unique_ptr<Desktop> desktop;

    void SetUp() override {
        // Skipping leaves SetUp with both pointers still null. TearDown runs all the same, and
        // reset() on a null pointer does nothing.
        if (const std::string reason = noDisplayReason(); !reason.empty()) GTEST_SKIP() << reason;
        engine = std::make_unique<Engine>();
        skyrook::installGame(*engine, {SKYROOK_CONTENT_DIR, ""});
        DesktopOptions options;
        // Without vsync a frame does not wait for the screen. Sound output stays off too: the
        // tests read the switch's state and picture, not what is played.
        options.vsync = false;
        options.sound = false;
        std::string error;
        desktop = Desktop::open(*engine, options, error);
        ASSERT_NE(desktop, nullptr) << error;
    }
    void TearDown() override {
        // The window goes before the engine. What follows are statics that outlive both, put back
        // once no component is left to change them, so the next test in this process does not
        // inherit them.
        desktop.reset();
        engine.reset();
        AdSdk::events().clear();
        Screen::setSize(Screen::referenceWidth, Screen::referenceHeight);
        VirtualAxes::clearAll();
        Platform::reset();
        // False means sound on, despite the name: the pause test sees "Sound: On" first and finds
        // this true after switching off.
        skyrook::SoundMangerScript::AudioOn_OFF = false;
        AudioListener::setVolume(1);
        skyrook::GameConstants::isGameStarted = false;
        skyrook::GameConstants::levelNo = 1;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) desktop->frame(kFrame);
    }
    // Throws for an unknown path, which GoogleTest reports as a failure, so callers can use the
    // reference without a null check.
    SceneObject& at(const std::string& path) {
        SceneObject* o = engine->scene().find(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Goes through the UI system instead of mouse events; two frames let the click show. A failed
    // assertion here leaves this helper only, not the test that called it.
    void click(const std::string& path) {
        ASSERT_TRUE(engine->module<UiSystem>()->click(at(path)));
        frames(2);
    }
    // The picture is taken between step and present, because the back buffer's content is not
    // defined after a swap. A failed save is recorded but the pixels are still returned for the
    // checks.
    Pixels shot(const std::string& name) {
        desktop->step(kFrame);
        Pixels p = desktop->capture();
        desktop->present();
        std::string error;
        EXPECT_TRUE(p.savePng((std::filesystem::path(::testing::TempDir()) / name).string(), error)) << error;
        return p;
    }
    // Finds the lamp's place from the layout as it is now, so call it before any further frame
    // moves the UI away from what `p` shows.
    Rgb lampIn(const Pixels& p, const std::string& lamp) {
        return rgbAt(p, canvasToScreen(at(lamp).get<UiRect>()->canvasRect().center()));
    }
    // Clearly green: {60, 220, 90} passes with leads of 160 and 130. A green between 120 and 180
    // is neither lit nor dim, so a half-changed lamp fails both checks.
    static bool lit(Rgb c) { return c.g > 180 && c.g > c.r + 80 && c.g > c.b + 60; }
    // Dark and nearly grey: {90, 95, 100} passes, {20, 100, 30} does not, being 80 greener than
    // red.
    static bool dim(Rgb c) { return c.g < 120 && std::abs(c.g - c.r) < 30 && std::abs(c.g - c.b) < 30; }
};

TEST_F(SoundSwitchScreensTest, TheMusicSwitchShowsOnAndOffInTheSettings) {
    ASSERT_TRUE(Scenes::get().loadNow("MainMenu"));
    frames(3);
    click("Canvas/MainMenu/SettingsButton");
    const std::string button = "Canvas/SettingDialog/Box/MusicButton";
    const Pixels on = shot("sound_switch_music_on.png");
    EXPECT_EQ(at(button + "/Label").get<Text>()->text, "Music: On");
    EXPECT_TRUE(lit(lampIn(on, button + "/Lamp"))) << lampIn(on, button + "/Lamp");
    click(button);
    // Confirms that the click reached the sound itself before the picture is judged.
    ASSERT_TRUE(at("SoundManager").get<AudioSource>()->mute);
    const Pixels off = shot("sound_switch_music_off.png");
    EXPECT_EQ(at(button + "/Label").get<Text>()->text, "Music: Off");
    EXPECT_TRUE(dim(lampIn(off, button + "/Lamp"))) << lampIn(off, button + "/Lamp");
}

TEST_F(SoundSwitchScreensTest, TheSoundSwitchShowsOnAndOffInThePauseDialog) {
    skyrook::GameConstants::levelNo = 1;
    ASSERT_TRUE(Scenes::get().loadNow("GamePlay"));
    frames(2);
    // Calls the pause button's handler directly, so this test does not depend on where that button
    // lies.
    skyrook::GameManager::get()._gamePlayScript->PauseButton_OnClick();
    frames(2);
    const std::string button = "Canvas/PauseDialog/Box/SoundButton", lamp = "Canvas/PauseDialog/Box/SoundButton/Lamp";
    const Pixels on = shot("sound_switch_sound_on.png");
    EXPECT_EQ(at(button + "/Label").get<Text>()->text, "Sound: On");
    EXPECT_TRUE(lit(lampIn(on, lamp))) << lampIn(on, lamp);
    click(button);
    ASSERT_TRUE(skyrook::SoundMangerScript::AudioOn_OFF);
    const Pixels off = shot("sound_switch_sound_off.png");
    EXPECT_EQ(at(button + "/Label").get<Text>()->text, "Sound: Off");
    EXPECT_TRUE(dim(lampIn(off, lamp))) << lampIn(off, lamp);
}

}  // namespace
