/*
 * Polls the hero's "magic2" flag every frame until it is set within reach, then swaps the barrier
 * for the sparks. The latch is never cleared here, so the swap happens once.
 */
#include "game/missions/power_breaker.h"

#include "engine/animation/animator.h"
#include "engine/core/scene.h"

namespace skyrook {

void PowerBreaker::onFrame() {
    sky::Animator* hero = animator.tryGet();
    if (tripped_ || hero == nullptr || !hero->getBool("magic2")) return;
    const sky::Vec3 d = hero->object().position() - object().position();
    // Height is left out: 6 m off in x and 5 m in z is about 7.8, inside the default reach of 8.
    if (glm::length(sky::Vec2{d.x, d.z}) > reach) return;
    tripped_ = true;
    if (sky::SceneObject* b = barrier.tryGet()) b->hide();
    if (sky::SceneObject* s = sparks.tryGet()) s->show();
}

void PowerBreaker::describe(sky::Schema<PowerBreaker>& s) {
    s.field("animator", &PowerBreaker::animator)
        .field("barrier", &PowerBreaker::barrier)
        .field("sparks", &PowerBreaker::sparks)
        .field("reach", &PowerBreaker::reach);
}

}  // namespace skyrook
