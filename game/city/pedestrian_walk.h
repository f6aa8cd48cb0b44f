#pragma once
// Where a pedestrian walks: along the sidewalks of the city's walk graph, either way round a
// block, keeping to the right of the sidewalk's middle so that people going opposite ways pass
// each other; at a corner it walks on, crosses the road or stops a while. At a crossing it waits
// at the kerb until the lights let people across that road (CityTraffic::mayCross), then crosses.
//
// Its AI controller walks to one waypoint, `goal`, which this component moves ahead of it. While
// the pedestrian runs (its patrol speed is the scare's 1.5, CivilianPeople), it runs away from
// `danger`: it turns round if it was walking towards it and at every corner takes the way that
// leads farthest from it, across a road without waiting.
#include <cstdint>
#include <optional>

#include "engine/core/ref.h"
#include "engine/core/schema.h"
#include "engine/math/math.h"
#include "engine/math/random.h"

namespace sky {
class AIController;
}

namespace skyrook {

class CityTraffic;

class PedestrianWalk : public sky::Component {
public:
    sky::Ref<CityTraffic> traffic;
    sky::Ref<sky::AIController> ai;
    /// The one waypoint of its AI, moved by this component.
    sky::Ref<sky::SceneObject> goal;
    /// Whom it runs from when scared (the hero); may be empty.
    sky::Ref<sky::SceneObject> danger;
    /// Metres to the right of the sidewalk's middle.
    float keepRight = 0.8f;
    /// Chance of stopping a while at a corner, and for how long (seconds).
    float idleChance = 0.15f;
    float idleSeconds = 4;
    /// Chance of crossing the road at a corner where it may.
    float crossChance = 0.35f;
    int seed = 1;

    /// Puts the pedestrian on the walk from point `from` to point `to` of the walk graph, `t`
    /// (0..1) of the way along.
    void startOn(int from, int to, float t);
    /// Where startOn(from, to, t) puts it.
    sky::Vec3 placeOn(int from, int to, float t) const;
    bool waitingToCross() const { return waiting_; }
    /// On a crossing, between the kerbs.
    bool onCrossing() const { return started_ && stepIsCrossing_; }
    bool idling() const { return idle_ > 0; }
    bool running() const;
    /// The walk points it walks from and to.
    int walkingFrom() const { return from_; }
    int walkingTo() const { return to_; }

    void onFrame() override;

    static void describe(sky::Schema<PedestrianWalk>& s);

private:
    sky::Vec3 pointFor(int from, int to) const;  // the goal at `to` on the walk from `from`
    void chooseNext();
    bool crossingOpen(int from, int to) const;
    /// Its own choices, drawn from `seed` from the first on.
    sky::Random& dice();

    int from_ = -1, to_ = -1;
    bool stepIsCrossing_ = false;
    bool started_ = false;  // has left `from_` on a crossing step (then it goes on whatever the lights)
    bool waiting_ = false;
    bool wasRunning_ = false;
    float idle_ = 0;
    std::optional<sky::Random> dice_;
};

}  // namespace skyrook
