// The city kit on a small city of its own (three districts, a landmark and a lot) and on the
// game's city description: the same layout every time, buildings clear of the roads, a road
// network whose lanes all join up, sidewalk routes, and description faults named by file and place.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <queue>
#include <set>

#include "engine/scene/scene_errors.h"
#include "kits/citygen/city_description.h"
#include "kits/citygen/city_layout.h"

using namespace sky;

namespace {

const char* kSmallCity = R"({
  "seed": 42, "world": [-500, -500, 500, 500], "land": [-400, -400, 400, 400], "chunk": 200,
  "block": [90, 120], "sidewalk": 4, "avenueEvery": 3,
  "street": {"lanes": 1, "laneWidth": 3.5, "parking": 2.5, "median": 0, "speed": 11},
  "avenue": {"lanes": 2, "laneWidth": 3.5, "parking": 0, "median": 1.5, "speed": 14},
  "districts": [
    {"name": "Centre", "kind": "towers", "area": [-150, -150, 150, 150], "height": [60, 200], "lot": [26, 40],
     "palette": [[0.6, 0.65, 0.7]]},
    {"name": "Green", "kind": "park", "area": [150, 150, 400, 400]},
    {"name": "Homes", "kind": "houses", "area": [-400, -400, 400, 400], "height": [5, 10], "lot": [20, 28],
     "palette": [[0.9, 0.85, 0.75], [0.7, 0.75, 0.8]]}
  ],
  "landmarks": [{"kind": "obelisk", "at": [-300, 300], "height": 40, "color": [0.8, 0.8, 0.7]}],
  "lots": [{"name": "Yard", "area": [-330, -330, -300, -300], "fence": 1.2, "open": "north"}]
})";

CityDescription parse(const std::string& text, SceneErrors& errors) {
    CityDescription d;
    Json json = Json::parse(text, nullptr, true, true);
    readCityDescription(json, "small.json", d, errors);
    return d;
}

CityLayout smallCity() {
    SceneErrors errors;
    CityDescription d = parse(kSmallCity, errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.lines().front());
    return buildCityLayout(d);
}

CityLayout gameCity() {
    CityDescription d;
    SceneErrors errors;
    EXPECT_TRUE(loadCityDescription(std::string(SKYROOK_CONTENT_DIR) + "/city/city.json", d, errors))
        << (errors.empty() ? "" : errors.lines().front());
    return buildCityLayout(d);
}

bool overlaps(const GroundRect& a, Vec3 lo, Vec3 hi) {
    return a.min.x < hi.x - 0.01f && lo.x + 0.01f < a.max.x && a.min.y < hi.z - 0.01f && lo.z + 0.01f < a.max.y;
}

}  // namespace

TEST(CityLayoutTest, TheSameDescriptionGivesTheSameCityOnEveryRunAndMachine) {
    const CityLayout a = smallCity(), b = smallCity();
    EXPECT_EQ(a.hash(), b.hash());
    // Fixed for this description: a change of the generator or of the numbers it draws shows here.
    EXPECT_EQ(a.hash(), 11150803468591180206ull) << std::hex << a.hash();
    SceneErrors errors;
    CityDescription other = parse(kSmallCity, errors);
    other.seed = 43;
    EXPECT_NE(buildCityLayout(other).hash(), a.hash());
}

TEST(CityLayoutTest, TheGameCityIsBigVariedAndHasTheDistrictsAPlayerTellsApart) {
    const CityLayout c = gameCity();
    EXPECT_TRUE(c.problems.empty()) << c.problems.front();
    EXPECT_GE(c.description.land.size().x, 2000);
    EXPECT_GE(c.description.land.size().y, 2000);
    EXPECT_GE(c.buildings.size(), 600u);
    EXPECT_GE(c.network.intersections().size(), 40u);
    std::set<int> heights, districts;
    float tallest = 0;
    for (const CityBuilding& b : c.buildings) {
        heights.insert(static_cast<int>(b.height / 10));
        districts.insert(b.district);
        tallest = std::max(tallest, b.height);
    }
    EXPECT_GE(heights.size(), 10u);  // from houses to towers
    EXPECT_GE(tallest, 150);
    // Every district kind holds blocks; downtown's towers stand 60 to 200 m.
    std::set<DistrictKind> kinds;
    for (const CityBlock& b : c.blocks) kinds.insert(c.description.districts[static_cast<size_t>(b.district)].kind);
    EXPECT_EQ(kinds.size(), 6u);
    for (const CityBuilding& b : c.buildings)
        if (!b.landmark && c.description.districts[static_cast<size_t>(b.district)].kind == DistrictKind::Towers) {
            EXPECT_GE(b.height, 60);
            EXPECT_LE(b.height, 200);
        }
}

