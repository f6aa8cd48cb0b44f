// The game's own gameplay scene (content/scenes/gameplay.json), loaded through the scene loader and
// played: its content per level, its layout on the 1280 x 720 canvas, every level from its set-up
// to the level-complete screen, the sound names and the mute, the loading panel and the ad SDK.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scenes.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/input/virtual_axes.h"
#include "engine/ui/graphics.h"
#include "engine/ui/key_map.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ad_manager.h"
#include "game/frontend/loading_script.h"
#include "game/frontend/sound_manger_script.h"
#include "game/game_runtime.h"
#include "game/outcome/countdown.h"
#include "game/outcome/game_over_script.h"
#include "game/play/finish_point.h"
#include "game/play/game_play_script.h"
#include "game/powers/intelligent_distance_calculator.h"
#include "game/presentation/cut_scene.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"
#include "game/state/level_constants.h"
#include "kits/ads/ad_mediation_manager.h"
#include "kits/character/third_person_camera.h"
#include "kits/vehicle/vehicle_model.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_scene.h"

using namespace skyrook;
using sky::AudioRequest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const std::string kObjective = "Canvas/ObjectiveDialog";
const std::string kResult = "Canvas/GameOver_UI";

/// Objects of `root`'s tree (root included) for which `pick` holds, in tree order.
std::vector<sky::SceneObject*> collect(sky::SceneObject& root, const std::function<bool(sky::SceneObject&)>& pick) {
    std::vector<sky::SceneObject*> out;
    std::function<void(sky::SceneObject&)> walk = [&](sky::SceneObject& o) {
        if (pick(o)) out.push_back(&o);
        for (sky::SceneObject* child : o.children()) walk(*child);
    };
    walk(root);
    return out;
}

