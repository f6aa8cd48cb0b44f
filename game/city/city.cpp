/*
 * Adds the city's seven component types to a registry under fixed names. Pedestrian creation looks
 * up "CivilianPeople" in the global registry before it binds the running calls, so a changed name
 * here must be changed there too.
 */
#include "game/city/city.h"

#include "engine/core/schema.h"
#include "game/city/car_detector.h"
#include "game/city/civilian_attack.h"
#include "game/city/civilian_car.h"
#include "game/city/civilian_people.h"
#include "game/city/city_population.h"
#include "game/city/police_container.h"
#include "game/city/police_man.h"

namespace skyrook {

void registerCityComponents(sky::ComponentRegistry& registry) {
    registry.add<PoliceContainer>("PoliceContainer");
    registry.add<PoliceMan>("PoliceMan");
    registry.add<CivilianAttack>("CivilianAttack");
    registry.add<CivilianPeople>("CivilianPeople");
    registry.add<CivilianCar>("CivilianCar");
    registry.add<CarDetector>("CarDetector");
    registry.add<CityPopulation>("CityPopulation");
}

}  // namespace skyrook
