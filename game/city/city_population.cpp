#include "game/city/city_population.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/vehicle_body.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scenes.h"
#include "game/city/car_detector.h"
#include "game/city/civilian_attack.h"
#include "game/city/civilian_car.h"
#include "game/city/civilian_people.h"
#include "game/city/police_container.h"
#include "game/city/police_man.h"
#include "game/city/left_vehicle_return.h"
#include "game/city/traffic_driver.h"
#include "kits/character/ai_controller.h"
#include "kits/character/health.h"
#include "kits/character/person_model.h"
#include "kits/character/rotator.h"
#include "kits/citygen/city_builder.h"
#include "kits/path/path_follower.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_model.h"
#include "kits/vehicle/vehicle_parts.h"

namespace skyrook {
namespace {

using sky::Color;
using sky::SceneObject;
using sky::Vec3;

constexpr int kVolumeLayer = 16;    // traffic cars' volumes
constexpr int kBuildingLayer = 17;  // the city's buildings and props
constexpr int kHandleLayer = 8;     // door-handle volumes
constexpr float kCarGap = 14;       // metres between cars that share a loop, at least
constexpr float kRideHeight = 0.25f;   // the car's origin above the road at rest
constexpr float kWheelRadius = 0.34f;  // metres

// Deterministic choices, the same on every machine (no library distributions).
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 0x9e3779b9u) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    float unit() { return static_cast<float>(next() % 10000u) / 10000.0f; }

private:
    std::uint32_t state_;
};

void setLayerOfTree(SceneObject& o, int layer) {
    o.setLayer(layer);
    for (SceneObject* c : o.children()) setLayerOfTree(*c, layer);
}

// A detector traffic stops for: a small trigger on `owner`, moving with it (the hero, who keeps
// his "Player" tag).
void addDetector(SceneObject& owner, float radius) {
    SceneObject& d = owner.scene().create("CarDetector", &owner);
    d.setTag("cardetector");
    d.setLocalPosition({0, 0.9f, 0});
    d.add<CarDetector>();
    auto& sphere = d.add<sky::SphereCollider>();
    sphere.setTrigger(true);
    sphere.setRadius(radius);
}

// A pedestrian or an officer is its own detector: its capsule is what traffic stops for, so the
// physics has one moving volume per character instead of two.
void becomeADetector(SceneObject& character) {
    character.setTag("cardetector");
    character.add<CarDetector>();
}

// The lane that turns right at the end of `lane`, outermost first; -1 when there is none.
int rightTurn(const sky::RoadNetwork& roads, int lane) {
    const sky::Lane& from = roads.lanes()[static_cast<size_t>(lane)];
    int best = -1;
    for (int next : roads.nextLanes(lane)) {
        const sky::Lane& to = roads.lanes()[static_cast<size_t>(next)];
        if (glm::cross(from.direction, to.direction).y < 0.7f) continue;  // not a right turn
        if (best < 0 || to.index > roads.lanes()[static_cast<size_t>(best)].index) best = next;
    }
    return best;
}

// Loops of lanes round single blocks, right turns only; each lane in at most one loop.
std::vector<std::vector<int>> blockLoops(const sky::RoadNetwork& roads) {
    const auto& lanes = roads.lanes();
    // Only the outermost lane of each road and direction: the one a car turning right keeps to.
    std::map<std::pair<int, int>, int> outermost;
    auto key = [&](const sky::Lane& l) {
        const int heading = std::abs(l.direction.x) > std::abs(l.direction.z) ? (l.direction.x > 0 ? 0 : 1)
                                                                                : (l.direction.z > 0 ? 2 : 3);
        return std::pair{l.road, heading};
    };
    for (const sky::Lane& l : lanes) {
        auto [it, added] = outermost.emplace(key(l), l.index);
        if (!added) it->second = std::max(it->second, l.index);
    }
    std::vector<bool> used(lanes.size(), false);
    std::vector<std::vector<int>> loops;
    for (int start = 0; start < static_cast<int>(lanes.size()); ++start) {
        const sky::Lane& first = lanes[static_cast<size_t>(start)];
        if (used[static_cast<size_t>(start)] || first.index != outermost[key(first)]) continue;
        std::vector<int> loop{start};
        bool closed = false;
        for (int turn = 0, at = start; turn < 8; ++turn) {
            const int next = rightTurn(roads, at);
            if (next < 0 || used[static_cast<size_t>(next)]) break;
            if (next == start) {
                closed = true;
                break;
            }
            loop.push_back(next);
            at = next;
        }
        if (!closed || loop.size() < 3) continue;
        for (int l : loop) used[static_cast<size_t>(l)] = true;
        loops.push_back(std::move(loop));
    }
    return loops;
}

