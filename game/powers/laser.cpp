/*
 * Casts a ray from the beam object each frame, draws the line to whatever it meets and acts on
 * that object. onFrame hands the hit to strike, which notes an affected object in struck_, raises
 * onHit for a new contact and then applies the effect for its kind; a dish goes on to
 * takeOverDish, which works through the registry. onStart must have filled lr and hand before the
 * frame methods use them.
 */
#include "game/powers/laser.h"

#include "engine/animation/animator.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/line_renderer.h"
#include "game/powers/camera_view_gamep_lay.h"
#include "game/powers/dish_controller.h"
#include "game/state/registry.h"
#include "kits/character/ai_controller.h"
#include "kits/character/health.h"
#include "kits/character/third_person_camera.h"

namespace skyrook {
namespace {

/// The component `T` on `o`; throws MissingReference naming what the object lacks.
template <class T>
T& required(const sky::SceneObject& o, const char* what) {
    T* c = o.get<T>();
    if (c == nullptr) throw sky::MissingReference(o.path() + " has no " + what);
    return *c;
}

}  // namespace

void Laser::onStart() {
    lr = object().get<sky::LineRenderer>();
    lr->useWorldSpace = true;
    lr->startWidth = 1;
    lr->endWidth = 0.8f;
    hand = anm->boneObject("RightUpperArm");
}

bool Laser::mountedOnCamera(const sky::SceneObject& beamObject) {
    const sky::SceneObject* parent = beamObject.parent();
    return parent != nullptr && parent->compareTag("MainCamera");
}

bool Laser::cameraMounted() const { return mountedOnCamera(object()); }

bool Laser::moves(const sky::SceneObject& struck, bool cameraMounted) {
    return struck.get<sky::AIController>() != nullptr || struck.compareTag("car") ||
           (struck.compareTag("dish") && cameraMounted);
}

void Laser::onFrame() {
    const sky::Vec3 origin = object().position();
    const sky::Vec3 ahead = object().forward();
    lr->setPosition(0, origin);
    const auto hit = sky::PhysicsWorld::get().raycast(origin, ahead, sky::PhysicsWorld::maxRayDistance);
    if (!hit) {
        // Forgetting the object here makes the beam's return to it count as a new contact, so
        // onHit is invoked again.
        struck_ = nullptr;
        lr->setPosition(1, origin + ahead * reach);
        return;
    }
    // The hit point is read before striking: a shove moves the car only at the next step anyway.
    const sky::Vec3 point = hit->point;
    strike(*hit->object);
    lr->setPosition(1, point);
}

void Laser::strike(sky::SceneObject& struck) {
    const bool affected = moves(struck, true);  // a dish rings the crackle on any beam
    // Compared before struck_ is overwritten below: a beam held on one car invokes onHit once,
    // while passing straight from one car to another invokes it again.
    if (affected && struck_.tryGet() != &struck) onHit.invoke();
    struck_ = affected ? &struck : nullptr;
    if (sky::AIController* ai = struck.get<sky::AIController>()) ai->health().ChangeHealth(0);
    if (struck.compareTag("car")) {
        sky::RigidBody& body = required<sky::RigidBody>(struck, "RigidBody to shove");
        // Scaled by frame time so that the push per second does not depend on the frame rate: a
        // frame of 1/30 s gives 40 * (1/30) / (1/60) = 80, as much as two frames of 1/60 s.
        const float push = carPush * sky::Time::delta() / carPushFrame;
        body.addForce(-struck.forward() * push, sky::ForceMode::Impulse);
        body.addForce(-struck.up() * push, sky::ForceMode::Impulse);
    }
    if (struck.compareTag("dish") && cameraMounted()) takeOverDish(struck);
}

void Laser::takeOverDish(sky::SceneObject& dish) {
    // Set before the glide, because the lines below reach the dish through the registry.
    registry::setCurrentDish(&required<DishController>(dish, "DishController"));
    registry::heroCamera()->setEnabled(false);
    // The target goes in first: the glide is never enabled without one.
    auto& glide = required<CameraViewGamepLay>(*registry::gameplayCamera(), "CameraViewGamepLay");
    glide.currentView = registry::currentDish()->dishCamera;
    glide.setEnabled(true);
    registry::currentDish()->DishCameraDelayCall();
}

void Laser::onLateFrame() {
    if (!cameraMounted()) return;
    sky::SceneObject& arm = *hand;
    arm.lookAt(cameraRotation->position());
    // lookAt sets the rotation afresh each frame, so the offset does not pile up; multiplied on
    // the right, it turns about the arm's own axes.
    arm.setRotation(arm.rotation() * sky::fromEuler(offset));
}

void Laser::describe(sky::Schema<Laser>& s) {
    s.field("cameraRotation", &Laser::cameraRotation)
        .field("anm", &Laser::anm)
        .field("offset", &Laser::offset)
        .field("onHit", &Laser::onHit);
}

}  // namespace skyrook
