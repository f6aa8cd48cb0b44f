#pragma once
// A 2D box of the user interface for overlap contacts (the reward slider's arrow and stop zones).
// The box lies in the object's world x/y plane: `offset` and `size` are in the object's local x/y,
// transformed (scaled, turned, moved) with the object. Every physics step, every pair of
// overlapping active boxes on different objects whose layers are not ignored calls
// onContact2DStay(other object) on every active component of both objects. Touching edges are
// not an overlap. Triggers and solid boxes report alike; nothing is pushed apart.
#include "engine/core/object.h"
#include "engine/core/schema.h"

namespace sky {

class PhysicsWorld;

class BoxCollider2D : public Component {
public:
    Vec2 offset{0, 0};
    Vec2 size{1, 1};
    bool isTrigger = false;

    void onEnable() override;
    void onDisable() override;
    static void describe(Schema<BoxCollider2D>& s);

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;  // the world this box has joined, or null
};

/// The two boxes overlap with a positive area in the world x/y plane.
bool overlap2D(const BoxCollider2D& a, const BoxCollider2D& b);

}  // namespace sky
