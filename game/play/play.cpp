/*
 * Adds the level-play component types to the registry passed in, each under a string equal to its
 * class name, so a further component needs an include and an add line here.
 */
#include "game/play/play.h"

#include "engine/core/schema.h"
#include "game/play/finish_point.h"
#include "game/play/flight_whoosh.h"
#include "game/play/game_play_script.h"
#include "game/play/hero_flight_motor.h"
#include "game/play/hero_joystick.h"

namespace skyrook {

void registerPlayComponents(sky::ComponentRegistry& registry) {
    registry.add<GamePlayScript>("GamePlayScript");
    registry.add<FinishPoint>("FinishPoint");
    registry.add<HeroJoystick>("HeroJoystick");
    registry.add<HeroFlightMotor>("HeroFlightMotor");
    registry.add<FlightWhoosh>("FlightWhoosh");
}

}  // namespace skyrook
