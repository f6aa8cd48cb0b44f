// Police dispatch, pedestrians and traffic cars on small scenes built in code.
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/city/car_detector.h"
#include "game/city/civilian_attack.h"
#include "game/city/civilian_car.h"
#include "game/city/civilian_people.h"
#include "game/city/driven_car_detector.h"
#include "game/city/police_container.h"
#include "game/city/police_man.h"
#include "game/state/game_manager.h"
#include "kits/character/ai_controller.h"
#include "kits/character/health.h"
#include "kits/character/hero_controller.h"
#include "kits/character/rotator.h"
#include "kits/path/path_follower.h"
#include "tests/game/gameplay_world.h"

using namespace skyrook;

namespace {

// Counts the stars now shown, the test's view of the wanted level. The tests below compare it with
// how many officers the container has alerted, not with how many are still on its list.
int shownStars(const skyrook::testing::GameplayWorld& w) {
    int n = 0;
    for (auto* s : w.stars) n += s->shownSelf() ? 1 : 0;
    return n;
}

// Common ground for the police, pedestrian and traffic tests. The order matters: SetUp builds the
// world and the container, a test then adds its officers or cars, and startScene runs the first
// frame last. The officers vector keeps creation order for the whole test, so officers[2] stays
// the third one made even after the container's own list has shrunk.
class PoliceTest : public GameStateTest {
protected:
    sky::CapturingLog log;
    skyrook::testing::GameplayWorld world;
    PoliceContainer* police = nullptr;
    sky::SceneObject* heroObject = nullptr;
    std::vector<PoliceMan*> officers;

    void SetUp() override {
        GameStateTest::SetUp();
        world.build();
        heroObject = &world.hero->object();
        heroObject->setPosition({0, 0, 0});
        police = &world.scene().create("PoliceContainer").add<PoliceContainer>();
        police->tpsControler = *heroObject;
        world.registry->_policeContainerScript = police;
    }
    // Adds an officer at the end of both lists, so creation order decides his index number and who
    // wins a tie. The audio source and the AI go on before PoliceMan, because PoliceMan logs a
    // missing one as soon as it is added.
    PoliceMan& officer(const std::string& name, sky::Vec3 at) {
        sky::SceneObject& o = world.scene().create(name);
        o.setPosition(at);
        o.add<sky::AudioSource>();
        o.add<sky::Health>();
        o.add<sky::AIController>();
        PoliceMan& p = o.add<PoliceMan>();
        officers.push_back(&p);
        police->policeMen.push_back(p);
        return p;
    }
    // The first frame sets the level up and puts the hero on its spawn point: back to the origin.
    void startScene() {
        // The officers have their index numbers after this frame, so it must come after they are
        // all created.
        world.frames(1);
        heroObject->setPosition({0, 0, 0});
        // Drops what start-up logged, so that a test can count lines from zero. A test about
        // start-up messages must therefore check them before this call, or run the frame itself.
        log.clear();
    }
};

// The distances are 50, 10 and 10 m, with the far officer first in the list. Picking index 1 thus
// shows that distance is compared before list order, and that an equal distance does not replace
// the officer already found.
TEST_F(PoliceTest, TheNearestOfficerIsAlertedWithALongReachAndOneStarTiesGoingToTheEarlierOne) {
    officer("Far", {50, 0, 0});
    PoliceMan& first = officer("TieA", {0, 0, 10});
    officer("TieB", {10, 0, 0});
    startScene();
    EXPECT_EQ(first.indexNumber, 1);
    EXPECT_EQ(officers[2]->indexNumber, 2);

    police->FindNearestPoliceMan();
    EXPECT_TRUE(first.isAlerted);
    EXPECT_FALSE(officers[2]->isAlerted);
    EXPECT_EQ(police->selectedPolice_Index, 1);
    const sky::AIController& ai = *first.aiController;
    EXPECT_EQ(ai.minDetectDistance, 200);
    EXPECT_EQ(ai.maxDetectDistance, 200);
    EXPECT_EQ(ai.lostTargetDistance, 200);
    EXPECT_TRUE(ai.aggressiveAtFirstSight);
    EXPECT_EQ(shownStars(world), 1);
    // An accepted call logs exactly these four lines in this order. The first is written for every
    // call, the second only once the call has passed the lock-out, which is how the next tests
    // tell a dropped call from an accepted one. The texts are matched letter for letter.
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.lines()[0].text, "outter");
    EXPECT_EQ(log.lines()[1].text, "Inner");
    EXPECT_EQ(log.lines()[2].text, "Älerted Police Man Index is: 1");
    EXPECT_EQ(log.lines()[3].text, "Next Police Man: TieA");
}

