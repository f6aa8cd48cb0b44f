#pragma once
// A small gameplay scene built in code: the registry, the gameplay controller with ten levels
// (content, spawn point and enemy each), the HUD panels the controller and the result screens use,
// the hero, the objective arrow, the loading overlay, two finish points and the ad SDK's manager.
// Cars are bodies with a box that tests move into a finish point.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_player.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "game/ads/ad_manager.h"
#include "game/frontend/loading_script.h"
#include "game/frontend/sound_manger_script.h"
#include "game/outcome/game_over_script.h"
#include "game/play/finish_point.h"
#include "game/play/game_play_script.h"
#include "game/powers/intelligent_distance_calculator.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/game_constants.h"
#include "kits/ads/ad_mediation_manager.h"
#include "tests/support/game_fixture.h"

namespace skyrook {
class GameManager;
}  // namespace skyrook

namespace skyrook::testing {

class GameplayWorld {
public:
    static constexpr float frameSeconds = 1.0f / 60.0f;

    sky::Engine engine;
    // Set by the constructor, unlike the pointers below, which stay null until build() has run.
    sky::AdMediationManager* ads = nullptr;
    GameManager* registry = nullptr;
    GamePlayScript* play = nullptr;
    TpsPlayerController* hero = nullptr;
    sky::MeshRenderer* heroLook = nullptr;
    IntelligentDistanceCalculator* arrow = nullptr;
    GameOverScript* gameOver = nullptr;
    LoadingScript* loading = nullptr;
    sky::AnimationPlayer* wakeUp = nullptr;
    // Filled in creation order, so level n sits at index n - 1 in levels, spawns and enemies.
    std::vector<sky::SceneObject*> levels, spawns, enemies, stars, finishes;

    /// Needs the game's statics restored first (the ad units are read from the game's content).
    GameplayWorld() {
        // With zero gravity, bodies stay where a test puts them instead of falling between frames.
        engine.addModule<sky::PhysicsWorld>().setGravity({0, 0, 0});
        engine.addModule<sky::AudioSystem>();
        engine.addModule<sky::Prefs>();
        // The SDK is initialised on its manager's first frame; only then are requests recorded.
        ads = &scene().create("AdSdk").add<sky::AdMediationManager>();
        // The units must be in place before the tick below, which is the manager's first frame.
        ads->adUnits = {AdManager::bannerAd_Id, AdManager::interstitial_MM, AdManager::interstitial_GO,
                        AdManager::RewardedVideo_ID};
        frames(1);
        // Drops whatever start-up recorded, so a test that reads adRequests() sees only what came
        // after construction.
        ads->clearRequests();
    }

