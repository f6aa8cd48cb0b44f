#pragma once
// The hero getting into and out of cars and motorbikes of the vehicle kit.
//
// Standing in a vehicle's "HandleTrigger" volume shows the kit's get-in button; when the player
// asks to get in (F held in the simple control mode, the kit's driving flag in the touch mode) the
// hero plays the vehicle's sequence one step per frame: parented to the seat with its own physics
// and extra controller off, its animation controller driven through the numbered steps ("CarStatus"
// 1..6 with the "Drive Car" state, "BikeStatus" 1..3 with "Drive Bike"), the car door swung along,
// the camera and the vehicle handed to the kit while it sits, and everything undone on leaving.
// Nothing in the game writes the gameplay controller's checkGetInVehicleButton: the scene does.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class Animator;
class BikeController;
class BikeParts;
class CapsuleCollider;
class CarController;
class CarParts;
class Collider;
class RigidBody;
class VehicleDriver;
class VehicleParts;
}  // namespace sky

namespace skyrook {

class GamePlayScript;

/// The hero's own parts. `myNavMeshObstacle` stands for the hero to path-finding characters; it is
/// shown while the hero is on foot and may be left empty where nothing finds paths.
struct CharacterComponents {
    sky::Ref<sky::RigidBody> myRigidbody;
    sky::Ref<sky::CapsuleCollider> myCollider;
    sky::Ref<sky::SceneObject> myNavMeshObstacle;
    sky::Ref<GamePlayScript> gamePlayScript;
};

enum class PlayerCarStatus { Idle = 0, OpenDoor = 1, inCar = 2, RollDoor = 3, Sit = 4, OutCar = 5, CloseDoor = 6 };
enum class PlayerBikeStatus { Idle = 0, GettingOn = 1, Sit = 2, GettingOff = 3 };

class DriveVehicleTPS : public sky::Component {
public:
    CharacterComponents characterComponents;
    PlayerCarStatus playerCarStatus = PlayerCarStatus::Idle;
    PlayerBikeStatus playerBikeStatus = PlayerBikeStatus::Idle;
    bool gettingOnCar = false;
    bool gettingOnBike = false;
    sky::Ref<sky::Animator> m_Animator;
    sky::Ref<sky::CarParts> carComponents;
    sky::Ref<sky::BikeParts> bikeComponents;
    sky::Ref<sky::VehicleDriver> m_AIVehicle;
    sky::Ref<sky::CarController> m_VehicleControl;
    sky::Ref<sky::BikeController> m_BikeControl;
    sky::Ref<sky::SceneObject> handleTrigger;
    sky::Ref<sky::SceneObject> door;
    sky::Ref<sky::SceneObject> sitPoint;

    /// Enables (true) or disables the hero's extra controller, navigation obstacle and collision
    /// shape, and makes its rigid body dynamic (true) or kinematic.
    void ComponentsStatus(bool active);
    /// One step of the car sequence.
    void GetinCar();
    /// One step of the motorbike sequence.
    void GetinBike();

    void onStart() override;
    void onFrame() override;
    void onTriggerStay(sky::Collider& other) override;
    void onTriggerEnd(sky::Collider& other) override;

    static void describe(sky::Schema<DriveVehicleTPS>& s);

private:
    float animationTime();
    void restartState();
    bool playerAsksToGetOut() const;
    void handOver(sky::VehicleParts& parts);
    void takeBack();
    bool atHandle() const;
};

}  // namespace skyrook

namespace sky {
template <>
struct FieldCodec<skyrook::CharacterComponents> {
    static constexpr const char* expected =
        "the hero's parts {\"myRigidbody\", \"myCollider\", \"myNavMeshObstacle\", \"gamePlayScript\"}";
    static bool read(const Json& j, skyrook::CharacterComponents& out, FieldReader& r);
};
}  // namespace sky
