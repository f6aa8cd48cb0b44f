#pragma once
// The game itself in a real window: an engine with the game installed, the desktop opened on it
// and the game's statics put back before and after each case, with helpers that step the window's
// frames and bring level 1 up to its objective dialog.
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "game/state/game_constants.h"
#include "kits/ads/ad_sdk.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_scene.h"

namespace sky::desktop::testing {

class GameWindowTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Desktop> desktop;

    /// The options the window opens with: no vsync, no sound; a case adds the files it plays with.
    virtual DesktopOptions windowOptions() const {
        DesktopOptions options;
        options.vsync = false;
        options.sound = false;
        return options;
    }

    void SetUp() override {
        if (const std::string reason = noDisplayReason(); !reason.empty()) GTEST_SKIP() << reason;
        skyrook::testing::restoreStatics();
        engine = std::make_unique<Engine>();
        skyrook::installGame(*engine, {SKYROOK_CONTENT_DIR, ""});
        std::string error;
        desktop = Desktop::open(*engine, windowOptions(), error);
        ASSERT_NE(desktop, nullptr) << error;
    }
    void TearDown() override {
        desktop.reset();
        engine.reset();
        AdSdk::events().clear();
        skyrook::testing::restoreStatics();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) desktop->frame(kFrame);
    }
    /// Frames until `done`, for at most `seconds` of game time; whether it came.
    bool until(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame) && !done(); ++i) desktop->frame(kFrame);
        return done();
    }
    SceneObject& at(const std::string& path) {
        SceneObject* o = engine->scene().find(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    /// Frames until `done` as until(), with nothing drawn: for waits whose pictures the case does
    /// not look at.
    bool untilUnseen(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame) && !done(); ++i) desktop->stepUnseen(kFrame);
        return done();
    }
    bool shown(const std::string& path) {
        SceneObject* o = engine->scene().find(path);
        return o != nullptr && o->shownInTree();
    }
    /// Level 1 loaded (the hero in the pound's lot, tests/support/game_scene.h) and played through its intro until the objective dialog shows (wrap in
    /// ASSERT_NO_FATAL_FAILURE). The intro's frames are not drawn (the cases look at the play
    /// after it; drawing them in software was most of a case's time), all after it are.
    void openLevelOne() {
        skyrook::GameConstants::levelNo = 1;
        ASSERT_TRUE(Scenes::get().loadNow("GamePlay"));
        skyrook::testing::startLevelOneInThePoundLot(engine->scene());
        frames(2);
        ASSERT_TRUE(untilUnseen([&] { return shown("Canvas/ObjectiveDialog"); }, 30));
        frames(1);
    }
};

}  // namespace sky::desktop::testing
