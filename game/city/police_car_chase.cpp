/*
 * Steps a two-state machine once a frame: idle, it watches for the moment to start; chasing, it
 * watches for the moment to stop and otherwise advances the lamps. The driving is left to the
 * route: startChase puts the hero into its `pursue` and giveUp empties it again, while this
 * component adds sound and light. `chasing_` changes in those two methods alone, so each runs once
 * per change of state.
 */
#include "game/city/police_car_chase.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"
#include "game/city/traffic_route.h"
#include "game/play/game_play_script.h"
#include "game/state/registry.h"

namespace skyrook {
namespace {

const sky::Color kRedLit{1, 0.1f, 0.1f, 1}, kBlueLit{0.2f, 0.35f, 1, 1}, kDark{0.15f, 0.15f, 0.17f, 1};

}  // namespace

int PoliceCarChase::stars() const {
    GamePlayScript* play = registry::find(registry::gamePlay);
    return play != nullptr ? play->activeStarts : 0;
}

void PoliceCarChase::onFrame() {
    TrafficRoute* way = route.tryGet();
    const sky::SceneObject* target = hero.tryGet();
    if (way == nullptr || target == nullptr) return;
    const float away = glm::distance(target->position(), object().position());
    if (!chasing_) {
        // Stars count only for starting; a running chase ends by distance or by the car no longer
        // driving. Both distance tests meet at giveUpDistance: at exactly 200 m a chase may start,
        // and one under way goes on.
        if (way->driving() && stars() >= starsToChase && away <= giveUpDistance) startChase();
        return;
    }
    if (!way->driving() || away > giveUpDistance) {
        giveUp();
        return;
    }
    flash_ += sky::Time::delta();
    // A full cycle is twice flashSeconds, red in its first half. With 0.25 the cycle is 0.5 s:
    // flash_ at 0.6 leaves 0.1, so red is lit; at 0.8 it leaves 0.3, so blue is.
    const bool redTurn = std::fmod(flash_, 2 * flashSeconds) < flashSeconds;
    showLamps(redTurn, !redTurn);
}

void PoliceCarChase::startChase() {
    chasing_ = true;
    flash_ = 0;
    route->pursue = hero;
    if (sky::AudioSource* source = siren.tryGet()) {
        source->loop = true;
        source->setClip(sirenClip);
        source->play();
    }
}

void PoliceCarChase::giveUp() {
    chasing_ = false;
    if (TrafficRoute* way = route.tryGet()) way->pursue = {};
    if (sky::AudioSource* source = siren.tryGet()) source->stop();
    showLamps(false, false);
}

void PoliceCarChase::showLamps(bool redLit, bool blueLit) {
    if (sky::MeshRenderer* lamp = redLamp.tryGet()) lamp->material.setColor(redLit ? kRedLit : kDark);
    if (sky::MeshRenderer* lamp = blueLamp.tryGet()) lamp->material.setColor(blueLit ? kBlueLit : kDark);
}

void PoliceCarChase::describe(sky::Schema<PoliceCarChase>& s) {
    s.field("route", &PoliceCarChase::route)
        .field("hero", &PoliceCarChase::hero)
        .field("siren", &PoliceCarChase::siren)
        .field("sirenClip", &PoliceCarChase::sirenClip)
        .field("redLamp", &PoliceCarChase::redLamp)
        .field("blueLamp", &PoliceCarChase::blueLamp)
        .field("starsToChase", &PoliceCarChase::starsToChase)
        .field("giveUpDistance", &PoliceCarChase::giveUpDistance)
        .field("flashSeconds", &PoliceCarChase::flashSeconds);
}

}  // namespace skyrook
