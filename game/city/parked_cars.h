#pragma once
// The city's parked cars drawn as vehicle models (vehicle_models.h): when the scene starts, each
// car the city laid out at a kerb is merged, standing, into the static geometry of the city's
// chunk it stands in, so that hundreds of them cost no draw of their own. The kinds take turns
// (hatchback, saloon, van, pickup) in the paints the city gave them; their colliders are the
// city's own.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class CityBuilder;
}

namespace skyrook {

class ParkedCars : public sky::Component {
public:
    sky::Ref<sky::CityBuilder> city;

    void onStart() override;

    /// How many cars were drawn at the start.
    int drawn() const { return drawn_; }

    static void describe(sky::Schema<ParkedCars>& s);

private:
    int drawn_ = 0;
};

}  // namespace skyrook