TEST_F(PoliceTest, AnAlertedOfficerBlowsHisWhistleOnce) {
    PoliceMan& near = officer("Near", {5, 0, 0});
    near.whistleClip = sky::AudioClip::tone("policeWhistle", 2900, 0.5f);
    startScene();
    // Counts over the whole request list, filtered by clip and source, so that other sounds of the
    // scene do not matter.
    auto whistles = [] {
        int n = 0;
        for (const sky::AudioRequest& r : sky::AudioSystem::get().requests())
            n += r.kind == sky::AudioRequest::Kind::OneShot && r.clip == "policeWhistle" && r.source == "Near";
        return n;
    };
    EXPECT_EQ(whistles(), 0);
    near.AlertPoliceMan();
    EXPECT_EQ(whistles(), 1);
    near.AlertPoliceMan();
    EXPECT_EQ(whistles(), 1);
}

TEST_F(PoliceTest, ACallWithinTwoSecondsIsDroppedAndTheNearestAlreadyAlertedAddsNoStar) {
    PoliceMan& near = officer("Near", {5, 0, 0});
    officer("Next", {20, 0, 0});
    startScene();
    police->FindNearestPoliceMan();
    // Still inside the two-second lock-out. The 0.2 s further down bring the total to 2.1 s, just
    // past it.
    world.seconds(1.9f);
    log.clear();
    police->FindNearestPoliceMan();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "outter");

    world.seconds(0.2f);
    EXPECT_FALSE(police->isCalled);
    police->FindNearestPoliceMan();  // accepted, but the nearest is already alerted
    EXPECT_TRUE(police->isCalled);
    // The accepted call stops at the nearest officer, at 5 m, and does not pass on to the one at
    // 20 m, so the star count stays at one.
    EXPECT_TRUE(near.isAlerted);
    EXPECT_FALSE(officers[1]->isAlerted);
    EXPECT_EQ(shownStars(world), 1);
}

TEST_F(PoliceTest, RemovalGoesByIndexNumberAndCallsTheNextUnlessLockedOut) {
    // They stand 10, 20, 30 and 40 m from the hero, so the nearest one left is always the lowest
    // number left.
    for (int i = 0; i < 4; ++i) officer("Officer" + std::to_string(i), {10.0f * static_cast<float>(i + 1), 0, 0});
    startScene();
    officers[0]->RemoveThisPoliceMan();  // calls the nearest left: officer 1
    EXPECT_TRUE(log.contains("My index is: 0"));
    EXPECT_TRUE(log.contains("i: 0Deleted Police Officer: Officer0"));
    EXPECT_TRUE(officers[1]->isAlerted);
    officers[1]->RemoveThisPoliceMan();  // within the lock-out: out of the list, nobody called
    EXPECT_FALSE(officers[2]->isAlerted);
    EXPECT_EQ(police->policeMen.size(), 2u);

    // Officer 3 now stands at list position 1; removing by its number takes exactly it.
    police->Remove_PoliceMan_FromList(3);
    // Officers 2 and 3 were left, at positions 0 and 1. Had 3 been taken as a position, nothing
    // would have matched and both would remain.
    ASSERT_EQ(police->policeMen.size(), 1u);
    EXPECT_EQ(police->policeMen[0].tryGet(), officers[2]);
    police->Remove_PoliceMan_FromList(7);  // nobody has that number
    EXPECT_EQ(police->policeMen.size(), 1u);
    // Officer 1's alert lit this star, and it stays although he has since left the list.
    EXPECT_EQ(shownStars(world), 1);

    // Waits out the lock-out begun by officer 0's removal. Without this, isCalled would still be
    // true from that call and the check below would prove nothing.
    world.seconds(2.1f);
    police->policeMen.clear();
    log.clear();
    police->FindNearestPoliceMan();  // an empty list: the lock-out starts, nobody is alerted
    EXPECT_TRUE(police->isCalled);
    EXPECT_FALSE(log.contains("Next Police Man"));
}