// What every walking character of the city is made of: a kinematic body that its AI moves, a
// capsule `height` tall of `radius` standing on the object's origin, a voice, health and the AI.
struct Walker {
    sky::Health& health;
    sky::AIController& ai;
};
Walker makeWalker(SceneObject& o, float radius, float height, int maxHealth) {
    auto& body = o.add<sky::RigidBody>();
    body.isKinematic = true;
    body.useGravity = false;
    auto& capsule = o.add<sky::CapsuleCollider>();
    capsule.setRadius(radius);
    capsule.setHeight(height);
    capsule.setCenter({0, height / 2, 0});
    o.add<sky::AudioSource>().spatial = true;  // a scream is heard from where it is
    auto& health = o.add<sky::Health>();
    health.maxHealth = health.currentHealth = maxHealth;
    return {health, o.add<sky::AIController>()};
}

const Color kCarColors[] = {{0.75f, 0.1f, 0.1f, 1}, {0.1f, 0.25f, 0.65f, 1}, {0.92f, 0.92f, 0.9f, 1},
                            {0.12f, 0.12f, 0.14f, 1}, {0.95f, 0.75f, 0.1f, 1}, {0.2f, 0.5f, 0.3f, 1},
                            {0.55f, 0.55f, 0.6f, 1}};
const Color kClothes[] = {{0.8f, 0.3f, 0.25f, 1}, {0.25f, 0.45f, 0.75f, 1}, {0.3f, 0.6f, 0.35f, 1},
                          {0.85f, 0.75f, 0.3f, 1}, {0.55f, 0.35f, 0.6f, 1}, {0.9f, 0.9f, 0.88f, 1},
                          {0.2f, 0.2f, 0.22f, 1}};
const Color kSkin[] = {{0.95f, 0.8f, 0.65f, 1}, {0.78f, 0.58f, 0.42f, 1}, {0.5f, 0.35f, 0.25f, 1}};
const Color kPoliceBlue{0.1f, 0.14f, 0.32f, 1};
const Color kTrousers[] = {{0.2f, 0.22f, 0.3f, 1}, {0.12f, 0.12f, 0.14f, 1}, {0.45f, 0.38f, 0.28f, 1},
                           {0.25f, 0.3f, 0.45f, 1}, {0.35f, 0.35f, 0.36f, 1}};
// The look of each kind of pedestrian, by CivilianGender: a man, a woman, an off-duty officer, a
// don and a fighter (both gangsters).
const sky::HumanoidKind kPersonKinds[] = {sky::HumanoidKind::Man, sky::HumanoidKind::Woman, sky::HumanoidKind::Officer,
                                          sky::HumanoidKind::Gangster, sky::HumanoidKind::Gangster};
const sky::VehicleModelKind kTrafficModels[] = {sky::VehicleModelKind::Saloon, sky::VehicleModelKind::Hatchback,
                                                sky::VehicleModelKind::Van, sky::VehicleModelKind::Saloon,
                                                sky::VehicleModelKind::Pickup, sky::VehicleModelKind::Hatchback};


// The parts of a traffic car that the population drives, added to an instance of the car prefab.
struct TrafficCar {
    sky::PathFollower& path;
    CivilianCar& civilian;
};

