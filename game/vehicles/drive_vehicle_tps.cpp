#include "game/vehicles/drive_vehicle_tps.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "game/play/game_play_script.h"
#include "game/state/registry.h"
#include "kits/vehicle/traffic_manager.h"
#include "kits/vehicle/vehicle_camera.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_game_control.h"
#include "kits/vehicle/vehicle_parts.h"

namespace skyrook {
namespace {

using sky::Quat;
using sky::SceneObject;
using sky::Vec3;

// Local to the door's parent. From closed, 45 degrees take 0.15 s at the 300 degrees per second
// used for getting in, and 0.18 s at 250.
const Quat kDoorOpen = sky::fromEuler(Vec3(0, 45, 0));
const Quat kNoRotation = sky::identityRotation();

// A world pose read back through a parent carries float rounding: a few hundredths of a millimetre
// half a kilometre out, and a turn may come back as the opposite quaternion of the same rotation.
bool samePosition(Vec3 a, Vec3 b) { return glm::distance(a, b) < 0.001f; }
// The dot product of two unit quaternions is the cosine of half the angle between them, so this
// limit lets through a difference of about half a degree.
bool sameRotation(Quat a, Quat b) { return std::abs(glm::dot(a, b)) > 0.99999f; }

// The handle may sit at any depth in the vehicle, but the parts are looked up only on the object
// this walk ends on. A vehicle placed under a grouping object would therefore not be recognised.
SceneObject& rootOf(SceneObject& o) {
    SceneObject* root = &o;
    while (root->parent() != nullptr) root = root->parent();
    return *root;
}

GamePlayScript& gamePlay() { return *registry::gamePlay(); }

// A capped step, to be called every frame: at 300 degrees per second and 60 frames per second the
// object turns 5 degrees per call.
void turnLocal(SceneObject& o, Quat target, float degreesPerSecond) {
    o.setLocalRotation(sky::rotateTowards(o.localRotation(), target, degreesPerSecond * sky::Time::delta()));
}

// Works in world space and reads the target afresh on each call, so the hero keeps up with a
// handle or seat that is still moving. At 60 frames per second a step is at most 0.05 units.
void moveAndTurnTowards(SceneObject& o, const SceneObject& target) {
    o.setPosition(sky::moveTowards(o.position(), target.position(), 3 * sky::Time::delta()));
    o.setRotation(sky::rotateTowards(o.rotation(), target.rotation(), 250 * sky::Time::delta()));
}

bool controlModeIs(sky::VehicleControlMode mode) { return sky::VehicleGameControl::instance()->controlMode == mode; }

// True in every frame the key is down, not just the first. A key still held when the sitting
// animation has finished therefore counts as a request to get out.
bool keyFHeld() { return sky::Input::get().key("F"); }

}  // namespace

// ---- the hero's parts --------------------------------------------------------------------------

void DriveVehicleTPS::ComponentsStatus(bool active) {
    sky::componentOf(registry::hero()).setEnabled(active);
    if (SceneObject* obstacle = characterComponents.myNavMeshObstacle.tryGet()) active ? obstacle->show() : obstacle->hide();
    characterComponents.myRigidbody->setKinematic(!active);
    characterComponents.myCollider->setEnabled(active);
}

// ---- hooks -------------------------------------------------------------------------------------

void DriveVehicleTPS::onStart() { m_Animator = object().get<sky::Animator>(); }

void DriveVehicleTPS::onFrame() {
    if (gettingOnCar)
        GetinCar();
    else if (gettingOnBike)
        GetinBike();
}

// The entry request.
void DriveVehicleTPS::onTriggerStay(sky::Collider& other) {
    if (!other.object().compareTag("HandleTrigger") || characterComponents.gamePlayScript->checkGetInVehicleButton) return;
    sky::VehicleGameControl& control = *sky::VehicleGameControl::instance();
    control.getInVehicleButton->show();
    const bool asks = (controlModeIs(sky::VehicleControlMode::Simple) && keyFHeld()) ||
                      (controlModeIs(sky::VehicleControlMode::Touch) && sky::VehicleGameControl::driving());
    if (!asks) return;

    SceneObject& root = rootOf(other.object());
    if (auto* car = root.get<sky::CarParts>()) {
        carComponents = car;
        m_AIVehicle = root.get<sky::VehicleDriver>();
        m_VehicleControl = root.get<sky::CarController>();
        door = car->door;
        handleTrigger = car->handleTrigger;
        sitPoint = car->sitPoint;
        gettingOnCar = true;
        gettingOnBike = false;
        control.getInVehicleButton->hide();
    }
    if (auto* bike = root.get<sky::BikeParts>()) {
        bikeComponents = bike;
        m_AIVehicle = root.get<sky::VehicleDriver>();
        m_BikeControl = root.get<sky::BikeController>();
        handleTrigger = bike->handleTrigger;
        sitPoint = bike->sitPoint;
        gettingOnCar = false;
        gettingOnBike = true;
        control.getInVehicleButton->hide();
    }
}

void DriveVehicleTPS::onTriggerEnd(sky::Collider& other) {
    if (other.object().compareTag("HandleTrigger")) sky::VehicleGameControl::instance()->getInVehicleButton->hide();
}

// ---- shared steps ------------------------------------------------------------------------------

float DriveVehicleTPS::animationTime() { return m_Animator->normalizedTime(0); }

// Rewinds the state now playing on layer 0. Without it the next step would read the finished
// animation's time, already at 1 or more, and end in its first frame.
void DriveVehicleTPS::restartState() { m_Animator->play(m_Animator->currentState(0), 0, 0); }

bool DriveVehicleTPS::playerAsksToGetOut() const {
    return (controlModeIs(sky::VehicleControlMode::Simple) && keyFHeld()) ||
           (controlModeIs(sky::VehicleControlMode::Touch) && !sky::VehicleGameControl::driving());
}

bool DriveVehicleTPS::atHandle() const {
    return samePosition(object().position(), handleTrigger->position()) &&
           sameRotation(object().rotation(), handleTrigger->rotation());
}

void DriveVehicleTPS::handOver(sky::VehicleParts& parts) {
    sky::TrafficManager& traffic = *sky::TrafficManager::instance();
    traffic.playerCamera->hide();
    sky::VehicleCamera& camera = *traffic.vehicleCamera;
    camera.views = parts.cameraView.views;
    camera.distance = parts.cameraView.distance;
    camera.height = parts.cameraView.height;
    camera.angle = parts.cameraView.angle;
    camera.target = sky::Ref<SceneObject>(parts.object());
    camera.setEnabled(true);
    if (auto* lens = camera.object().get<sky::Camera>()) lens->setEnabled(true);
    m_AIVehicle->setStatus(sky::VehicleStatus::PlayerDriven);
}

void DriveVehicleTPS::takeBack() {
    sky::TrafficManager& traffic = *sky::TrafficManager::instance();
    traffic.playerCamera->show();
    sky::VehicleCamera& camera = *traffic.vehicleCamera;
    camera.setEnabled(false);
    if (auto* lens = camera.object().get<sky::Camera>()) lens->setEnabled(false);
}

// ---- the car -----------------------------------------------------------------------------------

void DriveVehicleTPS::GetinCar() {
    SceneObject& hero = object();
    switch (playerCarStatus) {
        case PlayerCarStatus::Idle:
            gamePlay().sit = true;
            hero.setParent(carComponents->sitPoint.get());
            ComponentsStatus(false);
            // The car sequence puts the hero on the handle in one go, where the motorbike sequence
            // glides him there. The check below still needs its tolerance, because the world pose
            // is read back through the seat.
            hero.setPosition(handleTrigger->position());
            hero.setRotation(handleTrigger->rotation());
            if (atHandle()) {
                restartState();
                m_Animator->setFloat("CarStatus", 1);
                m_Animator->setBool("DriveCar", true);
                m_Animator->play("Drive Car", 0);
                m_VehicleControl->PlayOpenDoor();
                playerCarStatus = PlayerCarStatus::OpenDoor;
            }
            return;
        case PlayerCarStatus::OpenDoor:
            if (animationTime() >= 1) {
                m_Animator->setFloat("CarStatus", 2);
                restartState();
                playerCarStatus = PlayerCarStatus::inCar;
            } else if (animationTime() > 0.6f) {
                // The door moves only in the last 40% of the animation and no later step opens it
                // further. Its 0.15 s swing thus needs an animation of at least 0.375 s.
                turnLocal(*door, kDoorOpen, 300);
            }
            return;
        case PlayerCarStatus::inCar:
            carComponents->driving = false;
            if (animationTime() >= 1) {
                m_Animator->setFloat("CarStatus", 3);
                restartState();
                playerCarStatus = PlayerCarStatus::RollDoor;
            } else if (animationTime() > 0.3f) {
                moveAndTurnTowards(hero, *sitPoint);
            } else {
                // The hero is the seat's child by now, so no local rotation means facing as the
                // seat does. He turns first and slides in from 30% on.
                turnLocal(hero, kNoRotation, 500);
            }
            return;
        case PlayerCarStatus::RollDoor:
            // Tested apart from the end of the step, so the door also gets its turn in the step's
            // last frame.
            if (animationTime() > 0.5f) turnLocal(*door, kNoRotation, 250);
            if (animationTime() >= 1) {
                m_Animator->setFloat("CarStatus", 4);
                restartState();
                m_VehicleControl->PlayCloseDoor();
                playerCarStatus = PlayerCarStatus::Sit;
            }
            return;
        case PlayerCarStatus::Sit:
            // Must come before the exit test: it sets the status to PlayerDriven, which would
            // otherwise overwrite the EmptyEngineOn set on getting out.
            handOver(*carComponents);
            if (animationTime() >= 1 && playerAsksToGetOut()) {
                m_Animator->setFloat("CarStatus", 5);
                restartState();
                m_AIVehicle->setStatus(sky::VehicleStatus::EmptyEngineOn);
                m_VehicleControl->PlayOpenDoor();
                playerCarStatus = PlayerCarStatus::OutCar;
            }
            return;
        case PlayerCarStatus::OutCar:
            if (animationTime() > 0.3f) {
                // Repeated each frame from 30% on, which holds the hero at the handle even if the
                // car is still rolling.
                hero.setPosition(handleTrigger->position());
                hero.setRotation(handleTrigger->rotation());
            } else if (animationTime() > 0.1f) {
                turnLocal(*door, kDoorOpen, 250);
            }
            if (animationTime() >= 1) {
                m_Animator->setFloat("CarStatus", 6);
                restartState();
                playerCarStatus = PlayerCarStatus::CloseDoor;
            }
            return;
        case PlayerCarStatus::CloseDoor:
            gamePlay().sit = false;
            takeBack();
            if (animationTime() > 0.5f) {
                gettingOnCar = false;
                // The hero leaves the seat before his parts come back on, so that his body turns
                // dynamic only once it no longer hangs on the car.
                hero.setParent(nullptr, true);
                ComponentsStatus(true);
                m_VehicleControl->PlayCloseDoor();
                gamePlay().ok = true;
                playerCarStatus = PlayerCarStatus::Idle;
            } else if (animationTime() > 0.2f) {
                // Closes the door between 20% and 50% of the animation; a full 0.18 s swing fits
                // if the animation lasts at least 0.6 s.
                turnLocal(*rootOf(*handleTrigger).get<sky::CarParts>()->door, kNoRotation, 250);
                m_Animator->setBool("DriveCar", false);
            }
            return;
    }
}

// ---- the motorbike -----------------------------------------------------------------------------

void DriveVehicleTPS::GetinBike() {
    SceneObject& hero = object();
    switch (playerBikeStatus) {
        case PlayerBikeStatus::Idle:
            gamePlay().sit = true;
            hero.setParent(bikeComponents->sitPoint.get());
            ComponentsStatus(false);
            // Glides at 3 units per second, so this step usually lasts several frames: half a unit
            // takes about 0.17 s, or 10 frames at 60 per second. The lines above simply repeat
            // until the hero arrives.
            moveAndTurnTowards(hero, *handleTrigger);
            if (atHandle()) {
                restartState();
                m_Animator->setFloat("BikeStatus", 1);
                m_Animator->setBool("DriveBike", true);
                m_Animator->play("Drive Bike", 0);
                playerBikeStatus = PlayerBikeStatus::GettingOn;
            }
            return;
        case PlayerBikeStatus::GettingOn:
            bikeComponents->driving = false;
            if (animationTime() >= 1) {
                m_Animator->setFloat("BikeStatus", 2);
                restartState();
                playerBikeStatus = PlayerBikeStatus::Sit;
            } else if (animationTime() > 0.4f) {
                moveAndTurnTowards(hero, *sitPoint);
            }
            return;
        case PlayerBikeStatus::Sit:
            handOver(*bikeComponents);
            // As in the car, the request counts only once the sitting animation has played
            // through.
            if (animationTime() >= 1 && playerAsksToGetOut()) {
                m_Animator->setFloat("BikeStatus", 3);
                restartState();
                m_AIVehicle->setStatus(sky::VehicleStatus::EmptyEngineOn);
                playerBikeStatus = PlayerBikeStatus::GettingOff;
            }
            return;
        case PlayerBikeStatus::GettingOff:
            gamePlay().sit = false;
            gamePlay().ok = true;
            takeBack();
            if (animationTime() > 0.8f) {
                gettingOnBike = false;
                hero.setParent(nullptr, true);
                ComponentsStatus(true);
                // Keeps the heading and drops pitch and roll, so a leaning motorbike doesn't leave
                // the hero standing at a slant.
                hero.setEulerAngles(Vec3(0, hero.eulerAngles().y, 0));
                playerBikeStatus = PlayerBikeStatus::Idle;
            } else if (animationTime() > 0.4f) {
                // Back to the handle between 40% and 80% of the animation, while he is still the
                // seat's child and his collision shape is off.
                moveAndTurnTowards(hero, *handleTrigger);
                m_Animator->setBool("DriveBike", false);
            }
            return;
    }
}

// ---- scene data --------------------------------------------------------------------------------

void DriveVehicleTPS::describe(sky::Schema<DriveVehicleTPS>& s) {
    s.field("characterComponents", &DriveVehicleTPS::characterComponents)
        .field("handleTrigger", &DriveVehicleTPS::handleTrigger)
        .field("door", &DriveVehicleTPS::door)
        .field("sitPoint", &DriveVehicleTPS::sitPoint)
        // The entry's states, for scripts to read (a scene starts them at Idle and false).
        .field("playerCarStatus", &DriveVehicleTPS::playerCarStatus,
               sky::EnumNames<PlayerCarStatus>{{{"Idle", PlayerCarStatus::Idle},
                                                {"OpenDoor", PlayerCarStatus::OpenDoor},
                                                {"inCar", PlayerCarStatus::inCar},
                                                {"RollDoor", PlayerCarStatus::RollDoor},
                                                {"Sit", PlayerCarStatus::Sit},
                                                {"OutCar", PlayerCarStatus::OutCar},
                                                {"CloseDoor", PlayerCarStatus::CloseDoor}}})
        .field("playerBikeStatus", &DriveVehicleTPS::playerBikeStatus,
               sky::EnumNames<PlayerBikeStatus>{{{"Idle", PlayerBikeStatus::Idle},
                                                 {"GettingOn", PlayerBikeStatus::GettingOn},
                                                 {"Sit", PlayerBikeStatus::Sit},
                                                 {"GettingOff", PlayerBikeStatus::GettingOff}}})
        .field("gettingOnCar", &DriveVehicleTPS::gettingOnCar)
        .field("gettingOnBike", &DriveVehicleTPS::gettingOnBike);
}

}  // namespace skyrook

