/*
 * Adds the CityBuilder component type to the given registry by name.
 */
#include "kits/citygen/citygen.h"

#include "kits/citygen/city_builder.h"

namespace sky {

void registerCitygenComponents(ComponentRegistry& registry) { registry.add<CityBuilder>("CityBuilder"); }

}  // namespace sky
