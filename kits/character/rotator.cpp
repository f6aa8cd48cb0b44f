/*
 * Adds each frame's share of the spin; multiplying on the right applies it about the object's own
 * axes.
 */
#include "kits/character/rotator.h"

#include "engine/core/time.h"

namespace sky {

void Rotator::onFrame() {
    if (!isRotating) return;
    object().setLocalRotation(object().localRotation() * fromEuler(rotationSpeed * Time::delta()));
}

void Rotator::describe(Schema<Rotator>& s) {
    s.field("rotationSpeed", &Rotator::rotationSpeed).field("isRotating", &Rotator::isRotating);
}

}  // namespace sky
