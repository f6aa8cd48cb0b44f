#include "game/city/city_population.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/vehicle_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/content_folder.h"
#include "game/city/car_detector.h"
#include "game/city/civilian_attack.h"
#include "game/city/civilian_car.h"
#include "game/city/civilian_people.h"
#include "game/city/police_container.h"
#include "game/city/police_man.h"
#include "game/city/city_traffic.h"
#include "game/city/left_vehicle_return.h"
#include "game/city/pedestrian_walk.h"
#include "game/city/police_car_chase.h"
#include "game/city/population_ring.h"
#include "game/city/traffic_driver.h"
#include "game/city/traffic_route.h"
#include "kits/character/ai_controller.h"
#include "kits/character/health.h"
#include "kits/character/person_model.h"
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
constexpr float kRideHeight = 0.25f;  // the car's origin above the road at rest
// The population's streams of choices drawn from its one seed: traffic, pedestrians, police.
constexpr std::uint64_t kTrafficDice = 1, kPedestrianDice = 2, kPoliceDice = 3;

SceneObject& lamp(SceneObject& parent, const std::string& name, Vec3 at) {
    SceneObject& o = parent.scene().create(name, &parent);
    o.setLocalPosition(at);
    o.setLocalScale({0.45f, 0.14f, 0.26f});
    auto& mesh = o.add<sky::MeshRenderer>();
    mesh.mesh = sky::MeshShape::Box;
    mesh.material.setColor(Color{0.15f, 0.15f, 0.17f, 1});
    return o;
}

void setLayerOfTree(SceneObject& o, int layer) {
    o.setLayer(layer);
    for (SceneObject* c : o.children()) setLayerOfTree(*c, layer);
}

// A detector traffic stops for: a small trigger on `owner`, moving with it (the hero, who keeps
// his "Player" tag).
void addDetector(SceneObject& owner, float radius) {
    SceneObject& d = owner.scene().create("CarDetector", &owner);
    d.setTag("cardetector");
    // With the hero's radius of 0.6 the sphere reaches from 0.3 to 1.5 above the owner's origin.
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
    TrafficRoute& route;
};

TrafficCar makeTrafficCar(SceneObject& car, int n, sky::Random& dice, const CityPopulation& population) {
    car.setName("TrafficCar" + std::to_string(n));
    car.setLayer(kVolumeLayer);
    if (SceneObject* handle = car.find("Handle")) handle->setLayer(kHandleLayer);
    const Color paint = kCarColors[dice.below(static_cast<int>(std::size(kCarColors)))];
    if (auto* look = car.get<sky::VehicleModel>()) {
        // Every kind of car in turn; the police cars after the traffic cars.
        const bool police = n >= population.trafficCars;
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
    // Ahead of the car only, from its bumper 4 m on and no wider than the car: it keeps its gap
    // to the car in front by its driver (TrafficRoute), and a car turning at a corner must not
    // reach the cars waiting at the other stop lines.
    auto& volume = car.add<sky::BoxCollider>();
    volume.setTrigger(true);
    volume.setSize({1.8f, 1.6f, 4.0f});
    volume.setCenter({0, 0.9f - kRideHeight, 4.1f});
    car.add<sky::AudioSource>().spatial = true;  // a horn is heard from where it is
    auto& follower = car.add<sky::PathFollower>();
    follower.loop = false;
    auto& driver = *car.get<sky::VehicleDriver>();
    driver.setStatus(sky::VehicleStatus::AIDriven);

    auto& traffic = car.add<CivilianCar>();
    traffic.driverGender = dice.below(2) == 0 ? DriverGender::Male : DriverGender::Female;
    traffic.hornClip = population.hornClip;
    traffic.driverVocal = traffic.driverGender == DriverGender::Male ? population.maleShoutClip : population.femaleShoutClip;
    // The wheels are the VehicleModel's to turn: they roll with the distance the car moves, so a
    // car held up stands on still wheels without anyone stopping them.

    // Taken and left, it goes back into traffic rather than to a parking place.
    if (auto* toItsPlace = car.get<LeftVehicleReturn>()) toItsPlace->setEnabled(false);
    auto& way = car.add<TrafficRoute>();
    way.path = follower;
    way.traffic = population.traffic;
    way.civilian = traffic;
    way.seed = n + 1;
    way.rideHeight = kRideHeight;
    way.speedFactor = 0.82f + 0.16f * dice.unit();
    auto& handOver = car.add<TrafficDriver>();
    handOver.civilianCar = traffic;
    handOver.path = follower;
    handOver.route = way;
    handOver.driver = driver;
    handOver.parts = *car.get<sky::CarParts>();
    handOver.body = body;
    handOver.volume = volume;
    handOver.hero = population.hero;
    return {follower, traffic, way};
}

}  // namespace

