/*
 * Puts a vehicle the player has left back where it stood at the start, once the move would go
 * unseen. onStart records the place and the components, and onFrame then tests three things in
 * turn: that the vehicle was left, that it stands away from its place, and that neither end of the
 * move can be seen. The driver status ties this together: it marks the vehicle as left, and
 * changing it at the end stops the work.
 */
#include "game/city/left_vehicle_return.h"

#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "game/city/out_of_sight.h"
#include "game/state/registry.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_parts.h"

namespace skyrook {
namespace {

// Nearer than this to its place, a vehicle is where it was parked.
constexpr float kAtItsPlace = 1;

}  // namespace

void LeftVehicleReturn::onStart() {
    auto* driver = object().get<sky::VehicleDriver>();
    auto* parts = object().get<sky::VehicleParts>();
    auto* body = object().get<sky::RigidBody>();
    // Leaving before any ref is set keeps driver_ empty, so left() answers false and onFrame does
    // nothing.
    if (driver == nullptr || parts == nullptr || body == nullptr) {
        sky::Log::error(object().path() + ": LeftVehicleReturn needs a VehicleDriver, vehicle parts and a RigidBody on its object");
        return;
    }
    driver_ = sky::Ref<sky::VehicleDriver>(*driver);
    parts_ = sky::Ref<sky::VehicleParts>(*parts);
    body_ = sky::Ref<sky::RigidBody>(*body);
    place_ = object().position();
    turn_ = object().rotation();
}

bool LeftVehicleReturn::left() const {
    const sky::VehicleDriver* d = driver_.tryGet();
    const sky::SceneObject* seat = parts_.tryGet() != nullptr ? parts_->sitPoint.tryGet() : nullptr;
    // Getting out ends with the driver off the seat; until then he is still in it.
    return d != nullptr && d->status == sky::VehicleStatus::EmptyEngineOn && (seat == nullptr || seat->children().empty());
}

void LeftVehicleReturn::onFrame() {
    if (!left() || glm::distance(object().position(), place_) < kAtItsPlace) return;
    const sky::SceneObject* hero = nullptr;
    // Without a registry or a hero the pointer stays null, and only the camera decides what is
    // seen.
    if (registry::present())
        if (const auto handle = registry::hero()) hero = &sky::componentOf(handle).object();
    if (playerCanSee(hero, returnDistance, object().position()) || playerCanSee(hero, returnDistance, place_)) return;
    object().setPosition(place_);
    object().setRotation(turn_);
    // Moving the body does not stop it: without these two lines it could roll away from its place
    // with the speed it had.
    body_->setVelocity({0, 0, 0});
    body_->setAngularVelocity({0, 0, 0});
    // Ends the return, since left() asks for EmptyEngineOn.
    driver_->setStatus(sky::VehicleStatus::EmptyEngineOff);
}

void LeftVehicleReturn::describe(sky::Schema<LeftVehicleReturn>& s) { s.field("returnDistance", &LeftVehicleReturn::returnDistance); }

}  // namespace skyrook
