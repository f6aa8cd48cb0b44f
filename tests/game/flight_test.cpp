// The hero's flight: the toggle, the held push buttons applied every frame, and the motor's flight
// rules (sprint speeds, ground check).
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "game/play/flight_whoosh.h"
#include "tests/game/hero_kit_world.h"

using namespace skyrook;
using skyrook::testing::GameplayWorld;
using skyrook::testing::HeroKit;

namespace {

struct FlightTest : skyrook::testing::HeroKitTest {
    sky::CapturingLog log;

    void SetUp() override {
        HeroKitTest::SetUp();
        // No ground is below the hero: the ground check's pull would mix into every push measured.
        kit().controller.extraGravity = 0;
        world().frames(1);
    }
    sky::HeroController& motor() { return kit().controller; }
    int trailsShown() {
        int n = 0;
        for (auto* t : kit().trails) n += t->shownSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(FlightTest, ToggleTakesOffAndLandsWithPanelsAndTrails) {
    play().FlyingButton_Onclick();
    EXPECT_TRUE(motor().isFlying);
    EXPECT_EQ(trailsShown(), 4);
    EXPECT_FALSE(kit().body.useGravity);
    EXPECT_FALSE(kit().playerControls.shownSelf());
    EXPECT_TRUE(kit().flyingControls.shownSelf());
    world().frames(1);
    EXPECT_TRUE(kit().animator.getBool("isFlying"));

    play().FlyingButton_Onclick();
    EXPECT_FALSE(motor().isFlying);
    EXPECT_EQ(trailsShown(), 0);
    EXPECT_FALSE(kit().body.useGravity);  // landing leaves it to the ground check
    EXPECT_TRUE(kit().playerControls.shownSelf());
    EXPECT_FALSE(kit().flyingControls.shownSelf());
    world().frames(1);
    EXPECT_FALSE(kit().animator.getBool("isFlying"));
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(FlightTest, TrailListTooShortLeavesFlightAsItWas) {
    play().trail.pop_back();
    sky::Engine::guard(play(), "FlyingButton_Onclick", [&] { play().FlyingButton_Onclick(); });
    EXPECT_TRUE(log.contains("trail has 3 entries"));
    EXPECT_FALSE(motor().isFlying);
    EXPECT_FALSE(kit().flyingControls.shownSelf());
    EXPECT_TRUE(kit().body.useGravity);
}

TEST_F(FlightTest, HeldButtonsPushUpDownAndCancel) {
    struct Case {
        bool up, down;
        float climb;  // vertical velocity per frame held, in units of walk speed × step
    };
    const Case cases[] = {{true, false, 1}, {false, true, -1}, {true, true, 0}, {false, false, 0}};
    for (const Case& c : cases) {
        kit().body.setVelocity({0, 0, 0});
        motor().isFlying = true;  // no ground check pulling
        motor().walkSpeed = 3;
        play().flyUp = c.up;
        play().flyDown = c.down;
        steps(5);
        play().ResetFlyVariables();
        steps(1);  // the fifth frame's push
        EXPECT_NEAR(kit().body.velocity().y, c.climb * 5 * 3 * sky::Time::fixedStep, 1e-3) << c.up << c.down;
        EXPECT_NEAR(kit().body.velocity().x, 0, 1e-4);
    }
}

TEST_F(FlightTest, FastPushesStraightAheadAndLogsEveryFrame) {
    kit().hero.setEulerAngles({0, 90, 0});  // facing +x
    motor().isFlying = true;
    play().OnPointerdown_flyfast();
    EXPECT_EQ(log.count("fastup"), 1);
    steps(3);
    EXPECT_EQ(log.count("fastfly"), 3);
    play().OnPointerUp_flyfast();
    EXPECT_EQ(log.count("fastdown"), 1);
    // The motor sets the planar velocity every step; what shows is the last frame's push alone.
    steps(1);
    const sky::Vec3 v = kit().body.velocity();
    EXPECT_NEAR(v.x, 50000 / kit().body.mass * sky::Time::fixedStep, 1e-2);
    EXPECT_NEAR(v.y, 0, 1e-3);
    EXPECT_NEAR(v.z, 0, 1e-3);
    steps(2);
    EXPECT_EQ(log.count("fastfly"), 3);
}

TEST_F(FlightTest, HeldFlagsKeepPushingAfterFlightIsOff) {
    play().FlyingButton_Onclick();
    play().OnPointerDown_UpButton();
    play().FlyingButton_Onclick();
    ASSERT_FALSE(motor().isFlying);
    kit().body.setVelocity({0, 0, 0});
    steps(4);
    play().OnPointerUp_UpButton();
    steps(1);
    EXPECT_NEAR(kit().body.velocity().y, 4 * motor().walkSpeed * sky::Time::fixedStep, 1e-3);
}

// A push held through a pause acts for the pause's game time only: at time scale 0.001 a physics
// step comes once in 1,200 frames, and the frames' pushes must not pile up into that one step.
TEST_F(FlightTest, PushesHeldInSlowTimeActForTheirGameTimeOnly) {
    motor().isFlying = true;
    motor().walkSpeed = 3;
    kit().body.setVelocity({0, 0, 0});
    sky::Time::setScale(0.001f);
    play().OnPointerDown_UpButton();
    const int frames = 1500;  // 25 s of real time at 60 frames a second
    world().frames(frames);
    play().OnPointerUp_UpButton();
    sky::Time::setScale(1);
    world().frames(3);
    const float heldGameSeconds = frames * GameplayWorld::frameSeconds * 0.001f;
    EXPECT_NEAR(kit().body.velocity().y, motor().walkSpeed * heldGameSeconds, motor().walkSpeed * 0.005f)
        << "the climb of 25 s of pause must be that of 0.025 s of play";
}

struct FlightRulesTest : skyrook::testing::GameplayTest {};

// The wind of flight follows the hero's speed while he flies and is silent on foot.
TEST_F(FlightTest, TheWhooshGrowsWithFlyingSpeedAndStopsOnFoot) {
    sky::SceneObject& whooshObject = world().scene().create("Whoosh", &kit().hero);
    sky::AudioSource& source = whooshObject.add<sky::AudioSource>();
    source.clip = sky::AudioClip::tone("flightWhoosh", 500, 3, sky::AudioClip::Wave::Noise);
    source.loop = true;
    FlightWhoosh& whoosh = whooshObject.add<FlightWhoosh>();
    whoosh.motor = &kit().controller;
    whoosh.quietSpeed = 1;
    whoosh.fullSpeed = 14;
    whoosh.loudest = 0.8f;
    kit().body.useGravity = false;
    struct Case {
        bool flying;
        float climb;  // metres per second straight up (the motor leaves the vertical speed alone)
        bool sounds;
        float volume;
    };
    const Case cases[] = {
        {false, 10, false, 0}, {true, 0.5f, false, 0}, {true, 7.5f, true, 0.4f},
        {true, 20, true, 0.8f}, {true, 1.0f, false, 0}, {false, 20, false, 0},
    };
    for (const Case& c : cases) {
        motor().isFlying = c.flying;
        kit().body.setVelocity({0, c.climb, 0});
        world().frames(1);
        EXPECT_EQ(source.isPlaying(), c.sounds) << c.flying << " " << c.climb;
        EXPECT_NEAR(source.volume, c.volume, 0.02f) << c.flying << " " << c.climb;
        if (c.sounds) {
            EXPECT_NEAR(source.pitch, 0.8f + 0.6f * c.volume / 0.8f, 0.02f) << c.climb;
        }
    }
    int plays = 0;
    for (const auto& r : sky::AudioSystem::get().requests()) plays += r.kind == sky::AudioRequest::Kind::Play;
    EXPECT_EQ(plays, 1);  // started once, the volume followed the speed without new requests
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(FlightRulesTest, GroundCheckOnFootOnlyAndSprintSpeedByFlight) {
    struct Case {
        bool flying, sit;
        float sprint;  // sprint speed after a frame, from 7
        bool checked;  // the ground was measured
    };
    const Case cases[] = {
        {false, false, 4, true},
        {true, false, 10, false},
        {true, true, 10, false},
        {false, true, 7, false},
    };
    for (const Case& c : cases) {
        GameplayWorld& w = fresh();
        GameConstants::levelNo = 1;
        w.build();
        HeroKit kit(w);
        sky::SceneObject& ground = w.scene().create("Ground");
        ground.setPosition({0, -0.5f, 0});  // top at y = 0, a metre under the spawn point
        ground.add<sky::BoxCollider>().setSize({1000, 1, 1000});
        kit.controller.sprintSpeed = 7;
        kit.controller.isFlying = c.flying;
        w.play->sit = c.sit;
        w.frames(1);
        EXPECT_FLOAT_EQ(kit.controller.sprintSpeed, c.sprint) << c.flying << c.sit;
        EXPECT_EQ(kit.controller.groundDistance() > 0.5f, c.checked) << c.flying << c.sit;
    }
}

TEST_F(FlightRulesTest, StandingUpFromTheSeatResumesTheGroundCheck) {
    GameplayWorld& w = world();
    GameConstants::levelNo = 1;
    w.build();
    HeroKit kit(w);
    kit.controller.extraGravity = 0;
    w.play->sit = true;
    w.frames(1);
    EXPECT_FLOAT_EQ(kit.controller.groundDistance(), 0);
    w.play->sit = false;
    w.frames(1);
    EXPECT_FLOAT_EQ(kit.controller.groundDistance(), kit.controller.groundCheckDistance);  // nothing below
    EXPECT_FLOAT_EQ(kit.controller.sprintSpeed, 4);
}

}  // namespace