void CityPopulation::onStart() {
    const sky::CityLayout* layout = city->layout();
    if (layout == nullptr) {
        sky::Log::error(object().path() + " CityPopulation: the city was not built; nobody lives in it");
        return;
    }
    // Runs before anything is created: setLayerOfTree reaches whatever is below the city at this
    // moment, and detectors, characters and cars made later must keep their own layers.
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
    const int total = std::max(0, trafficCars) + std::max(0, policeCars);
    if (roads.lanes().empty() || total == 0) return;
    if (!traffic) {
        sky::Log::error(object().path() + " CityPopulation: no CityTraffic (traffic); no traffic");
        return;
    }
    const sky::ScenePlan plan = trafficCarPlan();
    if (!plan.ok()) {
        for (const std::string& line : plan.errors.lines()) sky::Log::error(line);
        sky::Log::error(object().path() + " CityPopulation: no traffic without its car (" + trafficCarPrefab + ")");
        return;
    }
    sky::Random dice = sky::Random::forKeys(static_cast<std::uint64_t>(seed), kTrafficDice);
    std::vector<int> avenueLanes;
    float fastest = 0;
    for (const sky::Lane& l : roads.lanes()) fastest = std::max(fastest, l.speed);
    for (size_t i = 0; i < roads.lanes().size(); ++i)
        if (roads.lanes()[i].speed >= fastest && roads.lanes()[i].length() > 24) avenueLanes.push_back(static_cast<int>(i));
    for (int n = 0; n < total; ++n) {
        const bool isPolice = n >= trafficCars;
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
        TrafficCar made_ = makeTrafficCar(car, n, dice, *this);
        // Spread over the city to begin with; the ring brings them round the hero.
        int lane = dice.below(static_cast<int>(roads.lanes().size()));
        if (isPolice) {
            car.setName("PoliceCar" + std::to_string(n - trafficCars));
            makePoliceCar(car, made_.route);
            if (!avenueLanes.empty()) lane = avenueLanes[static_cast<size_t>(dice.below(static_cast<int>(avenueLanes.size())))];
        }
        // Clear of the stop lines and the crossings.
        made_.route.startOn(lane, 5 + dice.unit() * std::max(0.0f, roads.lanes()[static_cast<size_t>(lane)].length() - 20));
        if (PopulationRing* around = ring.tryGet()) around->cars.push_back(made_.route);
        ++madeCars_;
    }
}

void CityPopulation::makePoliceCar(SceneObject& car, TrafficRoute& route) {
    route.keepToAvenues = true;
    // Two lamps on the roof, dark until a chase lights them in turn.
    SceneObject& bar = object().scene().create("LightBar", &car);
    bar.setLocalPosition({0, 1.5f, -0.25f});
    SceneObject& red = lamp(bar, "Red", {-0.3f, 0, 0});
    SceneObject& blue = lamp(bar, "Blue", {0.3f, 0, 0});
    auto& siren = bar.add<sky::AudioSource>();
    siren.spatial = true;  // heard from where the car is
    auto& chase = car.add<PoliceCarChase>();
    chase.route = route;
    chase.hero = hero;
    chase.siren = siren;
    chase.sirenClip = sirenClip;
    chase.redLamp = *red.get<sky::MeshRenderer>();
    chase.blueLamp = *blue.get<sky::MeshRenderer>();
}

sky::ScenePlan CityPopulation::trafficCarPlan() const {
    sky::Json instance = sky::Json::object();
    instance["prefab"] = trafficCarPrefab;
    instance["name"] = "TrafficCar";
    sky::Json file = sky::Json::object();
    file["objects"] = sky::Json::array();
    file["objects"].push_back(std::move(instance));
    return sky::planSceneText(sky::contentFolder(), object().path() + " trafficCarPrefab", file.dump());
}

