#pragma once
// Marks an object (tagged "cardetector") that traffic cars stop for, honk at and shout after: the
// hero and the pedestrians carry one. Each detector also makes sure, when the scene starts, that
// layer 16 (traffic cars' volumes) ignores layers 17, 9 and 8 (see content/README.md for what
// lives on them); the setting is global, so every detector repeats it harmlessly.
#include "engine/core/schema.h"

namespace skyrook {

class CarDetector : public sky::Component {
public:
    void onStart() override;

    static void describe(sky::Schema<CarDetector>&) {}
};

}  // namespace skyrook
