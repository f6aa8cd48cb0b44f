#include "app/auto_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "app/world_survey.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui_system.h"
#include "game/missions/getaway_driver.h"
#include "game/missions/power_breaker.h"
#include "game/play/finish_point.h"
#include "game/play/game_play_script.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"
#include "kits/character/ai_controller.h"
#include "kits/character/health.h"
#include "kits/character/hero_controller.h"
#include "kits/character/third_person_camera.h"
#include "kits/vehicle/vehicle_driver.h"

namespace skyrook {
namespace {

const std::string kLaserButton = "Canvas/HUD/Player_UI/PlayerControls/LaserButton";
const std::string kGetOutButton = "Canvas/HUD/VehicleHud/DrivePanel/GetOutButton";
const std::string kBlastButton = "Canvas/HUD/Player_UI/PlayerControls/Magic2Button";  // the ground shock
constexpr float kBlastReach = 5;       // metres from a breaker at which the ground shock is set off
constexpr float kReach = 18;           // metres from the hero within which the laser is used
constexpr float kAimDegrees = 1.5f;    // the laser goes on once the view is this close to the car
constexpr double kMissSeconds = 6;     // a laser on the car this long without a count: get closer
constexpr float kFlyBeyond = 45;       // metres: a car farther off is flown to
constexpr float kLevelStep = 2.5f;     // metres of height between the hero's feet and the car's floor that walking cannot climb
constexpr double kHeadwaySeconds = 2;  // a walk that gains less than a metre in this long is stuck
constexpr double kHiddenSeconds = 3;   // a car out of the beam's sight this long is flown to
constexpr float kEyeHeight = 1.6f;     // metres over the feet from which the hero sees
constexpr float kThreatReach = 14;     // metres: a gangster this near, in sight, is shot before anything else
constexpr float kEdgeRoom = 1.5f;      // metres of floor a standing spot keeps on every side
constexpr float kChaseReach = 90;      // metres: a car driving off is shot from this far, once in sight
constexpr float kCloseRadius = 7;     // metres: the spot of last resort, where there is no room farther off
constexpr double kAimingSeconds = 3;    // a gangster the view turns onto this long without the laser on it is left alone
constexpr double kIgnoreSeconds = 10;   // for this long
constexpr double kNoHeadwaySeconds = 20; // no car counted in this long on foot: the plan does not work, try another spot
constexpr float kSpotRadii[] = {12, 9, 15};        // metres from the car at which the hero may stand to shoot
constexpr float kSpotBearings[] = {0, 30, -30, 60, -60, 90, -90, 120, -120};  // degrees from the car's front

void collectCars(sky::SceneObject& o, std::vector<sky::SceneObject*>& out) {
    if (o.compareTag("car") && o.shownInTree()) out.push_back(&o);
    for (sky::SceneObject* child : o.children()) collectCars(*child, out);
}

float planarDistance(sky::Vec3 a, sky::Vec3 b) { return glm::length(sky::Vec2{b.x - a.x, b.z - a.z}); }

// The nearest living gangster of the level's content within `reach` of the hero, or nullptr.
sky::SceneObject* nearestThreat(sky::SceneObject& content, const sky::SceneObject& hero, float reach) {
    sky::SceneObject* nearest = nullptr;
    float best = reach;
    std::function<void(sky::SceneObject&)> look = [&](sky::SceneObject& o) {
        if (!o.shownInTree()) return;
        const auto* ai = o.get<sky::AIController>();
        if (ai != nullptr && ai->isAggressive() && !ai->health().isDead()) {
            const float d = planarDistance(o.position(), hero.position());
            if (d < best && std::abs(o.position().y - hero.position().y) < 3) best = d, nearest = &o;
        }
        for (sky::SceneObject* child : o.children()) look(*child);
    };
    look(content);
    return nearest;
}

// Calls `visit` on every object of the tree under `o`, `o` first.
void eachObject(sky::SceneObject& o, const std::function<void(sky::SceneObject&)>& visit) {
    visit(o);
    for (sky::SceneObject* child : o.children()) eachObject(*child, visit);
}

// The getaway driver of the level that drives `car`, or nullptr.
const GetawayDriver* getawayOf(sky::SceneObject& content, const sky::SceneObject& car) {
    const GetawayDriver* found = nullptr;
    eachObject(content, [&](sky::SceneObject& o) {
        if (const auto* driver = o.get<GetawayDriver>(); driver != nullptr && driver->car.tryGet() == &car) found = driver;
    });
    return found;
}

// True while `car` is being driven off by a getaway driver of the level.
bool drivingOff(sky::SceneObject& content, const sky::SceneObject& car) {
    const GetawayDriver* driver = getawayOf(content, car);
    return driver != nullptr && driver->state() == GetawayDriver::State::Fleeing;
}

// True when `car` is a getaway car of the level that the laser does not stop: only a car moves it.
bool onlyACarMoves(sky::SceneObject& content, const sky::SceneObject& car) {
    const GetawayDriver* driver = getawayOf(content, car);
    return driver != nullptr && !driver->laserStops;
}

// The level's finish point nearest `at`, if it has any.
std::optional<sky::Vec3> nearestFinish(sky::SceneObject& content, sky::Vec3 at) {
    std::optional<sky::Vec3> nearest;
    eachObject(content, [&](sky::SceneObject& o) {
        if (o.get<FinishPoint>() != nullptr && (!nearest || glm::distance(o.position(), at) < glm::distance(*nearest, at)))
            nearest = o.position();
    });
    return nearest;
}

// A breaker of the level still to be blasted (its gate closes the way to a finish point), or nullptr.
sky::SceneObject* breakerToBlast(sky::SceneObject& content) {
    sky::SceneObject* found = nullptr;
    eachObject(content, [&](sky::SceneObject& o) {
        if (const auto* breaker = o.get<PowerBreaker>(); breaker != nullptr && !breaker->tripped()) found = &o;
    });
    return found;
}

// Where the hero can stand to shoot `car`: on the car's own level, in front of it or to a side
// (never behind, where the shoved car goes), with the car in sight; the spot nearest the hero first,
// or, on a retry, the `skip`th one after it (where the first did not work).
std::optional<sky::Vec3> standingSpot(const sky::SceneObject& hero, const sky::SceneObject& car, int skip) {
    const sky::Vec3 at = car.position();
    const float floor = survey::surfaceAt(at.x, at.z).value_or(at.y);
    sky::Vec3 ahead{car.forward().x, 0, car.forward().z};
    ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : sky::Vec3{0, 0, 1};
    // Ground on the car's level all round the spot, not only under it: a landing falls short or
    // overshoots by a metre or two, and a spot at a roof's edge drops the hero off it.
    const auto onTheFloor = [&](float x, float z) {
        const auto ground = survey::surfaceAt(x, z);
        return ground && std::abs(*ground - floor) <= 1;
    };
    std::optional<sky::Vec3> last;
    // The usual distances first; close by only where there is no room farther off (a narrow deck).
    for (const auto& radii : {std::vector<float>(std::begin(kSpotRadii), std::end(kSpotRadii)), std::vector<float>{kCloseRadius}}) {
        std::vector<sky::Vec3> spots;
        for (const float radius : radii)
            for (const float bearing : kSpotBearings) {
                const float a = glm::radians(bearing);
                const sky::Vec3 way{ahead.x * std::cos(a) + ahead.z * std::sin(a), 0, ahead.z * std::cos(a) - ahead.x * std::sin(a)};
                spots.push_back(at + way * radius);
            }
        std::stable_sort(spots.begin(), spots.end(), [&](sky::Vec3 a, sky::Vec3 b) {
            return planarDistance(a, hero.position()) < planarDistance(b, hero.position());
        });
        for (const sky::Vec3 spot : spots) {
            const auto ground = survey::surfaceAt(spot.x, spot.z);
            if (!ground || std::abs(*ground - floor) > 1) continue;
            if (!onTheFloor(spot.x + kEdgeRoom, spot.z) || !onTheFloor(spot.x - kEdgeRoom, spot.z) ||
                !onTheFloor(spot.x, spot.z + kEdgeRoom) || !onTheFloor(spot.x, spot.z - kEdgeRoom))
                continue;
            if (survey::inSight({spot.x, *ground + kEyeHeight, spot.z}, car, hero)) {
                last = sky::Vec3{spot.x, *ground, spot.z};
                if (skip-- <= 0) return last;
            }
        }
    }
    return last;
}

}  // namespace

AutoPlayer::AutoPlayer(sky::Engine& engine, int first, int last, double levelSeconds)
    : engine_(engine), controls_(engine), flight_(engine, controls_), drive_(engine, controls_), first_(first), last_(last), level_(first),
      levelSeconds_(levelSeconds) {}

bool AutoPlayer::click(const std::string& path) {
    if (engine_.unscaledTime() < nextClickAt_) return false;
    sky::SceneObject* o = engine_.scene().find(path);
    if (o == nullptr || !o->shownInTree()) return false;
    auto* ui = engine_.module<sky::UiSystem>();
    if (ui == nullptr || !ui->click(*o)) return false;
    nextClickAt_ = engine_.unscaledTime() + 0.5;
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
    if (awaitingResult_) {
        // The last level pays when its result screen opens: the run ends once it has.
        if (GameConstants::isGameOver) finished_ = true;
        return;
    }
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
    if (levelStartedAt_ < 0) {
        levelStartedAt_ = engine_.unscaledTime();
        flightsBefore_ = flight_.flights();
        drivesBefore_ = drive_.drives();
    }
    if (GameConstants::levelComplete) return finishLevel(true, "");
    if (GameConstants::levelFailed) return finishLevel(false, "the time ran out");
    if (engine_.unscaledTime() - levelStartedAt_ > levelSeconds_) return finishLevel(false, "it took too long");
    if (click("Canvas/ObjectiveDialog/Box/OkButton")) return;
    if (GameConstants::isGameStarted && playStartedAt_ < 0) playStartedAt_ = engine_.unscaledTime();
    if (GameConstants::isGameStarted && !GameConstants::isGamePause) playLevel();
}

void AutoPlayer::finishLevel(bool completed, const std::string& why) {
    stopControls();
    // A level's time is its play, from the objective's OK.
    const double took = engine_.unscaledTime() - (playStartedAt_ >= 0 ? playStartedAt_ : levelStartedAt_);
    // How: the flights and the drives, where there were any.
    const auto count = [](int n, const char* one) {
        return n == 0 ? std::string() : ", " + std::to_string(n) + " " + one + (n == 1 ? "" : "s");
    };
    const std::string flown = count(flight_.flights() - flightsBefore_, "flight") + count(drive_.drives() - drivesBefore_, "drive");
    if (completed)
        std::printf("level %d: completed in %.1f s%s\n", level_, took, flown.c_str());
    else
        std::printf("level %d: failed (%s) after %.1f s%s\n", level_, why.c_str(), took, flown.c_str());
    std::fflush(stdout);
    levelStartedAt_ = playStartedAt_ = progressAt_ = -1;
    stuck_ = false;
    retries_ = 0;
    retry_ = false;
    headwayCheckAt_ = hiddenSince_ = -1;
    if (completed) ++completed_;
    if (!completed) {
        finished_ = true;
        return;
    }
    if (level_ == last_) {
        awaitingResult_ = true;
        return;
    }
    ++level_;
    onResult_ = true;
}

void AutoPlayer::stopControls() {
    setLaser(false);
    flight_.abandon();
    drive_.abandon();
    controls_.letGo();
}

void AutoPlayer::setLaser(bool on) {
    if (on == (laserSince_ >= 0)) return;
    sky::SceneObject* button = engine_.scene().find(kLaserButton);
    if (controls_.hold(button, on) && on) laserSince_ = engine_.unscaledTime();
    if (!on) laserSince_ = -1;
}

void AutoPlayer::playLevel() {
    auto* play = registry::find(registry::gamePlay);
    sky::HeroController* hero = registry::find(registry::heroController);
    if (play == nullptr || hero == nullptr) return;
    const int level = GameConstants::levelNo;
    if (level < 1 || static_cast<size_t>(level) > play->LevelsObject.size()) return;
    sky::SceneObject* content = play->LevelsObject[static_cast<size_t>(level - 1)].tryGet();
    if (content == nullptr) return;
    // At the wheel: the drive goes on until its target is in. Seated with no drive to do (one given
    // up), the hero gets out.
    if (drive_.active()) {
        const sky::SceneObject* target = drive_.target();
        return drive_.frame(target != nullptr && drivingOff(*content, *target));
    }
    if (sky::VehicleDriver::playerVehicle() != nullptr) {
        controls_.letGo();
        click(kGetOutButton);
        return;
    }
    if (!controls_.find()) {
        // Not the hero's view: a dish the beam swept over by chance has taken the view; back out.
        stopControls();
        click("Canvas/DishControls/BackButton");
        return;
    }
    std::vector<sky::SceneObject*> cars;
    collectCars(*content, cars);
    if (cars.empty()) return stopControls();  // the last car is on its way in
    const sky::Vec3 at = hero->object().position();
    // A plan that counts no car in a long while on foot is given up: the next flight goes to another
    // spot. Time in the air does not count.
    const double now = engine_.unscaledTime();
    if (cars.size() != carsLeft_ || progressAt_ < 0 || flight_.active()) carsLeft_ = cars.size(), progressAt_ = now;
    if (now - progressAt_ > kNoHeadwaySeconds) {
        retry_ = true;
        ++retries_;
        progressAt_ = now;
    }
    // A gangster coming at the hero is dealt with first, by the laser, from where the hero stands.
    if (!flight_.active() && !retry_ && hero->isGrounded()) {
        sky::SceneObject* threat = nearestThreat(*content, hero->object(), kThreatReach);
        if (threat != nullptr && !(threat == ignoredThreat_ && now < ignoredUntil_)) {
            if (survey::inSight(at + sky::Vec3{0, kEyeHeight, 0}, *threat, hero->object())) return aimAndShoot(hero->object(), *threat, kThreatReach);
        }
    }
    // A live-wired gate in the way comes first: the hero goes to its breaker (flying when walking
    // will not do, as to a car) and blasts it with the ground shock.
    if (sky::SceneObject* breaker = breakerToBlast(*content)) {
        if (flyIfNeeded(*hero, *breaker)) return;
        return blast(hero->object(), *breaker);
    }
    // The nearest car first.
    std::sort(cars.begin(), cars.end(), [&](sky::SceneObject* a, sky::SceneObject* b) {
        return glm::length(a->position() - at) < glm::length(b->position() - at);
    });
    sky::SceneObject& car = *cars.front();
    // A car that only a car moves (one getting away that the laser does not stop) is driven at in
    // the car parked nearest the hero: rammed and shoved in.
    if (onlyACarMoves(*content, car) && !flight_.active() && hero->isGrounded()) {
        if (const auto goal = nearestFinish(*content, car.position()); goal && drive_.start(car, *goal)) {
            setLaser(false);
            return drive_.frame(drivingOff(*content, car));
        }
    }
    // A car driving off is shot the moment it is in sight, from wherever the hero is.
    const bool off = drivingOff(*content, car);
    if (off && !flight_.active() && survey::inSight(at + sky::Vec3{0, kEyeHeight, 0}, car, hero->object()))
        return aimAndShoot(hero->object(), car, kChaseReach);
    if (flyIfNeeded(*hero, car)) return;
    aimAndShoot(hero->object(), car, kReach);
}

bool AutoPlayer::flyIfNeeded(sky::HeroController& hero, sky::SceneObject& car) {
    if (flight_.active()) {
        flight_.frame();
        return true;
    }
    // Judged on the ground only: a hero who has just landed is still coming down. A plan given up
    // takes off from wherever the hero is (perched on a wall's top or a box, say).
    if (hero.isFlying || (!hero.isGrounded() && !retry_) || hero.isDead()) return false;
    const sky::Vec3 at = hero.object().position(), carAt = car.position();
    const float floor = survey::surfaceAt(carAt.x, carAt.z).value_or(carAt.y);
    const bool far = planarDistance(at, carAt) > kFlyBeyond;
    const bool otherLevel = std::abs(at.y - floor) > kLevelStep;
    if (!far && !otherLevel && !stuck_ && !retry_) return false;
    std::optional<sky::Vec3> spot = standingSpot(hero.object(), car, retries_);
    // With the car in sight from nowhere near it, as close as the way in allows.
    if (!spot) {
        const sky::Vec3 back = at - carAt;
        const float length = planarDistance(at, carAt);
        spot = length > 1e-3f ? carAt + sky::Vec3{back.x, 0, back.z} * (kSpotRadii[0] / length) : carAt;
        spot->y = survey::surfaceAt(spot->x, spot->z).value_or(floor);
    }
    stuck_ = false;
    retry_ = false;
    headwayCheckAt_ = hiddenSince_ = -1;
    setLaser(false);
    flight_.start(*spot);
    flight_.frame();
    return true;
}

void AutoPlayer::blast(sky::SceneObject& hero, sky::SceneObject& breaker) {
    setLaser(false);
    const sky::SceneObject* camera = registry::find(registry::gameplayCamera);
    const sky::Vec2 off = controls_.lookAlong(camera ? camera->position() : hero.position(), breaker.position());
    if (planarDistance(hero.position(), breaker.position()) > kBlastReach) {
        controls_.move(0, std::abs(off.x) < 20 ? 1.0f : 0.0f);
        return;
    }
    controls_.move(0, 0);
    click(kBlastButton);
}

void AutoPlayer::aimAndShoot(sky::SceneObject& hero, sky::SceneObject& car, float reach) {
    // The beam leaves from its own object along the view: turn the view until that line meets the car.
    auto* play = registry::find(registry::gamePlay);
    const sky::SceneObject* beam = play ? play->leser.tryGet() : nullptr;
    const sky::SceneObject* camera = registry::find(registry::gameplayCamera);
    const sky::Vec3 origin = beam ? beam->position() : camera ? camera->position() : hero.position();
    const sky::Vec2 off = controls_.lookAlong(origin, car.position());

    const float distance = planarDistance(hero.position(), car.position());
    const double now = engine_.unscaledTime();
    const bool approach = distance > reach || now < approachUntil_;
    if (approach && distance > 4) {
        // Walk along the view once it faces the car; the laser stays off while walking.
        setLaser(false);
        aimingSince_ = -1;
        const bool walking = std::abs(off.x) < 20;
        controls_.move(0, walking ? 1.0f : 0.0f);
        // A walk that gains nothing (a wall, a fence, a building in the way) gives way to a flight.
        if (!walking) {
            headwayCheckAt_ = -1;
        } else if (headwayCheckAt_ < 0) {
            headwayCheckAt_ = now + kHeadwaySeconds;
            headwayFrom_ = distance;
        } else if (now >= headwayCheckAt_) {
            stuck_ = headwayFrom_ - distance < 1;
            headwayCheckAt_ = now + kHeadwaySeconds;
            headwayFrom_ = distance;
        }
        return;
    }
    headwayCheckAt_ = -1;
    controls_.move(0, 0);
    // A car that stays out of the beam's sight (behind a wall, round a corner) is flown to as well.
    if (survey::inSight(origin, car, hero))
        hiddenSince_ = -1;
    else if (hiddenSince_ < 0)
        hiddenSince_ = now;
    else if (now - hiddenSince_ > kHiddenSeconds)
        stuck_ = true;
    const bool aimed = std::abs(off.x) < kAimDegrees && std::abs(off.y) < kAimDegrees;
    if (laserSince_ < 0 && aimed) setLaser(true);
    // A gangster the view cannot be brought onto from here (too steep below, too close) is left
    // alone a while: the cars come first.
    if (laserSince_ >= 0 || aimingSince_ < 0) aimingSince_ = now;
    if (car.get<sky::AIController>() != nullptr && now - aimingSince_ > kAimingSeconds) {
        ignoredThreat_ = &car;
        ignoredUntil_ = now + kIgnoreSeconds;
        aimingSince_ = -1;
    }
    if (laserSince_ >= 0 && now - laserSince_ > kMissSeconds) {
        // The beam has not brought it home: let go and come closer before trying again.
        setLaser(false);
        approachUntil_ = now + 2;
    }
}

}  // namespace skyrook
