/*
 * Switches a pedestrian between a slow walk and a run by writing one number, the patrol speed of
 * its AI controller. onStart gathers the controller, the audio source and the hero, and the scare
 * and its calm-down check rely on all three. A scare raises the speed and starts a timed check,
 * which starts itself again until the hero is far enough away. PedestrianWalk reads the same
 * patrol speed to decide how to choose its way.
 */
#include "game/city/civilian_people.h"

#include <glm/geometric.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "kits/character/ai_controller.h"
#include "kits/character/hero_controller.h"

namespace skyrook {
namespace {

// Has to stay below runningSpeed, because PedestrianWalk takes any patrol speed from about that
// value up as running.
constexpr float calmSpeed = 0.55f;
constexpr float calmCheckSeconds = 3;

}  // namespace

void CivilianPeople::onStart() {
    if (auto* ai = object().get<sky::AIController>())
        aiContoller = sky::Ref<sky::AIController>(*ai);
    else
        sky::Log::error("Vector AI Controller is not attach to this object ");
    if (auto* source = object().get<sky::AudioSource>())
        audio_Source = sky::Ref<sky::AudioSource>(*source);
    else
        sky::Log::error("AI Agent Doesnot have any AudioSource");
    for (const auto& component : object().scene().components()) {
        if (auto* hero = dynamic_cast<sky::HeroController*>(component.get()); hero != nullptr && !hero->destroyed()) {
            playerController = sky::Ref<sky::HeroController>(*hero);
            // The first hero not yet destroyed is taken, and leaving here skips the error line
            // below the loop.
            return;
        }
    }
    sky::Log::error("There is no Player Controller");
}

void CivilianPeople::CivilianStart_Running() {
    audio_Source->playOneShot(screamingClip);
    aiContoller->patrolSpeed = CivilianPeople::runningSpeed;
    start(MakeCivilian_Clam());
}

sky::Routine CivilianPeople::MakeCivilian_Clam() {
    co_await sky::wait(calmCheckSeconds);
    const float distance = glm::distance(object().position(), playerController->object().position());
    // Straight-line distance, height included, and strictly greater: with a lost-target distance
    // of 20, a hero at exactly 20 keeps it running.
    if (distance > aiContoller->lostTargetDistance) {
        sky::Log::info("civilian is Calm Down");
        aiContoller->patrolSpeed = calmSpeed;
        co_return;
    }
    // A fresh routine takes over and this one ends, so one scare keeps one check pending at a
    // time.
    start(MakeCivilian_Clam());
}

void CivilianPeople::describe(sky::Schema<CivilianPeople>& s) {
    s.field("civilianGender", &CivilianPeople::civilianGender,
            sky::EnumNames<CivilianGender>{{{"Male", CivilianGender::Male},
                                            {"Female", CivilianGender::Female},
                                            {"Police", CivilianGender::Police},
                                            {"Don", CivilianGender::Don},
                                            {"Fighter", CivilianGender::Fighter}}})
        .field("screamingClip", &CivilianPeople::screamingClip)
        .op("CivilianStart_Running", &CivilianPeople::CivilianStart_Running);
}

}  // namespace skyrook