namespace sky {

bool FieldCodec<skyrook::CharacterComponents>::read(const Json& j, skyrook::CharacterComponents& out, FieldReader& r) {
    if (!j.is_object()) {
        r.fail(expected);
        return false;
    }
    // Filled apart from `out`, which stays untouched if any key fails. A key left out is no error:
    // its reference comes out empty, even if `out` held one before.
    skyrook::CharacterComponents c;
    bool ok = true;
    for (const auto& [key, value] : j.items()) {
        // In each branch the read stands before `&& ok`, so it runs even after a failure and one
        // pass reports every bad key.
        if (key == "myRigidbody")
            ok = FieldCodec<Ref<RigidBody>>::read(value, c.myRigidbody, r) && ok;
        else if (key == "myCollider")
            ok = FieldCodec<Ref<CapsuleCollider>>::read(value, c.myCollider, r) && ok;
        else if (key == "myNavMeshObstacle")
            ok = FieldCodec<Ref<SceneObject>>::read(value, c.myNavMeshObstacle, r) && ok;
        else if (key == "gamePlayScript")
            ok = FieldCodec<Ref<skyrook::GamePlayScript>>::read(value, c.gamePlayScript, r) && ok;
        else {
            r.fail(std::string(expected) + " (\"" + key + "\" is not one of them)");
            ok = false;
        }
    }
    if (ok) out = std::move(c);
    return ok;
}

}  // namespace sky
