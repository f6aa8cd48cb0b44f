// The city in the game's gameplay scene: built at load as a few chunk objects with merged meshes
// and colliders (its parked cars among them), solid to the hero (walls stop him, roofs carry him)
// and closed at its edge; people on its benches.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/static_mesh.h"
#include "engine/render/view_blockers.h"
#include "engine/scene/scenes.h"
#include "game/city/bench_sitters.h"
#include "game/city/parked_cars.h"
#include "game/game_runtime.h"
#include "game/play/game_play_script.h"
#include "game/state/game_constants.h"
#include "game/state/registry.h"
#include "kits/character/hero_controller.h"
#include "kits/character/motion.h"
#include "kits/character/person_model.h"
#include "kits/character/third_person_camera.h"
#include "kits/citygen/city_builder.h"
#include "kits/citygen/city_geometry.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_scene.h"

using namespace skyrook;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class CitySceneTest : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        ASSERT_TRUE(skyrook::testing::openGamePlay(engine, 1));
        seconds(0.1f);
        city = engine->scene().find("City")->get<sky::CityBuilder>();
        ASSERT_NE(city, nullptr);
        ASSERT_NE(city->layout(), nullptr);
    }
    void TearDown() override {
        engine.reset();
        GameStateTest::TearDown();
    }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / kFrame); ++i) engine->tick(kFrame);
    }
    sky::HeroController& hero() { return *registry::heroController(); }
    sky::SceneObject& heroObject() { return hero().object(); }
    /// The first mid-rise building of the layout at least `minSide` metres on each side.
    const sky::CityBuilding& building(sky::DistrictKind kind, float minSide) {
        const sky::CityLayout& c = *city->layout();
        for (const sky::CityBuilding& b : c.buildings)
            if (b.district >= 0 && c.description.districts[static_cast<size_t>(b.district)].kind == kind &&
                b.footprint.size().x >= minSide && b.footprint.size().y >= minSide)
                return b;
        throw std::runtime_error("no such building");
    }

    std::unique_ptr<sky::Engine> engine;
    sky::CapturingLog log;
    sky::CityBuilder* city = nullptr;
};

}  // namespace

