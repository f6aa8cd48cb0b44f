/*
 * Merges each parked car of the city layout into the static mesh of the chunk under it, which
 * needs the city to be built before this component starts.
 */
#include "game/city/parked_cars.h"

#include <iterator>

#include "engine/core/log.h"
#include "engine/render/static_mesh.h"
#include "kits/citygen/city_builder.h"
#include "kits/citygen/city_geometry.h"
#include "kits/vehicle/vehicle_models.h"

namespace skyrook {
namespace {

// Hatchback and saloon appear twice, so over evenly spread varieties each is drawn twice as often
// as a van or a pickup.
constexpr sky::VehicleModelKind kParkedKinds[] = {sky::VehicleModelKind::Hatchback, sky::VehicleModelKind::Saloon,
                                                  sky::VehicleModelKind::Van, sky::VehicleModelKind::Saloon,
                                                  sky::VehicleModelKind::Pickup, sky::VehicleModelKind::Hatchback};

}  // namespace

void ParkedCars::onStart() {
    const sky::CityBuilder* builder = city.tryGet();
    const sky::CityLayout* layout = builder != nullptr ? builder->layout() : nullptr;
    if (layout == nullptr) {
        sky::Log::error(object().path() + " ParkedCars: the city was not built; no parked cars");
        return;
    }
    for (const sky::CityParkedCar& car : layout->parkedCars) {
        sky::SceneObject* chunk = sky::cityChunkAt(*layout, builder->object(), car.position);
        sky::StaticMesh* mesh = chunk != nullptr ? chunk->get<sky::StaticMesh>() : nullptr;
        if (mesh == nullptr) continue;  // its chunk holds its collider, so it has one
        // The remainder keeps the index inside the table for any variety: 7 % 6 = 1 gives a
        // saloon.
        const auto kind = kParkedKinds[static_cast<size_t>(car.variety) % std::size(kParkedKinds)];
        sky::addStandingVehicle(*mesh, kind, car.position, car.heading, car.paint);
        // Counts only cars that were merged, so it can be less than the number in the layout.
        ++drawn_;
    }
}

void ParkedCars::describe(sky::Schema<ParkedCars>& s) { s.field("city", &ParkedCars::city); }

}  // namespace skyrook
