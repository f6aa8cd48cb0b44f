#pragma once
// The city's population: police dispatch, pedestrians and traffic cars.

namespace sky {
class ComponentRegistry;
}

namespace skyrook {

/// Registers "PoliceContainer", "PoliceMan", "CivilianAttack", "CivilianPeople", "CivilianCar" and
/// "CarDetector" and "CityPopulation"; doing it again changes nothing.
void registerCityComponents(sky::ComponentRegistry& registry);

}  // namespace skyrook
