#include "app/auto_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/input/virtual_axes.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui_system.h"
#include "game/play/game_play_script.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/game_constants.h"
#include "game/state/game_manager.h"
#include "kits/character/hero_controller.h"
#include "kits/character/third_person_camera.h"

namespace skyrook {
namespace {

const std::string kLaserButton = "Canvas/HUD/Player_UI/PlayerControls/LaserButton";
constexpr float kReach = 18;           // metres from the hero within which the laser is used
constexpr float kAimDegrees = 1.5f;    // the laser goes on once the view is this close to the car
constexpr double kMissSeconds = 6;     // a laser on the car this long without a count: get closer

void collectCars(sky::SceneObject& o, std::vector<sky::SceneObject*>& out) {
    if (o.compareTag("car") && o.shownInTree()) out.push_back(&o);
    for (sky::SceneObject* child : o.children()) collectCars(*child, out);
}

float degrees(float radians) { return radians * 180.0f / 3.14159265f; }

void setAxis(const std::string& name, float value) {
    if (name.empty()) return;
    if (!sky::VirtualAxes::exists(name)) sky::VirtualAxes::registerAxis(name);
    sky::VirtualAxes::set(name, value);
}

}  // namespace

AutoPlayer::AutoPlayer(sky::Engine& engine, int first, int last, double levelSeconds)
    : engine_(engine), first_(first), last_(last), level_(first), levelSeconds_(levelSeconds) {}

bool AutoPlayer::click(const std::string& path) {
    if (engine_.realTime() < nextClickAt_) return false;
    sky::SceneObject* o = engine_.scene().find(path);
    if (o == nullptr || !o->shownInTree()) return false;
    auto* ui = engine_.module<sky::UiSystem>();
    if (ui == nullptr || !ui->click(*o)) return false;
    nextClickAt_ = engine_.realTime() + 0.5;
    return true;
}

void AutoPlayer::afterFrame() {
    if (finished_ || sky::Scenes::get().pending()) return;
    const std::string scene = sky::Scenes::get().currentName();
    if (scene == "MainMenu") inMenu();
    if (scene == "GamePlay") inLevel();
}

void AutoPlayer::inMenu() {
    sky::SceneObject* selection = engine_.scene().find("Canvas/LevelSelection");
    if (selection == nullptr || !selection->shownInTree()) {
        levelChosen_ = false;
        click("Canvas/MainMenu/PlayButton");
        return;
    }
    if (!levelChosen_) {
        levelChosen_ = click("Canvas/LevelSelection/Strip/" + std::to_string(level_));
        return;
    }
    click("Canvas/LevelSelection/StartButton");
}

void AutoPlayer::inLevel() {
    if (onResult_) {
        // The result screen of the last level stays until the next level is set up.
        if (GameConstants::levelComplete || GameConstants::levelFailed) {
            // A player asked to rate the game answers "later" and goes on.
            if (click("Canvas/RateUs_UI/Box/NoButton")) return;
            if (!click("Canvas/GameOver_UI/Box/NextButton")) click("Canvas/GameOver_UI/Box/MainMenuButton");
            return;
        }
        onResult_ = false;
    }
    if (levelStartedAt_ < 0) levelStartedAt_ = engine_.realTime();
    if (GameConstants::levelComplete) return finishLevel(true, "");
    if (GameConstants::levelFailed) return finishLevel(false, "the time ran out");
    if (engine_.realTime() - levelStartedAt_ > levelSeconds_) return finishLevel(false, "it took too long");
    if (click("Canvas/ObjectiveDialog/Box/OkButton")) return;
    if (GameConstants::isGameStarted && !GameConstants::isGamePause) playLevel();
}

void AutoPlayer::finishLevel(bool completed, const std::string& why) {
    stopControls();
    const double took = engine_.realTime() - levelStartedAt_;
    if (completed)
        std::printf("level %d: completed in %.1f s\n", level_, took);
    else
        std::printf("level %d: failed (%s) after %.1f s\n", level_, why.c_str(), took);
    std::fflush(stdout);
    levelStartedAt_ = -1;
    if (completed) ++completed_;
    if (!completed || level_ == last_) {
        finished_ = true;
        return;
    }
    ++level_;
    onResult_ = true;
}

void AutoPlayer::stopControls() {
    setLaser(false);
    for (const std::string* axis : {&lookX_, &lookY_, &moveX_, &moveY_}) setAxis(*axis, 0);
}

void AutoPlayer::setLaser(bool on) {
    if (on == (laserSince_ >= 0)) return;
    sky::SceneObject* button = engine_.scene().find(kLaserButton);
    auto* ui = engine_.module<sky::UiSystem>();
    if (button == nullptr || ui == nullptr) return;
    if (on ? ui->press(*button) : ui->release(*button)) laserSince_ = on ? engine_.realTime() : -1;
    if (!on) laserSince_ = -1;
}

void AutoPlayer::playLevel() {
    auto* registry = GameManager::_Instence.tryGet();
    auto* play = registry ? registry->_gamePlayScript.tryGet() : nullptr;
    auto* heroHandle = registry ? registry->_tpsPlayerContoller.tryGet() : nullptr;
    if (play == nullptr || heroHandle == nullptr) return;
    const int level = GameConstants::levelNo;
    if (level < 1 || static_cast<size_t>(level) > play->LevelsObject.size()) return;
    sky::SceneObject* content = play->LevelsObject[static_cast<size_t>(level - 1)].tryGet();
    if (content == nullptr) return;
    std::vector<sky::SceneObject*> cars;
    collectCars(*content, cars);
    sky::SceneObject& hero = heroHandle->object();
    if (cars.empty()) return stopControls();  // the last car is on its way in
    // The nearest car first.
    std::sort(cars.begin(), cars.end(), [&](sky::SceneObject* a, sky::SceneObject* b) {
        return glm::length(a->position() - hero.position()) < glm::length(b->position() - hero.position());
    });
    aimAndShoot(hero, *cars.front());
}

void AutoPlayer::aimAndShoot(sky::SceneObject& hero, sky::SceneObject& car) {
    auto* registry = GameManager::_Instence.tryGet();
    sky::ThirdPersonCamera* view = registry->_vTPCamera.tryGet();
    sky::HeroController* walker = registry->_vTPController.tryGet();
    if (view == nullptr || walker == nullptr || !view->enabled()) return stopControls();
    lookX_ = view->lookAxisX, lookY_ = view->lookAxisY;
    moveX_ = walker->horizontalAxis, moveY_ = walker->verticalAxis;

    // The beam leaves from its own object along the view: turn the view until that line meets the car.
    const sky::SceneObject& camera = view->object();
    auto* play = registry->_gamePlayScript.tryGet();
    const sky::SceneObject* beam = play ? play->leser.tryGet() : nullptr;
    const sky::Vec3 origin = beam ? beam->position() : camera.position();
    const sky::Vec3 want = car.position() - origin;
    const sky::Vec3 have = camera.forward();
    const sky::Vec2 wantFlat{want.x, want.z}, haveFlat{have.x, have.z};
    const float yawError = degrees(std::atan2(haveFlat.y * wantFlat.x - haveFlat.x * wantFlat.y,
                                              glm::dot(haveFlat, wantFlat)));
    const float pitchError = degrees(std::atan2(want.y, glm::length(wantFlat)) -
                                     std::atan2(have.y, glm::length(haveFlat)));
    setAxis(lookX_, std::clamp(yawError / 15.0f, -1.0f, 1.0f));
    setAxis(lookY_, std::clamp(pitchError / 15.0f, -1.0f, 1.0f));

    const sky::Vec3 toCar = car.position() - hero.position();
    const float distance = glm::length(sky::Vec2{toCar.x, toCar.z});
    const double now = engine_.realTime();
    const bool approach = distance > kReach || now < approachUntil_;
    if (approach && distance > 4) {
        // Walk along the view once it faces the car; the laser stays off while walking.
        setLaser(false);
        setAxis(moveX_, 0);
        setAxis(moveY_, std::abs(yawError) < 20 ? 1.0f : 0.0f);
        return;
    }
    setAxis(moveX_, 0);
    setAxis(moveY_, 0);
    const bool aimed = std::abs(yawError) < kAimDegrees && std::abs(pitchError) < kAimDegrees;
    if (laserSince_ < 0 && aimed) setLaser(true);
    if (laserSince_ >= 0 && now - laserSince_ > kMissSeconds) {
        // The beam has not brought it home: let go and come closer before trying again.
        setLaser(false);
        approachUntil_ = now + 2;
    }
}

}  // namespace skyrook
