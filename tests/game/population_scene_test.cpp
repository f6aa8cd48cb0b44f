// The city's people in the game's own gameplay scene: how many there are and of what kind, police
// called and taken out, a pedestrian scared and calming down, a car stopping for the hero, and ten
// minutes of traffic with nobody in the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/scenes.h"
#include "game/city/civilian_car.h"
#include "game/city/civilian_people.h"
#include "game/city/city_population.h"
#include "game/city/police_container.h"
#include "game/city/police_man.h"
#include "game/game_runtime.h"
#include "game/play/game_play_script.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"
#include "kits/character/ai_controller.h"
#include "kits/character/health.h"
#include "kits/citygen/city_builder.h"
#include "kits/path/path_follower.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_scene.h"

using namespace skyrook;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// dynamic_cast also matches classes derived from T, and components already marked destroyed are
// left out. The pointers don't own anything, so they hold only while the scene keeps the
// components. Callers that take front() need at least one match.
template <class T>
std::vector<T*> all(sky::Scene& scene) {
    std::vector<T*> out;
    for (const auto& c : scene.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !t->destroyed()) out.push_back(t);
    return out;
}

class PopulationSceneTest : public GameStateTest {
protected:
    // Declared before the engine and in place before SetUp opens the scene, so errors logged while
    // loading count in the tests that check log.errors().
    sky::CapturingLog log;
    std::unique_ptr<sky::Engine> engine;

