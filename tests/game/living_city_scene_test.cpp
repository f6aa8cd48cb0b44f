// The living city round the player, in the game's own gameplay scene: how many people and cars
// are near the hero wherever he walks or flies, that nothing he can see is ever taken away, the
// traffic at the lights (every turn from every side, never on red), people crossing with the
// lights, minutes of traffic without a deadlock at the busiest crossings, police cars that chase
// from two stars and give up once he is out of reach, and the reason for each star by the stars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "game/city/city_traffic.h"
#include "game/city/civilian_people.h"
#include "game/city/pedestrian_walk.h"
#include "game/city/police_car_chase.h"
#include "game/city/police_container.h"
#include "game/city/police_man.h"
#include "game/city/population_ring.h"
#include "game/city/traffic_route.h"
#include "game/outcome/countdown.h"
#include "game/play/game_play_script.h"
#include "game/play/star_reason.h"
#include "game/presentation/tps_player_controller.h"
#include "game/state/registry.h"
#include "kits/character/ai_controller.h"
#include "kits/character/health.h"
#include "kits/citygen/city_builder.h"
#include "kits/citygen/road_network.h"
#include "kits/path/path_follower.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_scene.h"

using namespace skyrook;

namespace {

using sky::Vec3;

template <class T>
std::vector<T*> all(sky::Scene& scene) {
    std::vector<T*> out;
    for (const auto& c : scene.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !t->destroyed()) out.push_back(t);
    return out;
}

float flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class LivingCitySceneTest : public GameStateTest {
protected:
    sky::CapturingLog log;
    std::unique_ptr<sky::Engine> engine;

    void SetUp() override {
        GameStateTest::SetUp();
        ASSERT_TRUE(skyrook::testing::openGamePlay(engine, 1));
        // Past the intro, whose camera cuts to the gameplay camera (a cut shows what it shows).
        for (int i = 0; i < 280; ++i) engine->tick(0.1f);
        registry::gamePlay()->OkButton_OnClick();
        registry::countdown()->startTimer(3600);  // the level's clock never runs out here: time-up would pause it
        for (const auto& enemy : registry::gamePlay()->levelEnemies) enemy->hide();
    }
    void TearDown() override {
        engine.reset();
        GameStateTest::TearDown();
    }
    sky::Scene& scene() { return engine->scene(); }
    sky::SceneObject& hero() { return registry::hero()->object(); }
    CityTraffic& traffic() { return *all<CityTraffic>(scene()).front(); }
    PopulationRing& ring() { return *all<PopulationRing>(scene()).front(); }
    const sky::CityLayout& city() { return *traffic().city->layout(); }
    int starsShown() {
        int n = 0;
        for (const auto& star : registry::gamePlay()->policeStars) n += star->shownSelf() ? 1 : 0;
        return n;
    }
    /// A sidewalk corner of the block of `district` nearest to the middle of its area.
    Vec3 inDistrict(const std::string& district) {
        const auto& districts = city().description.districts;
        size_t d = 0;
        while (d < districts.size() && districts[d].name != district) ++d;
        const sky::Vec2 middle = districts.at(d).area.center();
        const sky::CityBlock* best = nullptr;
        for (const sky::CityBlock& b : city().blocks)
            if (b.district == static_cast<int>(d) &&
                (best == nullptr || glm::distance(b.area.center(), middle) < glm::distance(best->area.center(), middle)))
                best = &b;
        return best == nullptr ? Vec3{} : Vec3{best->area.min.x + 2, 0.15f, best->area.min.y + 2};
    }
    /// Within the hero's own sight or on the screen, nearer than where a car is a speck (180 m,
    /// less 10 m the camera may have come nearer in a frame).
    bool onScreen(Vec3 point) {
        if (flat(point, hero().position()) < ring().heroSight) return true;
        const Vec3 v = sky::Camera::main()->worldToViewportPoint(point);
        return v.z > 0 && v.z < 170 && v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1;
    }
    /// Plays with the hero held at `where(t)` every frame for `seconds`, `step` a frame.
    template <class Where, class Watch>
    void play(float seconds, float step, Where where, Watch watch) {
        for (float t = 0; t < seconds; t += step) {
            hero().setPosition(where(t));
            watch(t);
            engine->tick(step);
        }
    }
};

TEST_F(LivingCitySceneTest, InEveryBuiltUpDistrictOnFootAndInFlightPeopleAndCarsAreRoundTheHeroAndNothingHeSeesIsTaken) {
    struct Case {
        const char* district;
        bool flying;
        int people, cars, moving;  // at least, within 150 m at every moment
    };
    // On foot more of the cars round him stand at the lights than in flight, where the ring keeps
    // bringing moving traffic along.
    const Case cases[] = {{"Downtown", false, 30, 15, 8}, {"Midtown", true, 30, 15, 15}, {"Residential", false, 30, 15, 8},
                          {"Residential", true, 30, 15, 15}};
    const auto people = all<PedestrianWalk>(scene());
    const auto cars = all<TrafficRoute>(scene());
    constexpr float kStep = 1.0f / 15;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.district) + (c.flying ? ", flying" : ", walking"));
        const Vec3 start = inDistrict(c.district);
        // On foot along the sidewalk's line eastwards at a walk; in flight 40 m up, north at 15 m/s.
        float from = 0;  // seconds of the route already gone
        auto where = [&](float t) {
            t += from;
            return c.flying ? start + Vec3{0, 40, 15 * t} : start + Vec3{1.4f * t, 0, 0};
        };
        play(10, kStep, where, [](float) {});  // the ring gathers round him
        from = 10;
        int fewestPeople = 1000, fewestCars = 1000, fewestMoving = 1000, moves = 0;
        std::vector<Vec3> was;
        std::vector<bool> seen;
        auto look = [&](const auto& pool) {
            for (const auto* o : pool) {
                was.push_back(o->object().position());
                seen.push_back(onScreen(o->object().position()));
            }
        };
        play(25, kStep, where, [&](float t) {
            // Whatever jumped in the last frame was out of sight where it stood and where it came.
            size_t i = 0;
            auto check = [&](const auto& pool) {
                for (const auto* o : pool) {
                    if (i < was.size() && glm::distance(was[i], o->object().position()) > 8) {
                        ++moves;
                        EXPECT_FALSE(seen[i]) << o->object().name() << " was taken in the player's sight";
                        EXPECT_FALSE(onScreen(o->object().position())) << o->object().name() << " was put in the player's sight";
                    }
                    ++i;
                }
            };
            check(people);
            check(cars);
            was.clear();
            seen.clear();
            look(people);
            look(cars);
            if (std::fmod(t, 1.0f) >= kStep) return;
            const Vec3 at = hero().position();
            int near = 0, inTraffic = 0, moving = 0;
            for (const auto* p : people) near += flat(p->object().position(), at) < 150 ? 1 : 0;
            for (const auto* car : cars)
                if (car->driving() && flat(car->object().position(), at) < 150) {
                    ++inTraffic;
                    moving += car->speed() > 1 ? 1 : 0;
                }
            fewestPeople = std::min(fewestPeople, near);
            fewestCars = std::min(fewestCars, inTraffic);
            fewestMoving = std::min(fewestMoving, moving);
        });
        std::printf("%s %s: at least %d pedestrians, %d traffic cars (%d moving) within 150 m; %d moved\n", c.district,
                    c.flying ? "flying" : "walking", fewestPeople, fewestCars, fewestMoving, moves);
        EXPECT_GE(fewestPeople, c.people);
        EXPECT_GE(fewestCars, c.cars);
        EXPECT_GE(fewestMoving, c.moving) << "cars near him drive, not only wait at the lights";
        if (c.flying) {
            EXPECT_GT(moves, 0) << "flying on, the ring brought people and cars along";
        }
    }
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(LivingCitySceneTest, CarsTakeEveryTurnFromEverySideOnlyOnGreenAndPeopleCrossWithTheLights) {
    const Vec3 above = inDistrict("Downtown") + Vec3{0, 60, 0};  // over the streets, out of everyone's way
    const auto cars = all<TrafficRoute>(scene());
    const auto people = all<PedestrianWalk>(scene());
    std::vector<int> crossing(cars.size(), -1), lane(cars.size(), -1);
    std::vector<bool> walking;  // on a crossing in the last frame (those on one already started before)
    for (const auto* p : people) walking.push_back(p->onCrossing());
    std::set<std::pair<int, int>> turns;  // heading number coming in, turn (0 straight, 1 right, 2 left)
    int passages = 0, onRed = 0, crossed = 0, againstTheLights = 0, waited = 0;
    const sky::RoadNetwork& roads = *traffic().roads();
    std::vector<float> longest(cars.size(), 0);
    play(150, 1.0f / 15, [&](float) { return above; }, [&](float) {
        for (size_t i = 0; i < cars.size(); ++i) {
            const TrafficRoute& car = *cars[i];
            if (car.crossing() >= 0 && crossing[i] < 0 && car.lane() >= 0 && car.driving() && !car.pursue) {
                // Over the stop line: its approach has green or amber.
                const sky::Lane& in = roads.lanes()[static_cast<size_t>(car.lane())];
                if (roads.lanes()[static_cast<size_t>(car.lane())].to == car.crossing()) {
                    ++passages;
                    onRed += traffic().lightFor(car.crossing(), in.direction) == SignalLight::Red ? 1 : 0;
                }
            }
            if (car.lane() != lane[i] && lane[i] >= 0 && car.previousLane() == lane[i]) {
                const sky::Lane& from = roads.lanes()[static_cast<size_t>(lane[i])];
                const sky::Lane& to = roads.lanes()[static_cast<size_t>(car.lane())];
                const int turn = glm::dot(from.direction, to.direction) > 0.7f ? 0 : glm::cross(from.direction, to.direction).y > 0 ? 1 : 2;
                turns.insert({headingNumber(from.direction), turn});
            }
            crossing[i] = car.crossing();
            lane[i] = car.lane();
            longest[i] = std::max(longest[i], car.standing());
        }
        for (size_t i = 0; i < people.size(); ++i) {
            const PedestrianWalk& p = *people[i];
            waited += p.waitingToCross() ? 1 : 0;
            if (p.onCrossing() && !walking[i]) {
                // Stepping off the kerb: the cars of the road it crosses have red, both ways.
                ++crossed;
                const Vec3 a = roads.walkPoints()[static_cast<size_t>(p.walkingFrom())];
                const Vec3 b = roads.walkPoints()[static_cast<size_t>(p.walkingTo())];
                const Vec3 road{a.z - b.z, 0, b.x - a.x};
                const int x = traffic().nearestIntersection((a + b) * 0.5f);
                if (!p.running() && (traffic().lightFor(x, road) != SignalLight::Red || traffic().lightFor(x, -road) != SignalLight::Red))
                    ++againstTheLights;
            }
            walking[i] = p.onCrossing();
        }
    });
    std::printf("traffic: %d passages over stop lines (%d on red), %zu kinds of turn, longest wait %.1f s; %d crossings on foot, %d frames waiting\n",
                passages, onRed, turns.size(), *std::max_element(longest.begin(), longest.end()), crossed, waited);
    EXPECT_EQ(turns.size(), 12u) << "left, right and straight on from each of the four sides";
    EXPECT_GT(passages, 50);
    EXPECT_EQ(onRed, 0);
    EXPECT_GT(crossed, 10);
    EXPECT_GT(waited, 0) << "people wait at the kerb for the lights";
    EXPECT_EQ(againstTheLights, 0);
    // Never a deadlock: every car drives on, at the busiest crossings of the city too (half an
    // hour of it, and the longest wait, is bench/traffic_bench.cpp's).
    for (size_t i = 0; i < cars.size(); ++i) EXPECT_LT(longest[i], 30.0f) << cars[i]->object().name();
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(LivingCitySceneTest, FromTwoStarsPoliceCarsChaseTheHeroWithLightsAndSirenAndGiveUpOnceHeIsOutOfReach) {
    const Vec3 street = inDistrict("Downtown");
    const auto police = all<PoliceCarChase>(scene());
    ASSERT_FALSE(police.empty());
    GamePlayScript& play_ = *registry::gamePlay();
    auto chasing = [&] {
        int n = 0;
        for (const auto* car : police) n += car->chasing() ? 1 : 0;
        return n;
    };
    auto sirens = [&] {
        int n = 0;
        for (const auto* car : police) n += car->siren->isPlaying() ? 1 : 0;
        return n;
    };
    play(10, 1.0f / 15, [&](float) { return street; }, [](float) {});
    play_.ActicePoliceStars();  // one star: officers on foot only
    play(3, 1.0f / 15, [&](float) { return street; }, [](float) {});
    EXPECT_EQ(chasing(), 0);
    EXPECT_EQ(sirens(), 0);

    play_.ActicePoliceStars();  // two
    float nearest = 1e9f;
    play(30, 1.0f / 15, [&](float) { return street; }, [&](float) {
        for (const auto* car : police)
            if (car->chasing()) nearest = std::min(nearest, flat(car->object().position(), street));
    });
    EXPECT_GT(chasing(), 0) << "a police car within reach joins the chase";
    EXPECT_EQ(sirens(), chasing()) << "every chasing car sounds its siren";
    for (const auto* car : police)
        if (car->chasing()) {
            EXPECT_EQ(car->route->pursue.tryGet(), &hero());
            EXPECT_EQ(car->siren->clip->name, "policeSiren");
        }
    EXPECT_LT(nearest, 40.0f) << "the chase comes along the roads to him";

    // Out of reach (beyond the officers' 200 m), every chase ends: lights and siren off.
    const Vec3 away = street + Vec3{0, 400, 0};
    play(1, 1.0f / 15, [&](float) { return away; }, [](float) {});
    EXPECT_EQ(chasing(), 0);
    EXPECT_EQ(sirens(), 0);
    for (const auto* car : police) EXPECT_FALSE(car->route->pursue);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(LivingCitySceneTest, EveryWantedStarSaysBesideTheStarsWhyItWasLitAndTheSayingGoesAfterAWhile) {
    PoliceContainer& police = *registry::police();
    PoliceMan& first = *police.policeMen[0];
    PoliceMan& far = *police.policeMen.back();  // another site's: never the nearest to the hero
    hero().setPosition(first.object().position() + sky::Vec3(2, 0, 0));
    sky::Health* pedestrian = all<CivilianPeople>(scene()).front()->object().get<sky::Health>();
    ASSERT_NE(pedestrian, nullptr);
    const StarReason& reason = *registry::gamePlay()->starReason;
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string_view says;
    };
    const Case cases[] = {
        {"a pedestrian hurt", [&] { pedestrian->AddHealth(-10); }, StarReason::civilianHurt},
        {"an officer hit", [&] { far.aiController->health().AddHealth(-10); }, StarReason::officerHit},
        {"the officer sent first taken out", [&] { first.aiController->health().ChangeHealth(0); }, StarReason::officerDown},
    };
    int stars = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        engine->tick(1.0f / 15);
        EXPECT_EQ(starsShown(), ++stars);
        EXPECT_EQ(reason.showing(), c.says);
        EXPECT_TRUE(reason.panel->shownSelf());
        EXPECT_EQ(reason.text->text, c.says);
        for (int i = 0; i < 33; ++i) engine->tick(1.0f / 15);  // past the dispatch's lock-out
    }
    for (int i = 0; i < static_cast<int>(reason.showSeconds * 15); ++i) engine->tick(1.0f / 15);
    EXPECT_FALSE(reason.panel->shownSelf());
    EXPECT_EQ(reason.showing(), "");
    EXPECT_EQ(log.errors(), 0);
}

}  // namespace