TrafficCar makeTrafficCar(SceneObject& car, int n, Dice& dice, const CityPopulation& population) {
    car.setName("TrafficCar" + std::to_string(n));
    car.setLayer(kVolumeLayer);
    if (SceneObject* handle = car.find("Handle")) handle->setLayer(kHandleLayer);
    const Color paint = kCarColors[dice.below(static_cast<int>(std::size(kCarColors)))];
    if (auto* look = car.get<sky::VehicleModel>()) {
        // Every kind of car in turn, and now and then a police car on patrol.
        const bool police = n % 8 == 7;
        look->model = police ? sky::VehicleModelKind::Police : kTrafficModels[static_cast<size_t>(n) % std::size(kTrafficModels)];
        look->paint = police ? Color{0.95f, 0.95f, 0.95f, 1} : paint;
        look->rideHeight = kRideHeight;
        look->build();
    }
    // The cars behind stop for the body, tagged; the car's root is not, since the volume ahead
    // lives there and two volumes that touch must not stop each other. So the chassis box moves
    // from the root onto the body panel, which has its very size.
    if (SceneObject* panel = car.find("Body"); panel != nullptr && car.get<sky::BoxCollider>() != nullptr) {
        car.get<sky::BoxCollider>()->setEnabled(false);
        panel->setTag("civiliancar");
        panel->add<sky::BoxCollider>();
    }

    auto& body = *car.get<sky::RigidBody>();
    body.setKinematic(true);
    auto& volume = car.add<sky::BoxCollider>();  // ahead of the car only
    volume.setTrigger(true);
    volume.setSize({2.0f, 1.6f, 5.0f});
    volume.setCenter({0, 0.9f - kRideHeight, 5.2f});
    car.add<sky::AudioSource>().spatial = true;  // a horn is heard from where it is
    auto& follower = car.add<sky::PathFollower>();
    follower.loop = true;
    auto& driver = *car.get<sky::VehicleDriver>();
    driver.setStatus(sky::VehicleStatus::AIDriven);

    auto& traffic = car.add<CivilianCar>();
    traffic.driverGender = dice.below(2) == 0 ? DriverGender::Male : DriverGender::Female;
    traffic.hornClip = population.hornClip;
    traffic.driverVocal = traffic.driverGender == DriverGender::Male ? population.maleShoutClip : population.femaleShoutClip;
    for (const sky::VehicleWheel& wheel : car.get<sky::VehicleBody>()->wheels)
        if (SceneObject* visual = wheel.visual.tryGet()) traffic.wheelRotation.push_back(visual->add<sky::Rotator>());

    // Taken and left, it goes back into traffic rather than to a parking place.
    if (auto* toItsPlace = car.get<LeftVehicleReturn>()) toItsPlace->setEnabled(false);
    auto& handOver = car.add<TrafficDriver>();
    handOver.civilianCar = traffic;
    handOver.path = follower;
    handOver.driver = driver;
    handOver.parts = *car.get<sky::CarParts>();
    handOver.body = body;
    handOver.volume = volume;
    handOver.hero = population.hero;
    return {follower, traffic};
}

}  // namespace

void CityPopulation::onStart() {
    const sky::CityLayout* layout = city->layout();
    if (layout == nullptr) {
        sky::Log::error(object().path() + " CityPopulation: the city was not built; nobody lives in it");
        return;
    }
    setLayerOfTree(city->object(), kBuildingLayer);
    giveHeroADetector();
    makeTraffic(layout->network);
    makePedestrians(layout->network);
    makePolice(layout->network);
    sky::Log::info("city population: " + std::to_string(madeCars_) + " traffic cars, " +
                   std::to_string(madePedestrians_) + " pedestrians, " + std::to_string(madeOfficers_) +
                   " police officers");
}

void CityPopulation::giveHeroADetector() {
    if (SceneObject* h = hero.tryGet()) addDetector(*h, 0.6f);
}

