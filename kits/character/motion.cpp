/*
 * Turns a character by a capped angle, working from planar directions only, so any tilt it had is
 * dropped.
 */
#include "kits/character/motion.h"

namespace sky {

void turnTowards(SceneObject& character, Vec3 direction, float maxDegrees) {
    const Vec3 flat = planar(direction);
    if (!(glm::length(flat) > 1e-6f)) return;
    const Quat facing = lookRotation(flat);
    const Vec3 forward = planar(character.forward());
    // A character facing straight up or down has no yaw to start from and takes the wanted facing
    // at once.
    const Quat current = glm::length(forward) > 1e-6f ? lookRotation(forward) : facing;
    character.setRotation(rotateTowards(current, facing, maxDegrees));
}

}  // namespace sky
