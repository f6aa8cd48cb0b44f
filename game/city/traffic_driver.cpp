#include "game/city/traffic_driver.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/city/civilian_car.h"
#include "kits/path/path_follower.h"
#include "kits/vehicle/vehicle_driver.h"
#include "kits/vehicle/vehicle_parts.h"

namespace skyrook {

void TrafficDriver::onFrame() {
    if (inTraffic_ && (driver->status != sky::VehicleStatus::AIDriven || seatTaken())) leaveTraffic();
}

bool TrafficDriver::seatTaken() const {
    const sky::SceneObject* seat = parts->sitPoint.tryGet();
    return seat != nullptr && !seat->children().empty();
}

void TrafficDriver::leaveTraffic() {
    inTraffic_ = false;
    civilianCar->PauseTheCivilianCar();
    civilianCar->setEnabled(false);
    path->setEnabled(false);
    volume->setEnabled(false);
    body->setKinematic(false);
}

void TrafficDriver::describe(sky::Schema<TrafficDriver>& s) {
    s.field("civilianCar", &TrafficDriver::civilianCar)
        .field("path", &TrafficDriver::path)
        .field("driver", &TrafficDriver::driver)
        .field("parts", &TrafficDriver::parts)
        .field("body", &TrafficDriver::body)
        .field("volume", &TrafficDriver::volume);
}

}  // namespace skyrook