TEST_F(PoliceTest, AnOfficerOrFighterWithoutAudioOrAiSaysSoAndAFighterAlertsWithoutAStar) {
    sky::SceneObject& bare = world.scene().create("Bare");
    bare.add<PoliceMan>();
    // Both messages come while the component is being added, before any frame, and have to be
    // checked here because startScene clears the log.
    EXPECT_TRUE(log.contains("There is no AudioSource Attach to PoliceMan"));
    EXPECT_TRUE(log.contains("There is no AI Contoller Attach to PoliceMan"));

    sky::SceneObject& fighter = world.scene().create("Fighter");
    fighter.add<sky::Health>();
    fighter.add<sky::AIController>();
    CivilianAttack& attack = fighter.add<CivilianAttack>();
    startScene();
    // The fighter is not on the container's list. His alert changes his own AI, as an officer's
    // does, but brings neither a star nor the container's log line.
    attack.AlertPoliceMan();
    EXPECT_TRUE(attack.isAlerted);
    EXPECT_TRUE(attack.aiController->aggressiveAtFirstSight);
    EXPECT_EQ(attack.aiController->lostTargetDistance, 200);
    EXPECT_EQ(shownStars(world), 0);
    EXPECT_FALSE(log.contains("Älerted"));
}

class PedestrianTest : public PoliceTest {
protected:
    // Makes a pedestrian with all the parts CivilianPeople looks for. The starting patrol speed of
    // 0.8 differs from both the running speed, 1.5, and the calm one, 0.55, so either change shows
    // up in a check.
    CivilianPeople& pedestrian(sky::Vec3 at) {
        sky::SceneObject& o = world.scene().create("Pedestrian");
        o.setPosition(at);
        o.add<sky::AudioSource>();
        o.add<sky::Health>();
        auto& ai = o.add<sky::AIController>();
        ai.lostTargetDistance = 20;
        ai.patrolSpeed = 0.8f;
        auto& p = o.add<CivilianPeople>();
        p.screamingClip = sky::AudioClip::tone("scream", 900, 0.5f);
        return p;
    }
};

TEST_F(PedestrianTest, AScaredPedestrianScreamsRunsAndCalmsDownOnceTheHeroIsFarEnough) {
    // Added before the first frame, since the pedestrian looks for the hero's controller at start
    // and logs an error if there is none.
    heroObject->add<sky::HeroController>();
    CivilianPeople& p = pedestrian({20, 0, 0});  // exactly the lose distance: not far enough
    startScene();
    ASSERT_TRUE(p.playerController);
    p.CivilianStart_Running();
    EXPECT_EQ(p.aiContoller->patrolSpeed, 1.5f);
    const auto& requests = sky::AudioSystem::get().requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().kind, sky::AudioRequest::Kind::OneShot);
    EXPECT_EQ(requests.back().clip, "scream");

    // The calm-down check comes three seconds after the scare. It finds the hero at exactly 20 m,
    // which does not count as far enough, so the pedestrian keeps running and the check is
    // repeated three seconds later. That second one, at about 6 s, sees 21 m and calms him.
    world.seconds(3.1f);
    EXPECT_EQ(p.aiContoller->patrolSpeed, 1.5f);
    EXPECT_FALSE(log.contains("civilian is Calm Down"));
    p.aiContoller->patrolSpeed = 1.5f;  // the AI stands still in this scene: keep it where it is
    p.object().setPosition({21, 0, 0});
    world.seconds(3.0f);
    EXPECT_EQ(p.aiContoller->patrolSpeed, 0.55f);
    EXPECT_EQ(log.count("civilian is Calm Down"), 1);
}

// Each scare starts its own three-second wait, and a second scare does not cancel the first. With
// scares at 0 s and 1 s, the calm-down lines come at about 3 s and 4 s, so the log holds one at
// 3.1 s and two at 4.1 s. At 100 m the hero is far enough for both.
TEST_F(PedestrianTest, TwoScaresRunTwoCalmDownChainsAndAMissingPartIsAnErrorLine) {
    heroObject->add<sky::HeroController>();
    CivilianPeople& p = pedestrian({100, 0, 0});
    startScene();
    p.CivilianStart_Running();
    world.seconds(1);
    p.CivilianStart_Running();
    world.seconds(2.1f);
    EXPECT_EQ(log.count("civilian is Calm Down"), 1);
    world.seconds(1);
    EXPECT_EQ(log.count("civilian is Calm Down"), 2);
    EXPECT_EQ(p.aiContoller->patrolSpeed, 0.55f);

    world.scene().create("Lonely").add<CivilianPeople>();
    world.frames(1);
    EXPECT_TRUE(log.contains("Vector AI Controller is not attach to this object "));
    EXPECT_TRUE(log.contains("AI Agent Doesnot have any AudioSource"));
}