bool overlaps(const sky::Rect& a, const sky::Rect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

bool inside(const sky::Rect& inner, const sky::Rect& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max().x <= outer.max().x &&
           inner.max().y <= outer.max().y;
}

class GamePlaySceneTest : public GameStateTest {
protected:
    void TearDown() override {
        engine.reset();
        GameStateTest::TearDown();
    }

    /// A new process on the game's content with in-memory saved values, straight into `level`.
    void open(int level) {
        engine.reset();
        ASSERT_TRUE(skyrook::testing::openGamePlay(engine, level));
        frames(2);  // the first frame sets the level up
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->tick(kFrame);
    }
    /// Runs frames until `done` holds, at most `seconds` of play; false when it never did.
    bool until(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame) && !done(); ++i) engine->tick(kFrame);
        return done();
    }
    /// Runs frames, giving the background loader real time, until a pending scene switch is done.
    bool untilLoaded() {
        for (int i = 0; i < 5000 && sky::Scenes::get().pending(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine->tick(kFrame);
        }
        return !sky::Scenes::get().pending();
    }
    sky::SceneObject& at(const std::string& path) {
        sky::SceneObject* o = engine->scene().find(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    bool shown(const std::string& path) { return at(path).shownInTree(); }
    const std::string& textOf(const std::string& path) { return at(path).get<sky::Text>()->text; }
    /// A real click through the UI, as a finger would give it.
    void click(const std::string& path) {
        auto* ui = engine->module<sky::UiSystem>();
        ASSERT_TRUE(ui->click(at(path))) << path << ": " << ui->lastError();
        frames(1);
    }
    GamePlayScript& play() { return *GameManager::_Instence->_gamePlayScript; }
    sky::SceneObject& levelObject(int level) { return *play().LevelsObject.at(static_cast<size_t>(level - 1)); }
    std::vector<sky::SceneObject*> cars(int level) {
        return collect(levelObject(level), [](sky::SceneObject& o) { return o.compareTag("car"); });
    }
    std::vector<sky::SceneObject*> finishPoints(int level) {
        return collect(levelObject(level), [](sky::SceneObject& o) { return o.get<FinishPoint>() != nullptr; });
    }
    /// Through the intro and the wake-up to the objective, then OK.
    void startPlaying() {
        ASSERT_TRUE(until([&] { return shown(kObjective); }, 30)) << "no objective dialog after the intro";
        click(kObjective + "/Box/OkButton");
        ASSERT_TRUE(GameConstants::isGameStarted);
    }

    std::unique_ptr<sky::Engine> engine;
    sky::CapturingLog log;
};

// ---- content ---------------------------------------------------------------------------------

TEST_F(GamePlaySceneTest, LoadsWithEveryPartTheLevelLoopUsesAndNoErrors) {
    open(1);
    ASSERT_NE(GameManager::_Instence.tryGet(), nullptr);
    GameManager& r = *GameManager::_Instence;
    EXPECT_EQ(&r.object(), &at("GameManager"));
    const std::vector<std::pair<const char*, bool>> filled = {
        {"_vTPCamera", r._vTPCamera.tryGet() != nullptr},
        {"_gamePlayScript", r._gamePlayScript.tryGet() != nullptr},
        {"_gameOverScript", r._gameOverScript.tryGet() != nullptr},
        {"_tpsPlayerContoller", r._tpsPlayerContoller.tryGet() != nullptr},
        {"tpsPlayerController", r.tpsPlayerController.tryGet() != nullptr},
        {"_loadingScript", r._loadingScript.tryGet() != nullptr},
        {"_soundManager", r._soundManager.tryGet() != nullptr},
        {"IntelligentDistance", r.IntelligentDistance.tryGet() != nullptr},
        {"timer", r.timer.tryGet() != nullptr},
        {"garabageCollector_UI", r.garabageCollector_UI.tryGet() != nullptr},
        {"player_UI", r.player_UI.tryGet() != nullptr},
        {"gameOver_UI", r.gameOver_UI.tryGet() != nullptr},
        {"loading_UI", r.loading_UI.tryGet() != nullptr},
        {"pauseDialog_UI", r.pauseDialog_UI.tryGet() != nullptr},
        {"rateUs_UI", r.rateUs_UI.tryGet() != nullptr},
        {"reviveDialog_UI", r.reviveDialog_UI.tryGet() != nullptr},
        {"arrow_UI", r.arrow_UI.tryGet() != nullptr},
        {"flyingControls", r.flyingControls.tryGet() != nullptr},
        {"playerControls", r.playerControls.tryGet() != nullptr},
        {"tpsCamera", r.tpsCamera.tryGet() != nullptr},
        {"pauseButton", r.pauseButton.tryGet() != nullptr},
        {"dishUI", r.dishUI.tryGet() != nullptr},
        {"heroAction_Button", r.heroAction_Button.tryGet() != nullptr},
        {"pause_Button", r.pause_Button.tryGet() != nullptr},
        {"action_Button", r.action_Button.tryGet() != nullptr},
        {"GO_Next_Button", r.GO_Next_Button.tryGet() != nullptr},
        {"cash_Text", r.cash_Text.tryGet() != nullptr},
    };
    for (const auto& [field, isFilled] : filled) EXPECT_TRUE(isFilled) << field;
    // Both hero handles name the hero; the gameplay camera is the main camera.
    EXPECT_EQ(r._tpsPlayerContoller.tryGet(), r.tpsPlayerController.tryGet());
    EXPECT_TRUE(r._tpsPlayerContoller->object().compareTag("Player"));
    EXPECT_TRUE(r.tpsCamera->compareTag("MainCamera"));
    EXPECT_NE(r.tpsCamera->get<sky::Camera>(), nullptr);
    EXPECT_EQ(r.pauseButton.tryGet(), r.pause_Button.tryGet());
    // The loading panel loads nothing by itself: only callers name a scene.
    EXPECT_EQ(r._loadingScript->SceneName, "");
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(GamePlaySceneTest, EveryLevelHoldsAFinishPointAndTheCarsItNeeds) {
    open(1);
    GamePlayScript& p = play();
    for (const auto* list : {&p.LevelsObject, &p.LevelSpawnPoint, &p.EnemiesPostion, &p.levelEnemies}) {
        ASSERT_EQ(list->size(), 10u);
        for (const auto& entry : *list) EXPECT_NE(entry.tryGet(), nullptr);
    }
    EXPECT_EQ(p.policeStars.size(), 3u);
    EXPECT_GE(p.trail.size(), 4u);
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const size_t i = static_cast<size_t>(level - 1);
        sky::SceneObject& site = levelObject(level);
        EXPECT_EQ(site.shownSelf(), level == 1);  // only the level in play is shown
        for (const auto* list : {&p.LevelSpawnPoint, &p.EnemiesPostion, &p.levelEnemies})
            EXPECT_EQ((*list)[i]->parent(), &site);

        const auto finishes = finishPoints(level);
        ASSERT_FALSE(finishes.empty());
        for (sky::SceneObject* f : finishes) {
            auto* volume = f->get<sky::BoxCollider>();
            ASSERT_NE(volume, nullptr);
            EXPECT_TRUE(volume->isTrigger());
        }
        const auto levelCars = cars(level);
        EXPECT_EQ(static_cast<int>(levelCars.size()), LevelConstants::totalEnemyKill[i]);
        // Where each level's targets start from the nearest finish point, in metres: close on
        // level 1, longer shoves later on, far on the getaway levels (the van of level 4 stands
        // on the street).
        constexpr float kNearest[10][2] = {{5, 15}, {18, 30}, {15, 25}, {5, 30}, {12, 22},
                                           {225, 235}, {10, 20}, {15, 28}, {12, 22}, {8, 18}};
        for (sky::SceneObject* car : levelCars) {
            EXPECT_NE(car->get<sky::RigidBody>(), nullptr);
            EXPECT_NE(car->get<sky::BoxCollider>(), nullptr);
            // The city's vehicle models, with their wheels, but for the bundles of boxes of level 5.
            if (level == 5) {
                EXPECT_NE(car->get<sky::MeshRenderer>(), nullptr) << car->path();
            } else {
                const auto* model = car->get<sky::VehicleModel>();
                ASSERT_NE(model, nullptr) << car->path() << " is no vehicle";
                EXPECT_NE(model->model, sky::VehicleModelKind::Motorbike) << car->path();
                if (level == 1) {  // the level in play has built its look: body and wheels
                    EXPECT_NE(model->bodyRenderer(), nullptr) << car->path() << " shows no body";
                    EXPECT_NE(car->find("Wheel"), nullptr) << car->path() << " has no wheels";
                }
            }
            float d = 1e9f;
            for (sky::SceneObject* f : finishes) d = std::min(d, glm::distance(car->position(), f->position()));
            EXPECT_GT(d, kNearest[i][0]) << car->path();
            EXPECT_LT(d, kNearest[i][1]) << car->path();
        }
    }
}

TEST_F(GamePlaySceneTest, TheIntroToursTheCurrentLevelsOwnSiteAndEndsOnItsGangsters) {
    for (int level = 1; level <= 10; ++level) {
        open(level);
        const CutScene& cut = *at("Intro").get<CutScene>();
        const sky::Vec3 site = levelObject(level).position();
        const auto nearSite = [&](const sky::SceneObject& o) {
            const sky::Vec3 d = o.position() - site;
            return std::hypot(d.x, d.z) < 40;  // over the lot or just beside it
        };
        ASSERT_EQ(cut.cameraViewPostion.size(), 7u) << "level " << level;
        ASSERT_EQ(cut.cameraLeser.size(), 6u) << "level " << level;
        for (const auto& view : cut.cameraViewPostion) EXPECT_TRUE(nearSite(*view)) << view->path();
        for (const auto& laser : cut.cameraLeser) {
            EXPECT_TRUE(nearSite(*laser)) << laser->path();
            EXPECT_FALSE(laser->shownSelf()) << laser->path() << " shows before its shot";
        }
        EXPECT_LT(glm::distance(at("Intro/IntroCamera").position(), cut.cameraViewPostion[0]->position()), 1.0f)
            << "level " << level << ": the camera starts elsewhere";
        if (level != 3) continue;
        // One whole intro: every shot is over the site, and the last look is at the gangsters.
        ASSERT_TRUE(until([&] { return !shown("Intro"); }, 24));
        for (const auto& laser : cut.cameraLeser) EXPECT_TRUE(laser->shownSelf()) << laser->path();
        EXPECT_LT(glm::distance(at("Intro/IntroCamera").position(), play().EnemiesPostion[2]->position()), 2.0f);
        EXPECT_TRUE(shown("GameplayCamera"));
    }
    EXPECT_EQ(log.errors(), 0);
}

/// A drawn part's bounds in `frame`'s space: its mesh's corners carried there.
struct Bounds {
    sky::Vec3 min{1e9f}, max{-1e9f};
};
Bounds boundsIn(const sky::SceneObject& frame, const sky::SceneObject& part) {
    const auto* mesh = part.get<sky::MeshRenderer>();
    const bool tall = mesh->mesh == sky::MeshShape::Cylinder || mesh->mesh == sky::MeshShape::Capsule;
    const sky::Vec3 half{0.5f, tall ? 1.0f : 0.5f, 0.5f};
    Bounds b;
    for (int corner = 0; corner < 8; ++corner) {
        const sky::Vec3 local{corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y, corner & 4 ? half.z : -half.z};
        const sky::Vec3 p = frame.inverseTransformPoint(part.transformPoint(local));
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}
/// Ground distance from the segment a..b to a box's footprint (0 where they meet).
float groundDistance(sky::Vec3 a, sky::Vec3 b, const Bounds& box) {
    float nearest = 1e9f;
    for (int i = 0; i <= 100; ++i) {
        const sky::Vec3 p = a + (b - a) * (static_cast<float>(i) / 100);
        const float dx = std::max({box.min.x - p.x, 0.0f, p.x - box.max.x});
        const float dz = std::max({box.min.z - p.z, 0.0f, p.z - box.max.z});
        nearest = std::min(nearest, std::hypot(dx, dz));
    }
    return nearest;
}

TEST_F(GamePlaySceneTest, FinishPointsAreDressedAsTheirPlacesWithNothingSolidInTheCarsWay) {
    open(1);
    const char* places[] = {"PoundDressing", "PoundDressing",    "PierDressing",         "BankYardDressing", "CrusherDressing",
                            "ParkClearingDressing", "BackLotDressing", "CarParkDressing", "CrusherDressing", "SubstationDressing"};
    constexpr float kVolumeHeight = 3;   // the finish point's trigger stands 3 m high
    constexpr float kCarHalfWidth = 1.2f;  // a car shoved in, with a little room
    for (int level = 1; level <= 10; ++level) {
        const std::string path = "Levels/Level" + std::to_string(level) + "/" + places[level - 1];
        sky::SceneObject& dressing = at(path);
        sky::SceneObject& finish = *finishPoints(level).at(0);
        EXPECT_LT(glm::distance(dressing.position(), finish.position()), 0.01f) << path;
        const auto drawn = collect(dressing, [](sky::SceneObject& o) { return o.get<sky::MeshRenderer>() != nullptr; });
        EXPECT_GE(drawn.size(), 5u) << path;
        EXPECT_TRUE(collect(dressing, [](sky::SceneObject& o) { return o.get<sky::Collider>() != nullptr; }).empty())
            << path << " has something solid";
        // Nothing stands in the point or in the way of a car shoved from its place to the point:
        // a part there lies flat on the ground or hangs above the volume.
        for (sky::SceneObject* part : drawn) {
            const Bounds b = boundsIn(finish, *part);
            if (b.max.y < 0.1f || b.min.y > kVolumeHeight) continue;
            const bool inThePoint = b.min.x < 3 && b.max.x > -3 && b.min.z < 3 && b.max.z > -3;
            EXPECT_FALSE(inThePoint) << part->path() << " stands in the finish point";
            for (sky::SceneObject* car : cars(level))
                EXPECT_GT(groundDistance(finish.inverseTransformPoint(car->position()), {0, 0, 0}, b), kCarHalfWidth)
                    << part->path() << " stands in the way of " << car->path();
        }
    }
}

TEST_F(GamePlaySceneTest, TextsAreReadableAndControlsBigEnoughToTouch) {
    open(1);
    sky::SceneObject& canvas = at("Canvas");
    for (sky::SceneObject* o : collect(canvas, [](sky::SceneObject& x) { return x.get<sky::Text>() != nullptr; }))
        EXPECT_GE(o->get<sky::Text>()->fontSize, 24) << o->path();
    for (sky::SceneObject* o : collect(canvas, [](sky::SceneObject& x) { return x.get<sky::Button>() != nullptr; })) {
        const sky::Rect r = o->get<sky::UiRect>()->canvasRect();
        EXPECT_GE(r.size.x, 80.0f) << o->path();
        EXPECT_GE(r.size.y, 60.0f) << o->path();
        EXPECT_TRUE(inside(r, {{0, 0}, sky::canvasSize})) << o->path();
    }
}

TEST_F(GamePlaySceneTest, DialogsAreCentredAndTheirPartsDoNotOverlap) {
    open(1);
    const sky::Vec2 centre = sky::canvasSize * 0.5f;
    for (const char* box : {"Canvas/ObjectiveDialog/Box", "Canvas/InventoryHint/Box", "Canvas/PauseDialog/Box",
                            "Canvas/PauseDialog/QuitConfirm/Box", "Canvas/GameOver_UI/Box", "Canvas/RateUs_UI/Box",
                            "Canvas/ReviveDialog_UI/Box"}) {
        SCOPED_TRACE(box);
        const sky::Rect outer = at(box).get<sky::UiRect>()->canvasRect();
        EXPECT_EQ(outer.center(), centre);
        EXPECT_TRUE(inside(outer, {{0, 0}, sky::canvasSize}));
        const auto& parts = at(box).children();
        for (size_t a = 0; a < parts.size(); ++a) {
            const sky::Rect ra = parts[a]->get<sky::UiRect>()->canvasRect();
            EXPECT_TRUE(inside(ra, outer)) << parts[a]->name();
            for (size_t b = a + 1; b < parts.size(); ++b)
                EXPECT_FALSE(overlaps(ra, parts[b]->get<sky::UiRect>()->canvasRect()))
                    << parts[a]->name() << " and " << parts[b]->name();
        }
    }
}

TEST_F(GamePlaySceneTest, HudPartsKeepApartInsideTheCanvas) {
    open(1);
    // The HUD's own pieces (full-canvas containers left out), as they sit before anything moves them.
    std::vector<sky::SceneObject*> parts;
    for (const char* root : {"Canvas/HUD/Player_UI", "Canvas/HUD/Arrow_UI"})
        for (sky::SceneObject* child : at(root).children())
            if (child->get<sky::UiRect>()->canvasRect().size != sky::canvasSize && child->name() != "Marker")
                parts.push_back(child);
    parts.push_back(&at("Canvas/HUD/PauseButton"));
    for (size_t a = 0; a < parts.size(); ++a) {
        const sky::Rect ra = parts[a]->get<sky::UiRect>()->canvasRect();
        EXPECT_TRUE(inside(ra, {{0, 0}, sky::canvasSize})) << parts[a]->path();
        for (size_t b = a + 1; b < parts.size(); ++b)
            EXPECT_FALSE(overlaps(ra, parts[b]->get<sky::UiRect>()->canvasRect()))
                << parts[a]->path() << " and " << parts[b]->path();
    }
    // The arrow's marker is placed at canvas points: anchored at the lower-left of a full canvas.
    sky::SceneObject& marker = at("Canvas/HUD/Arrow_UI/Marker");
    marker.get<sky::UiRect>()->setAnchoredPosition({300, 200});
    EXPECT_EQ(marker.get<sky::UiRect>()->canvasRect().center(), sky::Vec2(300, 200));
}

// ---- the level loop --------------------------------------------------------------------------

TEST_F(GamePlaySceneTest, EveryLevelCompletesOnceWhenItsCarsReachTheFinishPoint) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        skyrook::testing::restoreStatics();
        open(level);
        EXPECT_TRUE(levelObject(level).shownSelf());
        EXPECT_EQ(textOf("Canvas/HUD/Player_UI/CashPanel/CashText"), "$0");
        startPlaying();
        EXPECT_EQ(textOf(kObjective + "/Box/DayText"), "Day " + std::to_string(level));

        const auto levelCars = cars(level);
        const sky::Vec3 finish = finishPoints(level).front()->position();
        // Each counted car is parked: the sound manager's parking cue, once per car.
        sky::AudioSystem::get().clearRequests();
        const auto parkingCues = [] {
            const auto& asked = sky::AudioSystem::get().requests();
            return std::count_if(asked.begin(), asked.end(), [](const AudioRequest& r) {
                return r.kind == AudioRequest::Kind::OneShot && r.source == "SoundManager" && r.clip == "parkingComplete";
            });
        };
        for (size_t c = 0; c < levelCars.size(); ++c) {
            EXPECT_FALSE(GameConstants::levelComplete) << "before car " << c + 1;
            levelCars[c]->setPosition(finish + sky::Vec3(2.0f * static_cast<float>(c) - 2, 1, 0));
            ASSERT_TRUE(until([&] { return play().hitCount == static_cast<int>(c) + 1; }, 1)) << "car " << c + 1;
            EXPECT_EQ(parkingCues(), static_cast<long>(c) + 1) << "car " << c + 1;
        }
        EXPECT_TRUE(GameConstants::levelComplete);
        ASSERT_TRUE(until([&] { return shown(kResult); }, 3));
        const int paid = LevelConstants::totalPenniesToCollect[static_cast<size_t>(level - 1)];
        EXPECT_EQ(textOf(kResult + "/Box/Title"), "LeveL COMPLETE");
        EXPECT_EQ(sky::Prefs::getInt("cash"), paid);
        EXPECT_EQ(textOf(kResult + "/Box/TotalCashText"), std::to_string(paid));
        EXPECT_EQ(GameConstants::levelNo, level + 1);
        EXPECT_EQ(sky::Prefs::getInt("unlocklevel"), level + 1);
        EXPECT_EQ(shown(kResult + "/Box/NextButton"), level < 10);

        // A car made countable again and driven back in changes nothing: the level is done.
        levelCars.front()->setTag("car");
        levelCars.front()->setPosition(finish + sky::Vec3(0, 1, 30));
        frames(5);
        levelCars.front()->setPosition(finish + sky::Vec3(0, 1, 0));
        frames(200);
        EXPECT_EQ(sky::Prefs::getInt("cash"), paid);
        EXPECT_EQ(GameConstants::levelNo, level + 1);
        EXPECT_EQ(parkingCues(), static_cast<long>(levelCars.size()));
    }
}

TEST_F(GamePlaySceneTest, TheNextButtonLoadsTheAdvancedLevelTwoSecondsLater) {
    open(6);
    startPlaying();
    cars(6).front()->setPosition(finishPoints(6).front()->position() + sky::Vec3(0, 1, 0));
    ASSERT_TRUE(until([&] { return shown(kResult); }, 3));
    GameManager* before = GameManager::_Instence.tryGet();
    click(kResult + "/Box/NextButton");
    EXPECT_TRUE(shown("Canvas/Loading_UI"));
    frames(static_cast<int>(1.9f / kFrame));
    EXPECT_EQ(GameManager::_Instence.tryGet(), before);
    EXPECT_FALSE(sky::Scenes::get().pending());
    // The wait ends at 2 s; the background load then takes what real time it needs.
    ASSERT_TRUE(until([&] { return sky::Scenes::get().pending() || GameManager::_Instence.tryGet() != before; }, 0.2f));
    ASSERT_TRUE(untilLoaded());
    frames(1);
    EXPECT_EQ(GameConstants::levelNo, 7);
    EXPECT_TRUE(levelObject(7).shownSelf());
    EXPECT_FALSE(levelObject(6).shownSelf());
}

TEST_F(GamePlaySceneTest, TheLoadingPanelCountsUpButLeavesLoadingToItsCaller) {
    open(1);
    at("Canvas/Loading_UI").show();  // as a result button shows it before loading by itself
    GameManager* registry = GameManager::_Instence.tryGet();
    frames(static_cast<int>(4 / kFrame));
    EXPECT_EQ(textOf("Canvas/Loading_UI/PercentageText"), "100%");
    EXPECT_EQ(textOf("Canvas/Loading_UI/LoadingText"), "Almost there...");
    EXPECT_FALSE(sky::Scenes::get().pending());
    EXPECT_EQ(GameManager::_Instence.tryGet(), registry);
}

// ---- sounds ----------------------------------------------------------------------------------

TEST_F(GamePlaySceneTest, EverySoundNamePlaysItsClipTheWayItShould) {
    open(1);
    SoundMangerScript& sound = *GameManager::_Instence->_soundManager;
    sky::AudioSystem& audio = sky::AudioSystem::get();
    const std::string main = "SoundManager", music = "SoundManager/GamePlayMusic", jingles = "SoundManager/GameOverAudio";
    using K = AudioRequest::Kind;
    struct Case {
        const char* name;
        std::vector<AudioRequest> asked;
    };
    const std::vector<Case> cases = {
        {"buttonClick", {{K::OneShot, main, "buttonClick", 1}}},
        {"coincollect", {{K::OneShot, main, "coincollect", 1}}},
        {"parkingComplete", {{K::OneShot, main, "parkingComplete", 1}}},
        {"successfullyPurchased", {{K::OneShot, main, "successfullyPurchased", 1}}},
        {"timerWarning", {{K::OneShot, main, "timerWarning", 1}}},
        {"xpIncreament", {{K::OneShot, main, "xpIncreament", 1}}},
        {"xpDecreament", {{K::OneShot, main, "xpDecreament", 1}}},
        {"mainmenu", {{K::Play, main, "mainmenu", 0.6f}}},
        {"selection", {{K::Play, main, "selection", 0.6f}}},
        {"levelComplete", {{K::Stop, main, "", 0}, {K::Volume, music, "", 0.4f}, {K::Play, jingles, "levelComplete", 0.4f}}},
        {"levelFailed", {{K::Stop, main, "", 0}, {K::Volume, music, "", 0.4f}, {K::Play, jingles, "levelFailed", 0.4f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio.clearRequests();
        sound.PlayAudioClip(c.name);
        // Giving a source another clip stops its old one first; what counts is what plays, and
        // the jingles' stop of the main source.
        std::vector<AudioRequest> asked = audio.requests();
        const bool jingle = c.asked.front().kind == K::Stop;
        std::erase_if(asked, [&](const AudioRequest& r) { return r.kind == K::Stop && !(jingle && r.source == main); });
        EXPECT_EQ(asked, c.asked);
    }
    // Names differ from those only by case, or are not sound names at all: nothing plays.
    for (const char* other : {"CoinCollect", "Coincollect", "", "seatBelt"}) {
        audio.clearRequests();
        log.clear();
        sound.PlayAudioClip(other);
        EXPECT_TRUE(audio.requests().empty()) << other;
        EXPECT_TRUE(log.contains("There is no audio Clip to play")) << other;
    }
}

// The button says whether sound is on, and the lamp beside it shows it, at every opening and tap.
TEST_F(GamePlaySceneTest, ThePauseDialogSoundButtonMutesEverythingUntilPressedAgainAndShowsWhichItIs) {
    open(1);
    play().PauseButton_OnClick();
    frames(1);
    const std::string soundButton = "Canvas/PauseDialog/Box/SoundButton";
    auto label = [&] { return at(soundButton + "/Label").get<sky::Text>()->text; };
    auto lamp = [&] { return at("Canvas/PauseDialog/Box/SoundButton/Lamp").get<sky::Image>()->color; };
    EXPECT_EQ(label(), "Sound: On");
    const sky::Color on = lamp();
    click(soundButton);
    EXPECT_TRUE(SoundMangerScript::AudioOn_OFF);
    EXPECT_EQ(sky::AudioListener::volume(), 0.0f);
    EXPECT_EQ(label(), "Sound: Off");
    EXPECT_LT(lamp().g, on.g - 0.3f) << "the lamp stays lit with the sound off";
    // The mute outlives the scene: a restart stays silent, and the dialog opens saying so.
    ASSERT_TRUE(sky::Scenes::get().loadNow("GamePlay"));
    frames(2);
    EXPECT_EQ(sky::AudioListener::volume(), 0.0f);
    play().PauseButton_OnClick();
    frames(1);
    EXPECT_EQ(label(), "Sound: Off");
    click(soundButton);
    EXPECT_FALSE(SoundMangerScript::AudioOn_OFF);
    EXPECT_EQ(sky::AudioListener::volume(), 1.0f);
    EXPECT_EQ(label(), "Sound: On");
    EXPECT_EQ(lamp(), on);
}

// ---- ads -------------------------------------------------------------------------------------

TEST_F(GamePlaySceneTest, OpenedFirstItBringsTheAdSdkThatLaterLoadsKeep) {
    open(1);
    sky::AdMediationManager* ads = sky::AdMediationManager::current();
    ASSERT_NE(ads, nullptr);
    EXPECT_TRUE(ads->initialised());
    EXPECT_TRUE(until([] { return GameOverScript::isRewardedLoaded; }, 2));
    ASSERT_TRUE(sky::Scenes::get().loadNow("GamePlay"));
    frames(2);
    EXPECT_EQ(sky::AdMediationManager::current(), ads);
    const auto managers = collect(at("AdMediation"), [](sky::SceneObject& o) { return o.get<sky::AdMediationManager>() != nullptr; });
    EXPECT_EQ(managers.size(), 1u);
    int named = 0;
    for (sky::SceneObject* root : engine->scene().roots()) named += root->name() == "AdMediation";
    EXPECT_EQ(named, 1);
}

}  // namespace

// ---- the desktop's keys on the scene (the key map is headless) ----------------------------------

// Walking with W releases the laser as the on-screen stick does; F held on the laser and the HUD
// hidden under it (the dish view) lets go of the beam instead of leaving it on.
TEST_F(GamePlaySceneTest, TheGamesKeysWalkWithTheStickAndLetGoOfTheLaser) {
    open(1);
    startPlaying();
    std::string error;
    auto keys = sky::KeyMap::load(std::string(SKYROOK_CONTENT_DIR) + "/config/keymap.json", error);
    ASSERT_TRUE(keys) << error;
    auto frame = [&](int n) {
        for (int i = 0; i < n; ++i) {
            keys->beforeFrame(*engine);
            engine->tick(kFrame);
        }
    };
    sky::SceneObject& beam = *play().leser;
    keys->keyDown("F", *engine);
    frame(40);
    ASSERT_TRUE(beam.shownSelf()) << "F held shows the laser";
    keys->keyDown("W", *engine);
    frame(2);
    EXPECT_FALSE(beam.shownSelf()) << "walking kept the laser on";
    EXPECT_GT(sky::VirtualAxes::value("Vertical"), 0.9f) << "W walks forward through the stick";
    keys->keyUp("W", *engine);
    keys->keyUp("F", *engine);
    frame(40);
    EXPECT_EQ(sky::VirtualAxes::value("Vertical"), 0.0f);

    keys->keyDown("F", *engine);
    frame(40);
    ASSERT_TRUE(beam.shownSelf());
    GameManager::_Instence->player_UI->hide();  // what the dish view does
    frame(40);
    EXPECT_TRUE(beam.shownSelf()) << "hiding the laser's button under F let go of the laser";
    keys->keyUp("F", *engine);
    frame(40);
    EXPECT_FALSE(beam.shownSelf()) << "F's release did not let go of the hidden laser";
    EXPECT_EQ(log.errors(), 0);
}

// The pause's interstitial comes up over the pause dialog. While it is on screen the level stands
// still (and the window lets no press through to the dialog); once it has gone the dialog is
// there, and Resume plays the level again from the next frame, with nothing held.
TEST_F(GamePlaySceneTest, ThePauseAdHoldsTheLevelOnlyWhileItShowsAndResumePlaysAtOnce) {
    open(1);
    startPlaying();
    sky::AdMediationManager& ads = *sky::AdMediationManager::current();
    ads.behaviour.interstitial.loadSeconds = 0;  // shown for the game's own 3 s of real time
    AdManager::Load_Interstitial(AdManager::interstitial_GO);
    frames(2);
    // Frames in real time, for the ad network's real-time delays.
    const auto realUntil = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            engine->tick(kFrame);
        }
        return done();
    };

    play().PauseButton_OnClick();
    frames(2);
    ASSERT_TRUE(ads.state().interstitial) << "the pause showed no interstitial";
    EXPECT_EQ(ads.state().interstitial->adUnit, AdManager::interstitial_GO);
    EXPECT_TRUE(shown("Canvas/PauseDialog"));
    const double pausedAt = sky::Time::time();
    frames(3);
    EXPECT_TRUE(engine->gameTimeHeld());
    EXPECT_EQ(sky::Time::time(), pausedAt) << "the level ran under the ad";

    ASSERT_TRUE(realUntil([&] { return !ads.state().interstitial.has_value(); })) << "the ad never ended";
    frames(1);
    EXPECT_FALSE(engine->gameTimeHeld());
    EXPECT_TRUE(shown("Canvas/PauseDialog"));
    EXPECT_TRUE(GameConstants::isGamePause);

    play().ResumeButton_OnClick();
    const double resumedAt = sky::Time::time();
    frames(3);
    EXPECT_FLOAT_EQ(static_cast<float>(sky::Time::time() - resumedAt), 3 * kFrame);
    EXPECT_FALSE(GameConstants::isGamePause);
}

// Straight into a level (`--scene GamePlay`): the ad SDK initialises on the first frame, after the
// gameplay controller asked to hide the banner; the banner it then creates stays hidden in play.
TEST_F(GamePlaySceneTest, OpenedFirstTheLevelKeepsTheBannerHidden) {
    open(1);
    ASSERT_TRUE(until([] { return sky::AdMediationManager::current() && !sky::AdMediationManager::current()->state().banners.empty() &&
                                  sky::AdMediationManager::current()->state().banners.front().loaded; },
                      5));
    frames(10);
    for (const sky::BannerView& banner : sky::AdMediationManager::current()->state().banners)
        EXPECT_FALSE(banner.visible()) << banner.adUnit << " is up during play";
}

namespace {

/// The control paths of a key or gamepad table: every "press" and "hold", and the named extras.
std::vector<std::string> controlPaths(const std::string& file, std::initializer_list<const char*> extras) {
    std::ifstream in(std::string(SKYROOK_CONTENT_DIR) + "/config/" + file);
    const sky::Json json = sky::Json::parse(in, nullptr, true, true);
    std::vector<std::string> paths;
    for (const char* list : {"keys", "buttons"})
        if (json.contains(list))
            for (const sky::Json& entry : json[list])
                for (const char* kind : {"press", "hold"})
                    if (entry.contains(kind)) paths.push_back(entry[kind].get<std::string>());
    for (const char* extra : extras)
        if (json.contains(extra)) paths.push_back(json[extra].get<std::string>());
    return paths;
}

}  // namespace

// A misspelt path in the key or gamepad table would leave its key doing nothing, silently.
TEST_F(GamePlaySceneTest, EveryControlTheKeyAndGamepadTablesNameIsInTheGamesScenes) {
    std::vector<std::string> paths = controlPaths("keymap.json", {"stick", "pause"});
    const std::vector<std::string> pad = controlPaths("gamepad.json", {"lookArea"});
    paths.insert(paths.end(), pad.begin(), pad.end());
    std::set<std::string> found;
    open(1);
    for (const std::string& path : paths)
        if (engine->scene().find(path) != nullptr) found.insert(path);
    ASSERT_TRUE(sky::Scenes::get().loadNow("MainMenu"));
    frames(2);
    for (const std::string& path : paths)
        if (engine->scene().find(path) != nullptr) found.insert(path);
    for (const std::string& path : paths) EXPECT_TRUE(found.contains(path)) << path << " is in no scene of the game";
}

// What the desktop does when its window loses focus: the key map's pause control, tapped where a
// tap would reach it, pauses a running level and does nothing before the level runs or once paused.
TEST_F(GamePlaySceneTest, TheKeyMapsPauseControlPausesOnlyARunningLevel) {
    open(1);
    std::string error;
    auto keys = sky::KeyMap::load(std::string(SKYROOK_CONTENT_DIR) + "/config/keymap.json", error);
    ASSERT_TRUE(keys) << error;
    EXPECT_EQ(keys->pause(*engine), nullptr) << "the intro was paused";
    startPlaying();
    frames(2);
    // The gamepad's right stick drags from the look area's centre: nothing may cover it in play.
    const std::vector<std::string> lookArea = controlPaths("gamepad.json", {"lookArea"});
    ASSERT_FALSE(lookArea.empty());
    EXPECT_NE(keys->reachable(lookArea.back(), *engine), nullptr) << lookArea.back() << " is covered at its centre";
    ASSERT_NE(keys->pause(*engine), nullptr);
    frames(2);
    EXPECT_TRUE(GameConstants::isGamePause);
    EXPECT_TRUE(shown("Canvas/PauseDialog"));
    EXPECT_EQ(keys->pause(*engine), nullptr) << "paused twice";
}
