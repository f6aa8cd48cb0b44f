#pragma once
// Peoples the city when the gameplay scene starts, from the city's road network: traffic cars
// and police cars driving the lanes (TrafficRoute, by the lights of CityTraffic), pedestrians
// walking the sidewalks and crossings (PedestrianWalk), and police officers on foot round every
// level's spawn point and on the beat in every district, listed in the police container.
// Everything is made in code so that it follows the city wherever its streets run; how many, how
// fast and what they sound like are fields of the scene. The cars and the pedestrians are the
// pool of the PopulationRing (`ring`), which keeps them round the hero; the officers stay on
// their beats.
//
// Every traffic car is an instance of the vehicle kit's car (`trafficCarPrefab`), a root object of
// the scene so that the hero can take it; a TrafficDriver keeps it on its way until he does. A
// car's volume lies ahead of it only; pedestrians cross at the crossings, where cars wait for them.
//
// What scares, what calls the police (the scene bindings made here):
//   - a pedestrian who notices the hero close by (its AI's detection) screams and runs;
//   - hurting a pedestrian calls the police (the nearest officer is alerted);
//   - an officer who is hurt turns on the hero himself (alerted, one more star);
//   - an officer taken out leaves the list and the next nearest is called.
//
// Physics layers: 16 traffic cars' volumes; 17 the city's buildings and props, 9 level triggers
// (finish points, items), 8 door-handle volumes of vehicles: a volume ignores those three.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"

namespace sky {
struct AudioClip;
class CityBuilder;
class RoadNetwork;
struct ScenePlan;
}  // namespace sky

namespace skyrook {

class CityTraffic;
class PoliceContainer;
class PopulationRing;
class TrafficRoute;

class CityPopulation : public sky::Component {
public:
    sky::Ref<sky::CityBuilder> city;
    sky::Ref<PoliceContainer> police;
    /// The lights and the register of the cars; the ring round the hero (may be empty).
    sky::Ref<CityTraffic> traffic;
    sky::Ref<PopulationRing> ring;
    /// Where the officers patrol: the level spawn points (any objects).
    std::vector<sky::Ref<sky::SceneObject>> policeSites;
    /// The hero, who gets a car detector so that traffic stops for him.
    sky::Ref<sky::SceneObject> hero;

    /// The most of each the city can hold and still play at its frame rate (the game has 44 cars,
    /// 64 pedestrians and 6 officers a site).
    static constexpr int kMostTrafficCars = 400;
    static constexpr int kMostPedestrians = 1000;
    static constexpr int kMostOfficersPerSite = 50;

    int trafficCars = 44;
    /// The vehicle-kit car every traffic car is an instance of (content path), so that the hero
    /// can take any of them; the population adds what traffic needs (see TrafficDriver).
    std::string trafficCarPrefab = "prefabs/vehicles/car.json";
    int pedestrians = 64;
    int officersPerSite = 6;
    /// Officers on the beat in every district of the city, each round a block of it.
    int officersPerDistrict = 2;
    /// Police cars among the traffic, patrolling the avenues (after the `trafficCars`).
    int policeCars = 4;
    /// Seeds the choice of lanes, routes and colours; the same seed gives the same population.
    int seed = 7;

    std::shared_ptr<const sky::AudioClip> hornClip;
    std::shared_ptr<const sky::AudioClip> maleShoutClip;
    std::shared_ptr<const sky::AudioClip> femaleShoutClip;
    std::shared_ptr<const sky::AudioClip> maleScreamClip;
    std::shared_ptr<const sky::AudioClip> femaleScreamClip;
    /// What an officer blows the moment he is alerted.
    std::shared_ptr<const sky::AudioClip> policeWhistleClip;
    std::shared_ptr<const sky::AudioClip> sirenClip;

    void onStart() override;

    /// What was made, for tests and the log.
    int madeCars() const { return madeCars_; }
    int madePedestrians() const { return madePedestrians_; }
    int madeOfficers() const { return madeOfficers_; }

    static void describe(sky::Schema<CityPopulation>& s);

private:
    void makeTraffic(const sky::RoadNetwork& roads);
    void makePedestrians(const sky::RoadNetwork& roads);
    void makePolice(const sky::RoadNetwork& roads);
    void makePoliceCar(sky::SceneObject& car, TrafficRoute& route);
    void patrolRound(const std::vector<sky::Vec3>& round, int officers, sky::SceneObject& root, int& n,
                     PoliceContainer& container);
    void giveHeroADetector();
    sky::ScenePlan trafficCarPlan() const;

    int madeCars_ = 0, madePedestrians_ = 0, madeOfficers_ = 0;
};

}  // namespace skyrook