TEST_F(PedestrianTest, WithoutAHeroInTheSceneThePedestrianSaysSo) {
    pedestrian({0, 0, 0});
    // Runs the frame directly instead of through startScene, which would clear the very line being
    // checked.
    world.frames(1);
    EXPECT_TRUE(log.contains("There is no Player Controller"));
}

// A traffic car with four wheels on a straight path, already driving when a test begins. The tests
// call its trigger handlers by hand, so no obstacle has to be moved into its way.
class TrafficTest : public PoliceTest {
protected:
    CivilianCar* car = nullptr;
    sky::PathFollower* path = nullptr;
    std::vector<sky::Rotator*> wheels;

    void SetUp() override {
        PoliceTest::SetUp();
        sky::SceneObject& o = world.scene().create("TrafficCar");
        o.setTag("civiliancar");
        path = &o.add<sky::PathFollower>();
        path->points = {{0, 0, 0}, {0, 0, 500}};
        path->loop = false;
        o.add<sky::AudioSource>();
        // Comes after the path follower and the audio source, because CivilianCar reports a
        // missing one as soon as it is added. Clips, tyre speed and wheels can follow, as long as
        // they are set before the first frame.
        car = &o.add<CivilianCar>();
        car->hornClip = sky::AudioClip::tone("horn", 400, 0.3f);
        car->driverVocal = sky::AudioClip::tone("shout", 300, 0.3f);
        car->TyreSpeed = 720;
        for (int i = 0; i < 4; ++i) {
            auto& w = world.scene().create("Wheel" + std::to_string(i), &o).add<sky::Rotator>();
            // Starts the wheels still, so that a turning wheel later on is the car's doing.
            w.isRotating = false;
            wheels.push_back(&w);
            car->wheelRotation.push_back(w);
        }
        startScene();
    }
    // Tag and CarDetector component are chosen separately, because the car treats a "cardetector"
    // tag differently when the component is not there.
    sky::Collider& other(const std::string& tag, bool detector) {
        sky::SceneObject& o = world.scene().create("Other" + tag);
        o.setTag(tag);
        if (detector) o.add<CarDetector>();
        return o.add<sky::BoxCollider>();
    }
    // The total since the scene began, so a test with several cases has to compare the counts
    // before and after.
    int played(const std::string& clip) {
        int n = 0;
        for (const auto& r : sky::AudioSystem::get().requests()) n += r.kind == sky::AudioRequest::Kind::OneShot && r.clip == clip;
        return n;
    }
    bool wheelsTurning() { return wheels[0]->isRotating && wheels[3]->isRotating; }
};

