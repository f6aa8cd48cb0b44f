#pragma once
// The hero motor's flight rules, put on the hero next to the kit's hero controller. At the end of
// every motor frame update, before the motor decides on its ground check:
//   - on foot and not seated in a vehicle: sprint speed 4, and the ground check runs;
//   - flying (seated or not): sprint speed 10, and the motor skips the ground check;
//   - seated and not flying: speeds stay as they are and the ground check is skipped.
// "Seated" is the gameplay controller's `sit`, read through the registry.
#include "engine/core/schema.h"

namespace sky {
class HeroMotor;
}

namespace skyrook {

class HeroFlightMotor : public sky::Component {
public:
    static constexpr float footSprintSpeed = 4;
    static constexpr float flyingSprintSpeed = 10;

    /// Hooks into the hero motor on this object; logs an error when there is none.
    void onStart() override;

    static void describe(sky::Schema<HeroFlightMotor>&) {}

private:
    void beforeGroundCheck(sky::HeroMotor& motor) const;
};

}  // namespace skyrook
