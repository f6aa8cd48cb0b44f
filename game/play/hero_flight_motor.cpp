#include "game/play/hero_flight_motor.h"

#include "engine/core/log.h"
#include "game/play/game_play_script.h"
#include "game/state/registry.h"
#include "kits/character/hero_motor.h"

namespace skyrook {

void HeroFlightMotor::onStart() {
    sky::HeroMotor* motor = object().get<sky::HeroMotor>();
    if (motor == nullptr) {
        sky::Log::error(object().path() + ": HeroFlightMotor needs the hero controller on its object");
        return;
    }
    // Should these rules go before the motor does, the motor runs on with its own settings.
    motor->beforeGroundCheck = [self = sky::Ref<HeroFlightMotor>(this)](sky::HeroMotor& m) {
        if (const HeroFlightMotor* rules = self.tryGet()) rules->beforeGroundCheck(m);
    };
}

void HeroFlightMotor::beforeGroundCheck(sky::HeroMotor& motor) const {
    if (motor.isFlying) {
        // The motor itself leaves the ground check out while flying.
        motor.sprintSpeed = flyingSprintSpeed;
        return;
    }
    const bool seated = registry::gamePlay()->sit;
    motor.skipGroundCheck = seated;
    if (!seated) motor.sprintSpeed = footSprintSpeed;
}

}  // namespace skyrook