TEST_F(TrafficTest, TheWheelsTurnAtTyreSpeedAndEachObstacleStopsAndReleasesTheCarByItsRules) {
    EXPECT_TRUE(wheelsTurning());
    EXPECT_EQ(wheels[1]->rotationSpeed.x, 720);
    // One obstacle and what it should cause. The horn belongs to entering and the shout to
    // leaving. A tagged detector without its component still stops the car, but is silent and does
    // not release it.
    struct Case {
        const char* tag;
        bool detector;
        int horns, shouts;  // on entering and leaving
        bool resumes;
    };
    const Case cases[] = {
        {"cardetector", true, 1, 1, true},  {"cardetector", false, 0, 0, false}, {"Enemy", false, 1, 0, true},
        {"civiliancar", false, 0, 0, true}, {"Untagged", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        world.seconds(5.1f);  // both windows closed
        // The case without the component leaves the car stopped, so each case first sets it moving
        // again.
        car->ResumeTheCivilianCar();
        const int horns = played("horn"), shouts = played("shout");
        sky::Collider& o = other(c.tag, c.detector);
        car->onTriggerBegin(o);
        // Staying in the trigger right after entering must not sound a second horn: the counts
        // below still expect one at most.
        car->onTriggerStay(o);
        const bool stops = std::string(c.tag) != "Untagged";
        EXPECT_EQ(path->paused(), stops) << c.tag << c.detector;
        EXPECT_EQ(wheelsTurning(), !stops) << c.tag << c.detector;
        car->onTriggerEnd(o);
        EXPECT_EQ(played("horn") - horns, c.horns) << c.tag << c.detector;
        EXPECT_EQ(played("shout") - shouts, c.shouts) << c.tag << c.detector;
        // An untagged obstacle never stopped the car, so it is still driving although its row says
        // that leaving does not resume it.
        EXPECT_EQ(!path->paused(), c.resumes || !stops) << c.tag << c.detector;
    }
}

// The horn's window is four seconds and the shout's five, each tested just before and just after
// its end. A call dropped inside the window does not prolong it: the entry at 3.9 s is silent, yet
// the one at 4.1 s sounds.
TEST_F(TrafficTest, HornAndShoutEachHaveTheirWindowAlsoWithoutAShoutClip) {
    sky::Collider& detector = other("cardetector", true);
    car->onTriggerBegin(detector);
    world.seconds(3.9f);
    car->onTriggerBegin(detector);
    EXPECT_EQ(played("horn"), 1);
    world.seconds(0.2f);
    car->onTriggerBegin(detector);
    EXPECT_EQ(played("horn"), 2);

    car->driverVocal.reset();
    car->onTriggerEnd(detector);
    // Leaving opens the shout's window even with no clip to play. That is why the clip put back
    // below stays silent at 4.9 s and is first heard at 5.1 s.
    EXPECT_TRUE(car->isVocalPlaying);
    car->driverVocal = sky::AudioClip::tone("shout", 300, 0.3f);
    world.seconds(4.9f);
    car->onTriggerEnd(detector);
    EXPECT_EQ(played("shout"), 0);
    world.seconds(0.2f);
    car->onTriggerEnd(detector);
    EXPECT_EQ(played("shout"), 1);
}

TEST_F(TrafficTest, ADetectorMakesLayerSixteenIgnoreSeventeenNineAndEightAndABareCarSaysWhatItLacks) {
    world.scene().create("Detector").add<CarDetector>();
    world.frames(1);
    auto& physics = sky::PhysicsWorld::get();
    for (int layer : {17, 9, 8}) EXPECT_TRUE(physics.layersIgnored(16, layer)) << layer;
    // Layer 0 is the control: the detector turns off chosen pairs, not every collision of layer
    // 16.
    EXPECT_FALSE(physics.layersIgnored(16, 0));

    world.scene().create("Bare").add<CivilianCar>();
    EXPECT_TRUE(log.contains("Attach PathFollower Component to: Bare"));
    EXPECT_TRUE(log.contains("Attach AudioSource Component to: Bare"));
}

// A driven car's detector: who it hurts on running into them, by speed, by kind of collider and by
// whose the collider is.
TEST_F(PoliceTest, ADrivenCarsDetectorHurtsWhoItRunsIntoFastEnoughButNotItsOwnDriverNorOtherDetectors) {
    // The detector and the seat are both children of the car that carries the rigid body. The
    // speed is the body's, and a person under the seat belongs to the same car, which is what
    // spares the driver.
    sky::SceneObject& car = world.scene().create("Car");
    auto& body = car.add<sky::RigidBody>();
    body.useGravity = false;
    sky::SceneObject& seat = world.scene().create("Seat", &car);
    sky::SceneObject& detector = world.scene().create("CarDetector", &car);
    auto& volume = detector.add<sky::BoxCollider>();
    volume.setTrigger(true);
    auto& damage = detector.add<RunOverDamage>();
    damage.damage = 10;
    damage.minSpeed = 10;
    startScene();

    struct Case {
        const char* who;
        float kmh;
        bool trigger, inTheCar, hurt;
    };
    const Case cases[] = {
        {"a pedestrian at 20 km/h", 20, false, false, true},
        {"a pedestrian at exactly the least speed", 10, false, false, true},
        {"a pedestrian at 5 km/h", 5, false, false, false},
        {"another detector at 20 km/h", 20, true, false, false},
        {"the driver in the seat", 20, false, true, false},
    };
    for (const Case& c : cases) {
        // A new person for each case, so health starts at 100 and one hit of 10 leaves 90.
        sky::SceneObject& person = world.scene().create("Person", c.inTheCar ? &seat : nullptr);
        auto& health = person.add<sky::Health>();
        // A detector of its own is a child volume; a body is the capsule on the character.
        sky::SceneObject& part = c.trigger ? world.scene().create("Detector", &person) : person;
        auto& capsule = part.add<sky::CapsuleCollider>();
        capsule.setTrigger(c.trigger);
        // The table is in km/h and the body moves in m/s: 20 becomes about 5.56 and 10 about 2.78.
        // No frame runs between this and the trigger call, so the detector reads exactly this
        // speed.
        body.setVelocity({0, 0, c.kmh / 3.6f});
        damage.onTriggerBegin(capsule);
        EXPECT_EQ(health.currentHealth, c.hurt ? 90 : 100) << c.who;
    }
}

}  // namespace
