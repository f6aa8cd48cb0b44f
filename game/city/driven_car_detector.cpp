/*
 * Keeps a vehicle's detector volume shown or hidden to match its driver status, checked every
 * frame, and takes health from characters whose solid colliders enter the volume at speed.
 */
#include "game/city/driven_car_detector.h"

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "kits/character/health.h"
#include "kits/vehicle/vehicle_driver.h"

namespace skyrook {
namespace {

sky::SceneObject& rootOf(sky::SceneObject& o) {
    sky::SceneObject* root = &o;
    while (root->parent() != nullptr) root = root->parent();
    return *root;
}

// The collider that was hit may be a child, so the search climbs from it and the nearest Health
// wins.
sky::Health* healthOf(sky::SceneObject& o) {
    for (sky::SceneObject* at = &o; at != nullptr; at = at->parent())
        if (auto* health = at->get<sky::Health>()) return health;
    return nullptr;
}

}  // namespace

void DrivenCarDetector::onStart() {
    if (auto* d = object().get<sky::VehicleDriver>())
        driver_ = sky::Ref<sky::VehicleDriver>(*d);
    else
        sky::Log::error(object().path() + ": DrivenCarDetector needs a VehicleDriver on its object");
}

void DrivenCarDetector::onFrame() {
    const sky::VehicleDriver* d = driver_.tryGet();
    sky::SceneObject* volume = detector.tryGet();
    if (d == nullptr || volume == nullptr) return;
    const bool driven = d->status == sky::VehicleStatus::PlayerDriven;
    // Acts only on a difference, so show and hide are not called again each frame.
    if (volume->shownSelf() != driven) driven ? volume->show() : volume->hide();
}

void RunOverDamage::onTriggerBegin(sky::Collider& other) {
    if (other.isTrigger()) return;
    sky::SceneObject& vehicle = rootOf(object());
    // Parts under the same root, and whoever is seated there, are not run over by their own
    // vehicle.
    if (other.object().isWithin(vehicle)) return;
    const auto* own = object().get<sky::Collider>();
    const sky::RigidBody* body = own != nullptr ? own->attachedRigidBody() : nullptr;
    // Velocity in m/s times 3.6 is km/h: with minSpeed 10, 2.5 m/s gives 9 and does nothing, 3 m/s
    // gives 10.8 and hurts. The length ignores direction, so reversing counts too.
    if (body == nullptr || glm::length(body->velocity()) * 3.6f < minSpeed) return;
    if (sky::Health* health = healthOf(other.object())) health->AddHealth(-damage);
}

void DrivenCarDetector::describe(sky::Schema<DrivenCarDetector>& s) { s.field("detector", &DrivenCarDetector::detector); }

void RunOverDamage::describe(sky::Schema<RunOverDamage>& s) {
    s.field("damage", &RunOverDamage::damage).field("minSpeed", &RunOverDamage::minSpeed);
}

}  // namespace skyrook