// The parked cars are among the merged meshes: each a vehicle model's triangles in its chunk.
TEST_F(CitySceneTest, TheCityIsAFewChunkObjectsOfMergedMeshesAndColliders) {
    int chunks = 0, colliders = 0;
    size_t triangles = 0;
    for (sky::SceneObject* o : engine->scene().roots()) {
        if (o->name().rfind("City_Chunk_", 0) != 0) continue;
        ++chunks;
        ASSERT_NE(o->get<sky::StaticMesh>(), nullptr) << o->name();
        triangles += o->get<sky::StaticMesh>()->triangleCount();
        for (auto* box : o->getAll<sky::BoxCollider>()) {
            EXPECT_FALSE(box->isTrigger());
            ++colliders;
        }
    }
    const auto& pieces = city->layout()->pieces;
    int solid = 0;
    for (const auto& p : pieces) solid += p.solid ? 1 : 0;
    EXPECT_GT(chunks, 100);
    EXPECT_LT(chunks, 250);  // one per 200 m square of the world, not one per building
    EXPECT_EQ(colliders, solid);
    EXPECT_GT(triangles, 100000u);
    const auto& parked = city->layout()->parkedCars;
    ASSERT_GT(parked.size(), 100u);
    const ParkedCars* drawer = engine->scene().find("City")->get<ParkedCars>();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(static_cast<size_t>(drawer->drawn()), parked.size());
    // A car's model in its chunk, where it stands: its roof over the middle of the road's
    // parking strip, where nothing else is drawn that high.
    const sky::CityParkedCar& car = parked.front();
    const sky::SceneObject* chunk = sky::cityChunkAt(*city->layout(), city->object(), car.position);
    ASSERT_NE(chunk, nullptr);
    const sky::Quat back = sky::angleAxis(-car.heading, sky::axis::up);
    int roof = 0;
    for (const auto& batch : chunk->get<sky::StaticMesh>()->batches())
        for (const sky::StaticVertex& v : batch.vertices) {
            const sky::Vec3 local = back * (v.position - car.position);  // x across the car, z along it
            roof += std::abs(local.x) < 0.8f && std::abs(local.z) < 1.5f && local.y > 1.2f && local.y < 1.8f ? 1 : 0;
        }
    EXPECT_GT(roof, 4) << "no car's roof over " << car.position.x << ", " << car.position.z;
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(CitySceneTest, TheHeroRunsIntoAWallAndStopsThenStandsOnTheRoof) {
    const sky::CityBuilding& b = building(sky::DistrictKind::Blocks, 14);
    const sky::Vec2 c = b.footprint.center();
    // Through the intro and the wake-up, then three metres south of the south wall, the stick
    // held towards north (whichever way the camera looks) for three seconds.
    seconds(28);
    registry::gamePlay()->OkButton_OnClick();
    heroObject().setPosition({c.x, 0.2f, b.footprint.min.y - 3});
    for (int i = 0; i < static_cast<int>(3 / kFrame); ++i) {
        const sky::Vec3 f = glm::normalize(sky::planar(registry::gameplayCamera()->forward()));
        const sky::Vec3 right = glm::cross(sky::axis::up, f);
        sky::VirtualAxes::set(hero().verticalAxis, f.z);
        sky::VirtualAxes::set(hero().horizontalAxis, right.z);
        engine->tick(kFrame);
    }
    sky::VirtualAxes::set(hero().verticalAxis, 0);
    sky::VirtualAxes::set(hero().horizontalAxis, 0);
    EXPECT_LT(heroObject().position().z, b.footprint.min.y) << "the hero went through the wall";
    EXPECT_GT(heroObject().position().z, b.footprint.min.y - 1.5f) << "the hero never reached the wall";

    // Dropped over the roof, he lands on it and his ground check holds there.
    heroObject().setPosition({c.x, b.height + 4, c.y});
    hero().rigidBody().setVelocity({0, 0, 0});
    seconds(3);
    EXPECT_NEAR(heroObject().position().y, b.height + 0.6f, 0.35f);  // the roof under the cornice's top
    EXPECT_TRUE(hero().isGrounded());
    EXPECT_EQ(log.errors(), 0);
}

// The hero at a wall, at a building's corner, under and near a tree, the camera orbited all round him
// low and high: it never ends inside a wall or a tree's leaves, nor within 0.1 m of them.
TEST_F(CitySceneTest, TheCameraNeverEndsInsideAWallOrATreesLeavesWhereverItOrbits) {
    seconds(28);
    registry::gamePlay()->OkButton_OnClick();
    auto& camera = *engine->scene().find("GameplayCamera")->get<sky::ThirdPersonCamera>();
    camera.followSmooth = 0;  // the pivot on the hero at once, so that every spot is quick
    const sky::CityLayout& c = *city->layout();
    const sky::CityBuilding& b = building(sky::DistrictKind::Blocks, 14);
    // A tree with open ground for eight metres east of its trunk (nothing solid above the kerbs).
    auto open = [&](float x, float z) {
        for (const sky::CityPiece& p : c.pieces)
            if (p.solid && p.max.y > 0.3f && x > p.min.x - 1 && x < p.max.x + 1 && z > p.min.z - 1 && z < p.max.z + 1)
                return false;
        return true;
    };
    const sky::CityPiece* crown = nullptr;
    for (const sky::CityPiece& p : c.pieces) {
        if (!p.blocksView || crown != nullptr) continue;
        const sky::Vec3 mid = (p.min + p.max) * 0.5f;
        bool clear = true;
        for (float dx = 0.6f; dx <= 8 && clear; dx += 0.5f) clear = open(mid.x + dx, mid.z);
        if (clear) crown = &p;
    }
    ASSERT_NE(crown, nullptr);
    const sky::Vec3 trunk = (crown->min + crown->max) * 0.5f;
    const struct {
        const char* where;
        sky::Vec3 at;
    } spots[] = {
        {"a metre from a wall", {b.footprint.center().x, 0.2f, b.footprint.min.y - 1}},
        {"at a building's corner", {b.footprint.min.x - 0.8f, 0.2f, b.footprint.min.y - 0.8f}},
        {"under a tree", {trunk.x + 0.6f, crown->min.y - 2.2f, trunk.z}},
        // The camera's 8 m back from here, looking east, ends in the crown unless it keeps out.
        {"seven metres from a tree", {trunk.x + 7, crown->min.y - 2.2f, trunk.z}},
    };
    auto clearance = [](sky::Vec3 p, sky::Vec3 lo, sky::Vec3 hi) { return glm::distance(glm::clamp(p, lo, hi), p); };
    int looked = 0;
    for (const auto& spot : spots)
        for (float yaw = 0; yaw < 360; yaw += 45)
            for (float pitch : {5.0f, 35.0f, 60.0f}) {
                heroObject().setPosition(spot.at);
                hero().rigidBody().setVelocity({0, 0, 0});
                camera.setOrbit(yaw, pitch);
                engine->tick(kFrame);
                engine->tick(kFrame);
                const sky::Vec3 eye = camera.object().position();
                for (const sky::CityPiece& p : c.pieces) {
                    if (!p.solid && !p.blocksView) continue;
                    ASSERT_GE(clearance(eye, p.min, p.max), 0.1f)
                        << spot.where << ", yaw " << yaw << ", pitch " << pitch << ": the camera at " << eye.x << ", "
                        << eye.y << ", " << eye.z << " is in " << (p.blocksView ? "leaves" : "a wall");
                }
                ++looked;
            }
    EXPECT_EQ(looked, 4 * 8 * 3);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(CitySceneTest, TheWorldsEdgeHoldsTheHeroInAndTheSeaHasAFloor) {
    const sky::CityDescription& d = city->layout()->description;
    // Flying out to sea at speed, he meets the wall at the world's edge.
    heroObject().setPosition({0, 30, d.world.min.y + 30});
    hero().rigidBody().setUseGravity(false);
    for (int i = 0; i < static_cast<int>(3 / kFrame); ++i) {
        hero().rigidBody().setVelocity({0, 0, -20});
        engine->tick(kFrame);
    }
    EXPECT_GT(heroObject().position().z, d.world.min.y);
    // Falling into the sea, he comes to rest on its floor instead of falling for ever.
    hero().rigidBody().setUseGravity(true);
    hero().rigidBody().setVelocity({0, 0, 0});
    seconds(4);
    EXPECT_GT(heroObject().position().y, -4);
    EXPECT_LT(heroObject().position().y, 0);
}

// People sit on the benches round the hero, with the sit clip, each on a bench of his own; when
// the hero goes far off, they come to the benches round him there, unseen.
TEST_F(CitySceneTest, PeopleSitOnTheBenchesRoundTheHeroAndFollowHimUnseen) {
    const auto& benches = city->layout()->benches;
    ASSERT_GT(benches.size(), 20u);
    const BenchSitters& sitters = *engine->scene().find("City")->get<BenchSitters>();
    const auto sittingRound = [&](sky::Vec3 at, const char* where) {
        SCOPED_TRACE(where);
        int seated = 0;
        for (size_t i = 0; i < sitters.benchesTaken().size(); ++i) {
            const int b = sitters.benchesTaken()[i];
            const sky::SceneObject& person = *sitters.sitters()[i];
            EXPECT_EQ(person.shownSelf(), b >= 0);
            if (b < 0) continue;
            ++seated;
            EXPECT_LT(glm::distance(benches[static_cast<size_t>(b)].seat, at), sitters.radius);
            EXPECT_EQ(std::count(sitters.benchesTaken().begin(), sitters.benchesTaken().end(), b), 1) << "two on bench " << b;
            // On the seat, the hips at its height, facing the way the bench does.
            const sky::PersonModel& look = *person.get<sky::PersonModel>();
            EXPECT_TRUE(person.get<sky::Animator>()->isInState("Sit"));
            EXPECT_NEAR(look.bone("Hips")->position().y, benches[static_cast<size_t>(b)].seat.y, 0.08f);
            const sky::Vec3 facing = sky::angleAxis(benches[static_cast<size_t>(b)].heading, sky::axis::up) * sky::axis::forward;
            EXPECT_GT(glm::dot(person.forward(), facing), 0.99f);
        }
        return seated;
    };
    // The hero beside a bench, then beside one far across the city.
    const auto standBy = [&](const sky::CityBench& b) {
        heroObject().setPosition(b.seat + sky::Vec3{1.5f, 0.5f, 0});
        hero().rigidBody().setVelocity({0, 0, 0});
        seconds(1.5f);
    };
    const sky::CityBench& first = benches.front();
    standBy(first);
    EXPECT_EQ(sittingRound(heroObject().position(), "by the first bench"), sitters.count);
    // Far off, where most benches stand round (so that enough are out of the view).
    const sky::CityBench* far = nullptr;
    long most = 0;
    for (const sky::CityBench& b : benches) {
        const long round = std::count_if(benches.begin(), benches.end(), [&](const sky::CityBench& o) {
            return glm::distance(o.seat, b.seat) < sitters.radius * 0.8f;
        });
        if (glm::distance(b.seat, first.seat) > 500 && round > most) {
            far = &b;
            most = round;
        }
    }
    ASSERT_NE(far, nullptr);
    ASSERT_GE(most, sitters.count + 3);
    standBy(*far);
    EXPECT_EQ(sittingRound(heroObject().position(), "by a bench far off"), sitters.count);
    EXPECT_EQ(log.errors(), 0);
}
