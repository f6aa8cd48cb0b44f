#pragma once
// The hero's kit parts on top of the small gameplay scene (gameplay_world.h): the kit's hero
// controller with its body, health and the game's flight rules, the hero's animation controller
// with the power parameters and a right upper arm, the flight and on-foot panels with four trails,
// the hero's hidden laser beam, and the third-person camera with its glide on the gameplay camera.
// Build it between GameplayWorld::build() and the first frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/ui_rect.h"
#include "game/play/hero_flight_motor.h"
#include "game/powers/camera_view_gamep_lay.h"
#include "game/powers/dish_controller.h"
#include "game/powers/laser.h"
#include "kits/character/ai_controller.h"
#include "kits/character/health.h"
#include "kits/character/hero_animation.h"
#include "kits/character/hero_controller.h"
#include "kits/character/third_person_camera.h"
#include "tests/game/gameplay_world.h"

namespace skyrook::testing {

/// Every parameter the kit's hero animation writes, and the three powers.
inline std::vector<sky::AnimatorParameter> heroParameters() {
    using T = sky::AnimatorParameterType;
    std::vector<sky::AnimatorParameter> p;
    for (const char* name : {"InputHorizontal", "InputVertical", "InputMagnitude", "GroundDistance"})
        p.push_back({name, T::Float, 0});
    for (const char* name : {"IsGrounded", "IsSprinting", "isFlying", "isDead", "leser", "magic2", "magic3"})
        p.push_back({name, T::Bool, 0});
    return p;
}

struct HeroKit {
    GameplayWorld& w;
    sky::SceneObject& hero;
    sky::RigidBody& body;
    sky::HeroController& controller;
    sky::Animator& animator;
    sky::SceneObject& arm;
    sky::SceneObject& flyingControls;
    sky::SceneObject& playerControls;
    std::vector<sky::SceneObject*> trails;
    sky::SceneObject& beam;  // the gameplay controller's `leser`
    sky::ThirdPersonCamera& thirdPerson;
    CameraViewGamepLay& glide;

    explicit HeroKit(GameplayWorld& world)
        : w(world),
          hero(world.hero->object()),
          body(hero.add<sky::RigidBody>()),
          controller(heroParts(hero)),
          animator(heroAnimator(world, hero)),
          arm(world.scene().create("RightArm", &animator.object())),
          flyingControls(panel("FlyingControls", false)),
          playerControls(panel("PlayerControls", true)),
          beam(world.scene().create("HeroBeam", &hero)),
          thirdPerson(world.find("TpsCamera")->add<sky::ThirdPersonCamera>()),
          glide(world.find("TpsCamera")->add<CameraViewGamepLay>()) {
        body.mass = 80;
        body.freezeRotation = true;
        hero.add<HeroFlightMotor>();
        hero.add<sky::HeroAnimation>().animator = &animator;
        animator.bones = {sky::AnimatorBone{"RightUpperArm", &arm}};
        animator.object().show();
        for (int i = 0; i < 4; ++i) {
            trails.push_back(&world.scene().create("Trail" + std::to_string(i), &hero));
            trails.back()->hide();
            world.play->trail.push_back(trails.back());
        }
        beam.hide();
        world.play->leser = &beam;
        thirdPerson.target = &hero;
        glide.setEnabled(false);
        fillRegistry();
    }
    /// Puts the hero's kit, his panels and the dish panel in the registry's table.
    void fillRegistry();

    /// A dish tagged "dish" with a 2 m box, its bowl, its hidden camera and hidden beam.
    DishController& dish(const std::string& name, sky::Vec3 position) {
        sky::SceneObject& o = w.scene().create(name);
        o.setTag("dish");
        o.setPosition(position);
        o.add<sky::BoxCollider>().setSize({2, 2, 2});
        auto& d = o.add<DishController>();
        d.dish = &w.scene().create("Bowl", &o);
        d.dishCamera = &w.scene().create("DishCamera", &o);
        d.dishCamera->hide();
        d.leser = &w.scene().create("Jet", &o);
        d.leser->hide();
        return d;
    }

    /// An AI character with a body and a 1 m box, standing still.
    sky::AIController& enemy(const std::string& name, sky::Vec3 position, int health) {
        sky::SceneObject& o = w.scene().create(name);
        o.setPosition(position);
        o.add<sky::RigidBody>().useGravity = false;
        o.add<sky::BoxCollider>();
        o.add<sky::Health>().currentHealth = health;
        auto& ai = o.add<sky::AIController>();
        ai.targetTag = "Nobody";
        return ai;
    }

private:
    /// The hero's volume, health and kit controller, in the order the kit expects them.
    static sky::HeroController& heroParts(sky::SceneObject& hero) {
        hero.add<sky::SphereCollider>().setCenter({0, 1, 0});
        hero.add<sky::Health>();
        return hero.add<sky::HeroController>();
    }
    /// The controller reads its fields when it is created, so it is filled while its object is hidden.
    static sky::Animator& heroAnimator(GameplayWorld& world, sky::SceneObject& hero) {
        sky::SceneObject& model = world.scene().create("Model", &hero);
        model.hide();
        auto& a = model.add<sky::Animator>();
        a.parameters = heroParameters();
        a.states = {sky::AnimatorState{"Idle", 1, 1, true, 0, "", nullptr}};
        return a;
    }
    sky::SceneObject& panel(const std::string& name, bool shown) {
        sky::SceneObject& o = w.scene().create(name, w.find("HUD"));
        o.add<sky::UiRect>();
        o.setShown(shown);
        return o;
    }
};

/// A laser beam under a mount at `position` looking along +z; the mount is tagged `mountTag`
/// ("MainCamera" makes the beam camera-mounted). The beam aims the kit's arm at `aim`.
inline Laser& laserBeam(HeroKit& kit, const std::string& mountTag, sky::Vec3 position, sky::SceneObject& aim) {
    sky::SceneObject& mount = kit.w.scene().create("Mount");
    mount.setTag(mountTag);
    mount.setPosition(position);
    sky::SceneObject& beam = kit.w.scene().create("Beam", &mount);
    beam.add<sky::LineRenderer>();
    Laser& laser = beam.add<Laser>();
    laser.anm = &kit.animator;
    laser.cameraRotation = &aim;
    return laser;
}

/// Fixture: level 1 built with the hero's kit, before its first frame.
class HeroKitTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        GameConstants::levelNo = 1;
        world().build();
        kit_ = std::make_unique<HeroKit>(world());
    }
    void TearDown() override {
        kit_.reset();
        GameplayTest::TearDown();
    }
    HeroKit& kit() { return *kit_; }
    GamePlayScript& play() { return *world().play; }
    /// Frames of exactly one physics step each: a frame's pushes act in the next frame's step.
    void steps(int n) {
        for (int i = 0; i < n; ++i) world().engine.tick(sky::Time::fixedStep);
    }

private:
    std::unique_ptr<HeroKit> kit_;
};

}  // namespace skyrook::testing