void CityPopulation::makePedestrians(const sky::RoadNetwork& roads) {
    if (roads.walkPoints().empty() || pedestrians <= 0) return;
    if (!traffic) {
        sky::Log::error(object().path() + " CityPopulation: no CityTraffic (traffic); nobody walks the city");
        return;
    }
    sky::Random dice = sky::Random::forKeys(static_cast<std::uint64_t>(seed), kPedestrianDice);
    SceneObject& root = object().scene().create("Pedestrians", &object());
    SceneObject& goals = object().scene().create("Goals", &root);
    const sky::ComponentType* pedestrianType = sky::ComponentRegistry::global().find("CivilianPeople");
    const int points = static_cast<int>(roads.walkPoints().size());

    for (int n = 0; n < pedestrians; ++n) {
        // Somewhere along a block's sidewalk, going either way round it.
        int from = dice.below(points), to = -1;
        for (const auto& step : roads.walkSteps(from))
            if (!step.crossing && (to < 0 || dice.below(2) == 0)) to = step.to;
        if (to < 0) continue;

        SceneObject& p = object().scene().create("Pedestrian" + std::to_string(n), &root);
        const Walker walker = makeWalker(p, 0.3f, 1.8f, 30);
        sky::Health& health = walker.health;
        sky::AIController& ai = walker.ai;
        ai.patrolSpeed = 1.1f + 0.3f * dice.unit();
        ai.waypointReachDistance = 0.4f;
        ai.waypointWaitTime = 0;
        ai.minDetectDistance = 4;
        ai.maxDetectDistance = 7;
        ai.lostTargetDistance = 25;
        ai.attackDamage = 0;
        SceneObject& goal = object().scene().create("Goal" + std::to_string(n), &goals);
        ai.waypoints.push_back(goal);
        auto& walk = p.add<PedestrianWalk>();
        walk.traffic = traffic;
        walk.ai = ai;
        walk.goal = goal;
        walk.danger = hero;
        walk.seed = n + 1;
        walk.keepRight = 0.5f + 0.8f * dice.unit();
        walk.startOn(from, to, dice.unit());
        if (PopulationRing* around = ring.tryGet()) around->pedestrians.push_back(walk);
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

namespace {

// The closed sidewalk ring nearest to `point`, or nullptr.
const std::vector<Vec3>* ringNear(const sky::RoadNetwork& roads, Vec3 point) {
    const Vec3 near = roads.nearestSidewalkPoint(point);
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
    return ring;
}

}  // namespace

void CityPopulation::makePolice(const sky::RoadNetwork& roads) {
    PoliceContainer* container = police.tryGet();
    if (container == nullptr) return;
    SceneObject& root = object().scene().create("Police", &object());
    int n = 0;
    // Round every level's site, the block nearest to it.
    for (const auto& site : policeSites)
        if (const SceneObject* place = site.tryGet())
            if (const std::vector<Vec3>* round = ringNear(roads, place->position()))
                patrolRound(*round, officersPerSite, root, n, *container);
    // And on the beat in every district, round blocks spread over it.
    if (const sky::CityLayout* layout = city->layout(); layout != nullptr && officersPerDistrict > 0) {
        sky::Random dice = sky::Random::forKeys(static_cast<std::uint64_t>(seed), kPoliceDice);
        for (size_t d = 0; d < layout->description.districts.size(); ++d) {
            std::vector<const sky::CityBlock*> blocks;
            for (const sky::CityBlock& b : layout->blocks)
                if (b.district == static_cast<int>(d)) blocks.push_back(&b);
            for (int k = 0; k < officersPerDistrict && !blocks.empty(); ++k) {
                const sky::CityBlock& b = *blocks[static_cast<size_t>(dice.below(static_cast<int>(blocks.size())))];
                const sky::Vec2 c = b.area.center();
                if (const std::vector<Vec3>* round = ringNear(roads, {c.x, 0, c.y})) patrolRound(*round, 1, root, n, *container);
            }
        }
    }
    container->AssignPoliceMan_AIndex();
}

void CityPopulation::patrolRound(const std::vector<Vec3>& round, int officers, SceneObject& root, int& n,
                                 PoliceContainer& container) {
    if (officers <= 0) return;
    std::vector<SceneObject*> corners;
    for (size_t i = 0; i + 1 < round.size(); ++i) {
        SceneObject& w = object().scene().create("PatrolPoint", &root);
        w.setPosition(round[i]);
        corners.push_back(&w);
    }
    for (int k = 0; k < officers; ++k, ++n) {
        SceneObject& o = object().scene().create("PoliceMan" + std::to_string(n), &root);
        const size_t from = static_cast<size_t>(k) % corners.size();
        const float t = static_cast<float>(k / static_cast<int>(corners.size()) + 1) /
                        static_cast<float>(officers / static_cast<int>(corners.size()) + 2);
        o.setPosition(sky::lerp(round[from], round[from + 1], t));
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
        container.policeMen.push_back(officer);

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

void CityPopulation::describe(sky::Schema<CityPopulation>& s) {
    s.field("city", &CityPopulation::city)
        .field("police", &CityPopulation::police)
        .field("policeSites", &CityPopulation::policeSites)
        .field("hero", &CityPopulation::hero)
        .field("trafficCars", &CityPopulation::trafficCars, 0, kMostTrafficCars)
        .field("pedestrians", &CityPopulation::pedestrians, 0, kMostPedestrians)
        .field("officersPerSite", &CityPopulation::officersPerSite, 0, kMostOfficersPerSite)
        .field("officersPerDistrict", &CityPopulation::officersPerDistrict, 0, kMostOfficersPerSite)
        .field("policeCars", &CityPopulation::policeCars, 0, kMostTrafficCars)
        .field("traffic", &CityPopulation::traffic)
        .field("ring", &CityPopulation::ring)
        .field("sirenClip", &CityPopulation::sirenClip)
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
