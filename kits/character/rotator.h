#pragma once
// Spins its object about its own axes while `isRotating` is set (a wheel, a fan, a pick-up).
#include "engine/core/schema.h"

namespace sky {

class Rotator : public Component {
public:
    /// Degrees per second about the object's own x, y and z axes.
    Vec3 rotationSpeed{0, 0, 0};
    bool isRotating = true;

    void onFrame() override;

    static void describe(Schema<Rotator>& s);
};

}  // namespace sky
