/*
 * Turns off collisions between layer 16 and layers 17, 9 and 8 in the shared physics world.
 */
#include "game/city/car_detector.h"

#include "engine/physics/physics_world.h"

namespace skyrook {

void CarDetector::onStart() {
    sky::PhysicsWorld& physics = sky::PhysicsWorld::get();
    physics.ignoreLayerCollision(16, 17);
    physics.ignoreLayerCollision(16, 9);
    physics.ignoreLayerCollision(16, 8);
}

}  // namespace skyrook
