#pragma once
// A police car of the city's traffic that joins the hunt: from `starsToChase` wanted stars on
// (the gameplay controller's stars, which never go out during a level) it pursues the hero along
// the roads, its lights flashing and its siren sounding, through red lights. It gives up as an
// alerted officer does, once the hero is farther away than `giveUpDistance` (the officers' 200 m
// lost-target distance): lights off, siren off, back to patrolling the avenues; from there it
// takes up the chase again as soon as the hero is within reach.
#include <memory>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
struct AudioClip;
class AudioSource;
class MeshRenderer;
}  // namespace sky

namespace skyrook {

class TrafficRoute;

class PoliceCarChase : public sky::Component {
public:
    sky::Ref<TrafficRoute> route;
    sky::Ref<sky::SceneObject> hero;
    sky::Ref<sky::AudioSource> siren;
    std::shared_ptr<const sky::AudioClip> sirenClip;
    /// The two lamps of the light bar, flashing in turn during a chase.
    sky::Ref<sky::MeshRenderer> redLamp;
    sky::Ref<sky::MeshRenderer> blueLamp;
    int starsToChase = 2;
    float giveUpDistance = 200;
    /// Seconds each lamp is lit in turn.
    float flashSeconds = 0.25f;

    bool chasing() const { return chasing_; }

    void onFrame() override;

    static void describe(sky::Schema<PoliceCarChase>& s);

private:
    int stars() const;
    void startChase();
    void giveUp();
    void showLamps(bool redLit, bool blueLit);

    bool chasing_ = false;
    float flash_ = 0;
};

}  // namespace skyrook