    void SetUp() override {
        GameStateTest::SetUp();
        // A failure here returns from SetUp at once, and gtest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(skyrook::testing::openGamePlay(engine, 1));
        frames(2);
    }
    void TearDown() override {
        // The engine goes before the base fixture tears down its state, the reverse of the order
        // in SetUp.
        engine.reset();
        GameStateTest::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->tick(kFrame);
    }
    // Adding 0.5 rounds to the nearest whole frame: 2.2 s gives 66 ticks. Plain truncation could
    // lose a tick when the quotient lands just under a whole number.
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }
    sky::Scene& scene() { return engine->scene(); }
    sky::SceneObject& hero() { return registry::hero()->object(); }
    /// Six round each of the ten sites, two on the beat in every district.
    size_t officersInTheCity() {
        const CityPopulation& population = *all<CityPopulation>(scene()).front();
        // The 60 is six officers times ten sites; with four districts the total would be 60 + 8 =
        // 68.
        return 60u + 2u * population.city->layout()->description.districts.size();
    }
    int starsShown() {
        int n = 0;
        for (const auto& star : registry::gamePlay()->policeStars) n += star->shownSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(PopulationSceneTest, TheCityHasItsTrafficItsPedestriansOfEveryKindAndSixOfficersPerLevel) {
    const auto cars = all<CivilianCar>(scene());
    const auto people = all<CivilianPeople>(scene());
    EXPECT_GE(cars.size(), 40u);
    EXPECT_GE(people.size(), 60u);
    // operator[] adds a key only for a gender that was met, so the map's size is the number of
    // different kinds present.
    std::map<CivilianGender, int> kinds;
    for (auto* p : people) ++kinds[p->civilianGender];
    EXPECT_EQ(kinds.size(), 5u);
    PoliceContainer& police = *registry::police();
    EXPECT_EQ(police.policeMen.size(), officersInTheCity());
    // An officer's indexNumber must equal his place in the list; the next test relies on this when
    // it looks for index 0 in the log.
    for (size_t i = 0; i < police.policeMen.size(); ++i) EXPECT_EQ(police.policeMen[i]->indexNumber, static_cast<int>(i));
    // Each level's spawn point has six officers within a block or so.
    for (const auto& spawn : registry::gamePlay()->LevelSpawnPoint) {
        // Officers on the beat count too, and one officer may be near several spawn points, so the
        // check is for at least six.
        int near = 0;
        for (const auto& officer : police.policeMen)
            near += glm::distance(officer->object().position(), spawn->position()) < 250 ? 1 : 0;
        EXPECT_GE(near, 6) << spawn->path();
    }
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(PopulationSceneTest, CallingThePoliceAlertsTheNearestOfficerAndTakingHimOutCallsTheNext) {
    PoliceContainer& police = *registry::police();
    PoliceMan& nearest = *police.policeMen[0];
    // Two units away from officer 0, so that the search by distance should settle on him.
    hero().setPosition(nearest.object().position() + sky::Vec3(2, 0, 0));
    police.FindNearestPoliceMan();
    EXPECT_TRUE(nearest.isAlerted);
    EXPECT_EQ(starsShown(), 1);
    EXPECT_EQ(nearest.aiController->lostTargetDistance, 200);

    seconds(2.2f);  // past the lock-out
    nearest.aiController->health().ChangeHealth(0);  // taken out: its death event removes it
    frames(2);
    EXPECT_TRUE(log.contains("My index is: 0"));
    EXPECT_EQ(police.policeMen.size(), officersInTheCity() - 1);
    // The officer taken out has left the list, so the one alerted here is a replacement, called
    // without the test asking for the police again.
    int alerted = 0;
    for (const auto& officer : police.policeMen) alerted += officer->isAlerted ? 1 : 0;
    EXPECT_EQ(alerted, 1);
    EXPECT_EQ(starsShown(), 2);
}

TEST_F(PopulationSceneTest, AScaredPedestrianRunsThenCalmsDownOnceTheHeroIsFarAway) {
    CivilianPeople& p = *all<CivilianPeople>(scene()).front();
    p.CivilianStart_Running();
    EXPECT_EQ(p.aiContoller->patrolSpeed, 1.5f);
    // back() is the latest audio request. No tick has run since the scare, so nothing else in the
    // scene has had a frame to add one after it.
    EXPECT_EQ(sky::AudioSystem::get().requests().back().kind, sky::AudioRequest::Kind::OneShot);
    hero().setPosition(p.object().position() + sky::Vec3(0, 0, 500));
    seconds(3.2f);
    EXPECT_EQ(p.aiContoller->patrolSpeed, 0.55f);
    EXPECT_TRUE(log.contains("civilian is Calm Down"));
}

TEST_F(PopulationSceneTest, ATrafficCarStopsForTheHeroAndDrivesOnWithAShout) {
    CivilianCar& car = *all<CivilianCar>(scene()).front();
    sky::PathFollower& path = *car.carPathFollower;
    seconds(0.5f);
    // Shows the car was moving before the hero arrived; otherwise the pause below would prove
    // nothing.
    ASSERT_FALSE(path.paused());
    // The hero steps onto the lane a few metres ahead of the car.
    const float ahead = path.distance() + 6;
    // pointAt takes a distance along the path: a car at 40 puts the hero at 46.
    hero().setPosition(path.pointAt(ahead));
    seconds(0.5f);
    EXPECT_TRUE(path.paused());
    EXPECT_TRUE(car.isHornPlaying);
    const float stoppedAt = path.distance();
    seconds(1);
    // Exact equality is meant: a paused follower must not creep at all during the second.
    EXPECT_EQ(path.distance(), stoppedAt);
    hero().setPosition(path.pointAt(ahead) + sky::Vec3(0, 0, 300));
    seconds(0.5f);
    EXPECT_FALSE(path.paused());
    EXPECT_TRUE(car.isVocalPlaying);
    EXPECT_GT(path.distance(), stoppedAt);
}

TEST_F(PopulationSceneTest, TenMinutesOfTrafficWithNobodyInTheWayNeverStopAnyCarFor20Seconds) {
    // The hero far outside the city, on the sea wall's far side; the level's gangsters away too.
    auto park = [&] { hero().setPosition({5000, 0, 5000}); };
    for (const auto& enemy : registry::gamePlay()->levelEnemies) enemy->hide();
    const auto cars = all<CivilianCar>(scene());
    std::vector<float> stopped(cars.size(), 0), longest(cars.size(), 0);
    std::vector<float> travelled(cars.size(), 0), last(cars.size(), 0);
    // Starting from the current distance keeps a car's initial place on its path out of the first
    // step's travel.
    for (size_t i = 0; i < cars.size(); ++i) last[i] = cars[i]->carPathFollower->distance();
    const int total = static_cast<int>(600 / kFrame);
    for (int f = 0; f < total; ++f) {
        // Repeated before each tick, so whatever a frame does to the hero's position can't add up
        // over the run.
        park();
        engine->tick(kFrame);
        for (size_t i = 0; i < cars.size(); ++i) {
            const sky::PathFollower& path = *cars[i]->carPathFollower;
            // Counts only unbroken stops: two 12 s stops with one moving frame between them give a
            // longest of 12, not 24.
            stopped[i] = path.paused() ? stopped[i] + kFrame : 0;
            longest[i] = std::max(longest[i], stopped[i]);
            float moved = path.distance() - last[i];
            // The distance starts over when a car completes its path. On a path of length 400,
            // going from 398 to 1 gives -397, corrected to 3.
            if (moved < 0) moved += path.length();
            travelled[i] += moved;
            last[i] = path.distance();
        }
    }
    // The iterator's offset from begin() is also the car's index, since the vectors run parallel
    // to cars. Dereferencing it needs at least one car.
    const auto worst = std::max_element(longest.begin(), longest.end());
    std::printf("traffic: longest stop of any of %zu cars in 10 minutes: %.1f s (%s)\n", cars.size(), *worst,
                cars[static_cast<size_t>(worst - longest.begin())]->object().name().c_str());
    for (size_t i = 0; i < cars.size(); ++i) {
        EXPECT_LT(longest[i], 20.0f) << cars[i]->object().name();
        // Catches a car that stands still without being paused, which the stop timer would miss;
        // 1000 units in 600 s is under 2 per second.
        EXPECT_GT(travelled[i], 1000.0f) << cars[i]->object().name();  // it really drove
    }
}

}  // namespace