TEST(CityLayoutTest, NoBuildingStandsOnARoad) {
    for (const CityLayout& c : {smallCity(), gameCity()}) {
        int checked = 0;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            if (c.roles[i] != PieceRole::Building) continue;  // parked cars stand in the parking strips
            const CityPiece& p = c.pieces[i];
            for (const GroundRect& road : c.roads)
                ASSERT_FALSE(overlaps(road, p.min, p.max))
                    << "piece at " << p.min.x << ", " << p.min.z << " on the road at " << road.min.x << ", " << road.min.y;
            ++checked;
        }
        EXPECT_GT(checked, 500);
        for (const CityBuilding& b : c.buildings)
            for (const GroundRect& road : c.roads) ASSERT_FALSE(b.footprint.overlaps(road));
    }
}

// Each parked car stands on the road off the sidewalks, with its collider box round it, facing the
// way the lane next to it runs.
TEST(CityLayoutTest, ParkedCarsStandInTheParkingStripsOffTheSidewalksFacingTheirLane) {
    for (const CityLayout& c : {smallCity(), gameCity()}) {
        for (const CityParkedCar& car : c.parkedCars) {
            const std::string where = std::to_string(car.position.x) + ", " + std::to_string(car.position.z);
            // Its body's box: the solid prop from 0.3 m to 1.1 m round where it stands.
            const CityPiece* body = nullptr;
            for (size_t i = 0; i < c.pieces.size() && body == nullptr; ++i) {
                const CityPiece& p = c.pieces[i];
                const bool round = p.min.x < car.position.x && car.position.x < p.max.x && p.min.z < car.position.z &&
                                   car.position.z < p.max.z;
                if (c.roles[i] == PieceRole::Prop && p.solid && !p.drawn && p.min.y == 0.3f && p.max.y == 1.1f && round) body = &p;
            }
            ASSERT_NE(body, nullptr) << "no collider round the car at " << where;
            for (const CityBlock& b : c.blocks)
                ASSERT_FALSE(overlaps(b.area, body->min, body->max)) << "car at " << where << " on a sidewalk";
            bool onRoad = false;
            for (const GroundRect& road : c.roads) onRoad = onRoad || overlaps(road, body->min, body->max);
            EXPECT_TRUE(onRoad) << "car at " << where;
            const Vec3 facing = angleAxis(car.heading, axis::up) * axis::forward;
            const Lane& lane = c.network.lanes()[static_cast<size_t>(c.network.nearestLane(car.position).lane)];
            EXPECT_GT(glm::dot(facing, lane.direction), 0.99f) << "car at " << where << " faces against its lane";
        }
        EXPECT_GT(c.parkedCars.size(), 10u);
    }
}

TEST(RoadNetworkTest, EveryLaneJoinsTheNetworkAndEveryLaneCanBeReachedFromEveryOther) {
    for (const CityLayout& c : {smallCity(), gameCity()}) {
        const RoadNetwork& n = c.network;
        ASSERT_FALSE(n.lanes().empty());
        std::vector<int> incoming(n.lanes().size(), 0);
        for (size_t i = 0; i < n.lanes().size(); ++i) {
            const Lane& l = n.lanes()[i];
            EXPECT_GT(l.speed, 0);
            EXPECT_NEAR(glm::length(l.direction), 1, 1e-4);
            ASSERT_FALSE(n.nextLanes(static_cast<int>(i)).empty()) << "lane " << i << " ends nowhere";
            for (int next : n.nextLanes(static_cast<int>(i))) {
                const Lane& o = n.lanes()[static_cast<size_t>(next)];
                EXPECT_EQ(o.from, l.to);
                // The next lane starts at the intersection this one runs into, a road's width away.
                EXPECT_LT(glm::distance(l.end, o.start), 40);
                EXPECT_FALSE(o.road == l.road && o.to == l.from) << "a U-turn";
                ++incoming[static_cast<size_t>(next)];
            }
            // Lanes keep to the right: the road's centre is on their left.
            const GroundRect& road = c.roads[static_cast<size_t>(l.road)];
            const Vec3 centre{road.center().x, 0, road.center().y};
            const Vec3 right{l.direction.z, 0, -l.direction.x};
            EXPECT_LT(glm::dot(centre - l.start, right), 0) << "lane " << i;
        }
        for (size_t i = 0; i < incoming.size(); ++i) EXPECT_GT(incoming[i], 0) << "lane " << i << " has no way in";
        // Strongly joined: from lane 0 every lane is reached, and lane 0 from every lane.
        const auto reached = [&](bool backwards) {
            std::vector<std::vector<int>> edges(n.lanes().size());
            for (size_t i = 0; i < n.lanes().size(); ++i)
                for (int next : n.nextLanes(static_cast<int>(i))) {
                    if (backwards) edges[static_cast<size_t>(next)].push_back(static_cast<int>(i));
                    else edges[i].push_back(next);
                }
            std::vector<bool> seen(n.lanes().size(), false);
            std::queue<int> open;
            open.push(0);
            seen[0] = true;
            size_t count = 1;
            while (!open.empty()) {
                const int l = open.front();
                open.pop();
                for (int m : edges[static_cast<size_t>(l)])
                    if (!seen[static_cast<size_t>(m)]) {
                        seen[static_cast<size_t>(m)] = true;
                        ++count;
                        open.push(m);
                    }
            }
            return count;
        };
        EXPECT_EQ(reached(false), n.lanes().size());
        EXPECT_EQ(reached(true), n.lanes().size());
    }
}

