/*
 * Compares the body's velocity with that of the step before, and passes a large enough jump to the
 * scene's effects. It only reads the body.
 */
#include "game/presentation/impact_watch.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "game/presentation/impact_effects.h"

namespace skyrook {

void ImpactWatch::onStart() {
    body_ = object().get<sky::RigidBody>();
    // Starting from the present velocity keeps a body that is already moving from counting as hit
    // in its first step.
    if (const sky::RigidBody* body = body_.tryGet()) last_ = body->velocity();
}

void ImpactWatch::onPhysicsStep() {
    const sky::RigidBody* body = body_.tryGet();
    if (body == nullptr || body->isKinematic) return;
    const sky::Vec3 velocity = body->velocity();
    const float change = glm::length(velocity - last_);
    // Stored before the quiet check, so changes during the quiet time do not pile up into a false
    // impact afterwards.
    last_ = velocity;
    quiet_ = std::max(0.0f, quiet_ - sky::Time::fixedStep);
    if (change < heavyChange || quiet_ > 0) return;
    quiet_ = quietSeconds;
    ++impacts_;
    // With the defaults, a change of 8 gives strength 0.5; above 12 the value passes 1 and
    // impact() clamps it.
    if (ImpactEffects* effects = ImpactEffects::current())
        effects->impact(object().position(), (change - heavyChange) / std::max(fullChange - heavyChange, 0.01f));
}

void ImpactWatch::describe(sky::Schema<ImpactWatch>& s) {
    s.field("heavyChange", &ImpactWatch::heavyChange)
        .field("fullChange", &ImpactWatch::fullChange)
        .field("quietSeconds", &ImpactWatch::quietSeconds);
}

}  // namespace skyrook