void CityPopulation::makeTraffic(const sky::RoadNetwork& roads) {
    std::vector<std::vector<int>> loops = blockLoops(roads);
    if (loops.empty() || trafficCars <= 0) return;
    Dice dice(static_cast<std::uint32_t>(seed));
    // Spread the cars over the city: loops in a shuffled order, then round again.
    for (size_t i = loops.size(); i > 1; --i) std::swap(loops[i - 1], loops[static_cast<size_t>(dice.below(static_cast<int>(i)))]);
    std::vector<int> carsOnLoop(loops.size(), 0);
    const sky::ScenePlan plan = trafficCarPlan();
    if (!plan.ok()) {
        for (const std::string& line : plan.errors.lines()) sky::Log::error(line);
        sky::Log::error(object().path() + " CityPopulation: no traffic without its car (" + trafficCarPrefab + ")");
        return;
    }
    for (int n = 0; n < trafficCars; ++n) {
        const size_t li = static_cast<size_t>(n) % loops.size();
        std::vector<Vec3> points;
        float speed = 0;
        for (int lane : loops[li]) {
            // Each run is given by its ends and points 3 m inside them, so that it stays straight
            // and the turn at the corner stays tight. The car's origin rides above the lane.
            const sky::Lane& l = roads.lanes()[static_cast<size_t>(lane)];
            const Vec3 up{0, kRideHeight, 0};
            points.push_back(l.start + up);
            if (l.length() > 8) {
                points.push_back(l.start + l.direction * 3.0f + up);
                points.push_back(l.end - l.direction * 3.0f + up);
            }
            points.push_back(l.end + up);
            speed = std::max(speed, l.speed);
        }

        std::vector<std::string> errors;
        const std::vector<SceneObject*> made = sky::instantiatePlan(object().scene(), plan, nullptr, errors);
        if (made.empty()) {
            for (const std::string& line : errors) sky::Log::error(line);
            return;
        }
        SceneObject& car = *made.front();
        if (car.get<sky::RigidBody>() == nullptr || car.get<sky::VehicleBody>() == nullptr ||
            car.get<sky::VehicleDriver>() == nullptr || car.get<sky::CarParts>() == nullptr) {
            sky::Log::error(object().path() + " CityPopulation: " + trafficCarPrefab +
                            " is not a vehicle-kit car (RigidBody, VehicleBody, VehicleDriver, CarParts); no traffic");
            car.destroy();
            return;
        }
        TrafficCar traffic = makeTrafficCar(car, n, dice, *this);
        sky::PathFollower& follower = traffic.path;
        follower.speed = speed * (0.85f + 0.15f * dice.unit());
        traffic.civilian.TyreSpeed = follower.speed / kWheelRadius * 57.3f;  // degrees per second

        // Cars of one loop start spread along it.
        const int onThisLoop = carsOnLoop[li]++;
        float length = 0;
        for (size_t p = 1; p < points.size(); ++p) length += glm::distance(points[p - 1], points[p]);
        const float start = std::fmod(static_cast<float>(onThisLoop) * std::max(kCarGap, length / 3.0f), std::max(length, 1.0f));
        follower.setPoints(std::move(points), start);
        ++madeCars_;
    }
}

sky::ScenePlan CityPopulation::trafficCarPlan() const {
    std::string dir = ".";
    if (auto* scenes = sky::Engine::current().module<sky::Scenes>()) dir = scenes->contentDir();
    sky::Json instance = sky::Json::object();
    instance["prefab"] = trafficCarPrefab;
    instance["name"] = "TrafficCar";
    sky::Json file = sky::Json::object();
    file["objects"] = sky::Json::array();
    file["objects"].push_back(std::move(instance));
    return sky::planSceneText(dir, object().path() + " trafficCarPrefab", file.dump());
}