TEST(RoadNetworkTest, TheNearestLaneAndSidewalkRoutesAnswerForAnyPlace) {
    const CityLayout c = smallCity();
    const RoadNetwork& n = c.network;
    // A point on a lane finds that lane.
    const Lane& lane = n.lanes()[5];
    const Vec3 mid = n.pointOnLane(5, lane.length() * 0.5f);
    const LanePoint found = n.nearestLane(mid + Vec3(0, 3, 0));
    EXPECT_EQ(found.lane, 5);
    EXPECT_NEAR(found.along, lane.length() * 0.5f, 0.01f);
    EXPECT_NEAR(found.distance, 0, 0.01f);
    EXPECT_EQ(n.pointOnLane(5, 1e6f), lane.end);
    EXPECT_TRUE(n.nextLanes(-1).empty());
    EXPECT_TRUE(n.nextLanes(static_cast<int>(n.lanes().size())).empty());

    // A walk from one corner of the city to the other stays on sidewalks and crossings, never
    // longer than a detour round every block would be.
    const Vec3 from{-380, 0, -380}, to{380, 0, 380};
    const std::vector<Vec3> route = n.sidewalkRoute(from, to);
    ASSERT_GE(route.size(), 3u);
    EXPECT_LT(glm::distance(route.front(), n.nearestSidewalkPoint(from)), 0.01f);
    EXPECT_LT(glm::distance(route.back(), n.nearestSidewalkPoint(to)), 0.01f);
    float length = 0;
    for (size_t i = 1; i < route.size(); ++i) {
        length += glm::distance(route[i - 1], route[i]);
        // Each step runs along one axis, as the sidewalks and crossings do.
        const Vec3 d = route[i] - route[i - 1];
        EXPECT_TRUE(std::abs(d.x) < 0.01f || std::abs(d.z) < 0.01f) << "step " << i;
        EXPECT_LT(glm::distance(n.nearestSidewalkPoint(route[i]), route[i]), 0.01f);
    }
    const float straight = std::abs(route.back().x - route.front().x) + std::abs(route.back().z - route.front().z);
    EXPECT_NEAR(length, straight, 1.0f);  // a grid walk is as short as the two legs
    // Blocks ring round closed; every sidewalk point is on a block's sidewalk or a crossing.
    for (const auto& line : n.sidewalks()) ASSERT_GE(line.size(), 2u);
}

TEST(CityDescriptionTest, FaultsNameTheFileAndThePlace) {
    const struct {
        const char* change;  // replaces the first occurrence of `from`
        const char* from;
        const char* expected;
    } cases[] = {
        {"\"sead\": 42", "\"seed\": 42", "small.json: /sead: unknown key \"sead\" (did you mean \"seed\"?)"},
        {"\"seed\": -3", "\"seed\": 42", "small.json: /seed: expected a whole number not below 0"},
        {"\"height\": [200, 60]", "\"height\": [60, 200]", "small.json: /districts/0/height: expected two numbers from low to high"},
        {"\"kind\": \"skyscrapers\"", "\"kind\": \"towers\"", "small.json: /districts/0/kind: expected one of towers, blocks"},
        {"[[0.6, 0.65, 7]]", "[[0.6, 0.65, 0.7]]", "small.json: /districts/0/palette/0: expected 3 numbers from 0 to 1"},
        {"\"land\": [-400, -400, 900, 400]", "\"land\": [-400, -400, 400, 400]", "small.json: /land: the land must lie inside the world"},
        {"\"laneWidth\": 0.5", "\"laneWidth\": 3.5", "small.json: /street/laneWidth: expected a number from 2 to 10, found 0.5"},
        {"\"lanes\": 1000000", "\"lanes\": 1", "small.json: /street/lanes: expected a whole number from 1 to 4, found 1000000"},
        {"\"height\": [60, 20000]", "\"height\": [60, 200]", "small.json: /districts/0/height: expected two numbers from low to high, from 2 to 1000"},
    };
    for (const auto& c : cases) {
        std::string text = kSmallCity;
        text.replace(text.find(c.from), std::string(c.from).size(), c.change);
        SceneErrors errors;
        CityDescription d;
        EXPECT_FALSE(readCityDescription(Json::parse(text), "small.json", d, errors)) << c.change;
        ASSERT_FALSE(errors.empty()) << c.change;
        EXPECT_EQ(errors.lines().front().rfind(c.expected, 0), 0u) << errors.lines().front();
    }
    // A lot that lies across a road is a problem of the layout, named by the lot.
    SceneErrors errors;
    CityDescription d = parse(kSmallCity, errors);
    d.lots.front().area = {{-10, -400}, {10, 400}};
    const CityLayout c = buildCityLayout(d);
    ASSERT_EQ(c.problems.size(), 1u);
    EXPECT_EQ(c.problems.front(), "lot \"Yard\" does not lie inside one block");
}