    sky::Scene& scene() { return engine.scene(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.tick(frameSeconds);
    }
    // Adding a half rounds to the nearest frame: 0.11 s is about 6.6 frames and runs 7. Without
    // it, a quotient landing just under a whole number would lose a frame to truncation.
    void seconds(float s) { frames(static_cast<int>(s / frameSeconds + 0.5f)); }

    /// Builds the scene; the controller is created last, so its first frame is the next tick.
    void build();
    /// Builds the scene for level `level` and runs its first frame (the set-up).
    void startLevel(int level);

    sky::SceneObject* find(const std::string& path) { return engine.scene().find(path); }
    // The path must exist, since the result of find() is dereferenced without a check.
    sky::Text* text(const std::string& path) { return find(path)->get<sky::Text>(); }

    /// A car: a body with a 1 m box, tagged `tag`, parked at `position`.
    sky::SceneObject& car(const std::string& name, const std::string& tag, sky::Vec3 position) {
        sky::SceneObject& o = scene().create(name);
        o.setTag(tag);
        o.setPosition(position);
        // Switched off per body too, so a car stays put even if a test gives the world gravity.
        o.add<sky::RigidBody>().useGravity = false;
        o.add<sky::BoxCollider>();
        return o;
    }
    /// Teleports `o` into finish point `index` and lets the physics notice.
    void driveInto(sky::SceneObject& o, int index) {
        // Index 0 is FinishA at x = 100 and index 1 is FinishB at x = 200; call build() first, as
        // the index is not range-checked.
        o.setPosition(finishes[static_cast<size_t>(index)]->position());
        frames(2);
    }
    void driveOut(sky::SceneObject& o) {
        // 500 units up is far outside both finish boxes, which lie at height 0 and are 4 units a
        // side.
        o.setPosition({0, 500, 0});
        frames(2);
    }

    // Returned by value, so a list kept by a test does not change as later frames add requests.
    std::vector<sky::AdRequest> adRequests() const { return ads->requests(); }

private:
    // A null parent makes a root object. The name becomes a path segment for find(), so renaming a
    // panel means updating the lookups that use it.
    sky::SceneObject& panel(const std::string& name, sky::SceneObject* parent, bool shown = true) {
        sky::SceneObject& o = scene().create(name, parent);
        o.add<sky::UiRect>();
        o.setShown(shown);
        return o;
    }
    sky::Text& label(const std::string& name, sky::SceneObject* parent) {
        return panel(name, parent).add<sky::Text>();
    }

    void buildHud();
    void buildHero();
    void buildArrow();
    void buildOutcome();

    void buildLevels() {
        for (int n = 1; n <= 10; ++n) {
            const float f = static_cast<float>(n);
            levels.push_back(&scene().create("Level" + std::to_string(n)));
            // Levels start hidden, so a visible one was shown by the code under test.
            levels.back()->hide();
            spawns.push_back(&scene().create("Spawn" + std::to_string(n)));
            // Position and heading differ for every level, so a test can tell which spawn was
            // used. Level 3 spawns at (30, 1, -3) turned 90 degrees, with its enemy at (30, 0,
            // 40); level 10 reaches 300 degrees, still under a full turn.
            spawns.back()->setPosition({f * 10, 1, -f});
            spawns.back()->setEulerAngles({0, f * 30, 0});
            enemies.push_back(&scene().create("Enemy" + std::to_string(n)));
            enemies.back()->setPosition({f * 10, 0, 40});
        }
    }

    sky::SceneObject& finishPoint(const std::string& name, sky::Vec3 position) {
        sky::SceneObject& o = scene().create(name);
        o.setPosition(position);
        auto& box = o.add<sky::BoxCollider>();
        // A trigger reports overlap rather than acting as a solid obstacle, so a car can be placed
        // inside it.
        box.setTrigger(true);
        box.setSize({4, 4, 4});
        o.add<FinishPoint>();
        return o;
    }
};

inline void GameplayWorld::startLevel(int level) {
    // Set before build() so that the level number is already there when the controller runs its
    // first frame.
    GameConstants::levelNo = level;
    build();
    frames(1);
}

/// Fixture of the gameplay tests: a new world on the restored statics for every case.
class GameplayTest : public GameStateTest {
protected:
    void SetUp() override {
        // The base class goes first, because the world's constructor reads the ad units from the
        // statics.
        GameStateTest::SetUp();
        world_ = std::make_unique<GameplayWorld>();
    }
    void TearDown() override {
        // Reverse order of SetUp(): the world is destroyed before the base class cleans up.
        world_.reset();
        GameStateTest::TearDown();
    }
    GameplayWorld& world() { return *world_; }
    /// A new process: the statics as at start and a new world (table cases).
    GameplayWorld& fresh() {
        // The old world is destroyed before the statics are restored, so its teardown cannot alter
        // the restored values. References taken from world() earlier are dead after this, and the
        // new world still needs build() or startLevel().
        world_.reset();
        restoreStatics();
        world_ = std::make_unique<GameplayWorld>();
        return *world_;
    }

private:
    std::unique_ptr<GameplayWorld> world_;
};

}  // namespace skyrook::testing