void CityPopulation::makePedestrians(const sky::RoadNetwork& roads) {
    std::vector<const std::vector<Vec3>*> rings;
    for (const auto& walk : roads.sidewalks())
        if (walk.size() >= 4 && walk.front() == walk.back()) rings.push_back(&walk);
    if (rings.empty() || pedestrians <= 0) return;
    Dice dice(static_cast<std::uint32_t>(seed) + 101);
    SceneObject& root = object().scene().create("Pedestrians", &object());
    SceneObject& routes = object().scene().create("Routes", &root);
    std::map<const std::vector<Vec3>*, std::vector<SceneObject*>> waypointsOf;
    auto waypoints = [&](const std::vector<Vec3>& ring) -> std::vector<SceneObject*>& {
        auto& list = waypointsOf[&ring];
        if (list.empty())
            for (size_t i = 0; i + 1 < ring.size(); ++i) {
                SceneObject& w = object().scene().create("Waypoint", &routes);
                w.setPosition(ring[i]);
                list.push_back(&w);
            }
        return list;
    };
    const sky::ComponentType* pedestrianType = sky::ComponentRegistry::global().find("CivilianPeople");

    for (int n = 0; n < pedestrians; ++n) {
        const auto& ring = *rings[static_cast<size_t>(dice.below(static_cast<int>(rings.size())))];
        std::vector<SceneObject*>& points = waypoints(ring);
        const int from = dice.below(static_cast<int>(points.size()));
        const bool reverse = dice.below(2) == 0;

        SceneObject& p = object().scene().create("Pedestrian" + std::to_string(n), &root);
        p.setPosition(sky::lerp(ring[static_cast<size_t>(from)], ring[static_cast<size_t>(from) + 1], dice.unit()));
        const Walker walker = makeWalker(p, 0.3f, 1.8f, 30);
        sky::Health& health = walker.health;
        sky::AIController& ai = walker.ai;
        ai.patrolSpeed = 1.1f + 0.3f * dice.unit();
        ai.waypointReachDistance = 1.0f;
        ai.waypointWaitTime = 0;
        ai.minDetectDistance = 4;
        ai.maxDetectDistance = 7;
        ai.lostTargetDistance = 25;
        ai.attackDamage = 0;
        for (size_t k = 0; k < points.size(); ++k) {
            const size_t i = reverse ? (static_cast<size_t>(from) + points.size() - k) % points.size()
                                     : (static_cast<size_t>(from) + 1 + k) % points.size();
            ai.waypoints.push_back(*points[i]);
        }
        auto& civilian = p.add<CivilianPeople>();
        // Mostly men and women; now and then an off-duty officer, a don or a fighter, who fights back.
        const int kind = dice.below(11);
        civilian.civilianGender = kind < 4   ? CivilianGender::Male
                                  : kind < 8 ? CivilianGender::Female
                                  : kind < 9 ? CivilianGender::Police
                                  : kind < 10 ? CivilianGender::Don
                                              : CivilianGender::Fighter;
        if (n < 5) civilian.civilianGender = static_cast<CivilianGender>(n);  // every kind walks the city
        civilian.screamingClip = civilian.civilianGender == CivilianGender::Female ? femaleScreamClip : maleScreamClip;
        if (pedestrianType != nullptr) {
            ai.onDetectTarget.calls.push_back(sky::Binding::to(civilian, "CivilianStart_Running"));
            health.onDamage.calls.push_back(sky::Binding::to(civilian, "CivilianStart_Running"));
        }
        if (PoliceContainer* container = police.tryGet())
            health.onDamage.calls.push_back(sky::Binding::to(*container, "FindNearestPoliceMan"));
        if (civilian.civilianGender == CivilianGender::Fighter || civilian.civilianGender == CivilianGender::Don) {
            auto& fightsBack = p.add<CivilianAttack>();
            health.onDamage.calls.push_back(sky::Binding::to(fightsBack, "AlertPoliceMan"));
        }

        const Color clothes = civilian.civilianGender == CivilianGender::Police ? kPoliceBlue
                              : civilian.civilianGender == CivilianGender::Don
                                  ? Color{0.12f, 0.12f, 0.12f, 1}
                                  : kClothes[dice.below(static_cast<int>(std::size(kClothes)))];
        const Color skin = kSkin[dice.below(static_cast<int>(std::size(kSkin)))];
        auto& look = p.add<sky::PersonModel>();
        look.kind = kPersonKinds[static_cast<size_t>(civilian.civilianGender)];
        look.shirt = clothes;
        look.trousers = kTrousers[static_cast<size_t>(n) % std::size(kTrousers)];
        look.skin = skin;
        look.build();
        becomeADetector(p);
        ++madePedestrians_;
    }
}

