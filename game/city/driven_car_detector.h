#pragma once
// What a car the player drives means to the city's people.
//
// DrivenCarDetector, on a vehicle's root: shows `detector` (a child tagged "cardetector" with a
// CarDetector, a trigger volume round the car, and a RunOverDamage) while the vehicle's driver
// status is player-driven or, left by the player, empty with its engine on, and hides it
// otherwise, so that traffic stops, honks and shouts for a driven car as for the hero on foot,
// and stops for a car he left in its way instead of ramming it. The pedestrians and officers notice the driver himself: the
// hero stays shown and tagged "Player" in his seat, so their AI sees the car where he sits.
//
// RunOverDamage, on the detector: a solid collider of anyone else with a Health that comes into
// the volume while the vehicle moves at `minSpeed` km/h or faster loses `damage` health, which
// raises that character's damage event (a pedestrian screams and calls the police, an officer
// turns on the hero). Triggers (other detectors) and the vehicle's own objects are passed over.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class VehicleDriver;
}

namespace skyrook {

class DrivenCarDetector : public sky::Component {
public:
    sky::Ref<sky::SceneObject> detector;

    void onStart() override;
    void onFrame() override;

    static void describe(sky::Schema<DrivenCarDetector>& s);

private:
    sky::Ref<sky::VehicleDriver> driver_;
};

class RunOverDamage : public sky::Component {
public:
    int damage = 10;
    /// Km/h from which a hit hurts.
    float minSpeed = 10;

    void onTriggerBegin(sky::Collider& other) override;

    static void describe(sky::Schema<RunOverDamage>& s);
};

}  // namespace skyrook