void CityPopulation::makePolice(const sky::RoadNetwork& roads) {
    PoliceContainer* container = police.tryGet();
    if (container == nullptr || officersPerSite <= 0) return;
    SceneObject& root = object().scene().create("Police", &object());
    int n = 0;
    for (const auto& site : policeSites) {
        const SceneObject* place = site.tryGet();
        if (place == nullptr) continue;
        // Round the block nearest to the site, spread along it.
        const Vec3 near = roads.nearestSidewalkPoint(place->position());
        const std::vector<Vec3>* ring = nullptr;
        float best = 1e30f;
        for (const auto& walk : roads.sidewalks()) {
            if (walk.size() < 4 || walk.front() != walk.back()) continue;
            for (const Vec3& p : walk)
                if (const float d = glm::distance(p, near); d < best) {
                    best = d;
                    ring = &walk;
                }
        }
        if (ring == nullptr) continue;
        std::vector<SceneObject*> corners;
        for (size_t i = 0; i + 1 < ring->size(); ++i) {
            SceneObject& w = object().scene().create("PatrolPoint", &root);
            w.setPosition((*ring)[i]);
            corners.push_back(&w);
        }
        for (int k = 0; k < officersPerSite; ++k, ++n) {
            SceneObject& o = object().scene().create("PoliceMan" + std::to_string(n), &root);
            const size_t from = static_cast<size_t>(k) % corners.size();
            const float t = static_cast<float>(k / static_cast<int>(corners.size()) + 1) /
                            static_cast<float>(officersPerSite / static_cast<int>(corners.size()) + 2);
            o.setPosition(sky::lerp((*ring)[from], (*ring)[from + 1], t));
            const Walker walker = makeWalker(o, 0.35f, 1.9f, 60);
            sky::Health& health = walker.health;
            sky::AIController& ai = walker.ai;
            ai.patrolSpeed = 1.3f;
            ai.chaseSpeed = 4.5f;
            ai.minDetectDistance = 3;
            ai.maxDetectDistance = 12;
            ai.lostTargetDistance = 30;
            ai.attackDamage = 4;
            ai.attackInterval = 1.5f;
            ai.attackDistance = 2;
            for (size_t c = 0; c < corners.size(); ++c) ai.waypoints.push_back(*corners[(from + 1 + c) % corners.size()]);
            auto& officer = o.add<PoliceMan>();
            officer.whistleClip = policeWhistleClip;
            health.onDamage.calls.push_back(sky::Binding::to(officer, "AlertPoliceMan"));
            health.onDead.calls.push_back(sky::Binding::to(officer, "RemoveThisPoliceMan"));
            container->policeMen.push_back(officer);

            auto& look = o.add<sky::PersonModel>();
            look.kind = sky::HumanoidKind::Officer;
            look.shirt = kPoliceBlue;
            look.trousers = Color{0.06f, 0.07f, 0.12f, 1};
            look.skin = kSkin[k % 3];
            look.shoots = true;
            look.build();
            becomeADetector(o);
            ++madeOfficers_;
        }
    }
    container->AssignPoliceMan_AIndex();
}

void CityPopulation::describe(sky::Schema<CityPopulation>& s) {
    s.field("city", &CityPopulation::city)
        .field("police", &CityPopulation::police)
        .field("policeSites", &CityPopulation::policeSites)
        .field("hero", &CityPopulation::hero)
        .field("trafficCars", &CityPopulation::trafficCars, 0, kMostTrafficCars)
        .field("pedestrians", &CityPopulation::pedestrians, 0, kMostPedestrians)
        .field("officersPerSite", &CityPopulation::officersPerSite, 0, kMostOfficersPerSite)
        .field("seed", &CityPopulation::seed)
        .field("trafficCarPrefab", &CityPopulation::trafficCarPrefab)
        .field("hornClip", &CityPopulation::hornClip)
        .field("maleShoutClip", &CityPopulation::maleShoutClip)
        .field("femaleShoutClip", &CityPopulation::femaleShoutClip)
        .field("maleScreamClip", &CityPopulation::maleScreamClip)
        .field("femaleScreamClip", &CityPopulation::femaleScreamClip)
        .field("policeWhistleClip", &CityPopulation::policeWhistleClip);
}

}  // namespace skyrook
