/*
 * Finds a character's voice and AI on creation and later switches that AI to aggressive on demand.
 * onCreate has to run before turnAggressive, which otherwise finds no controller and only sets the
 * flag.
 */
#include "game/city/alerted_character.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "kits/character/ai_controller.h"

namespace skyrook {
namespace {

constexpr float alertedReach = 200;  // world units: detection and lose distances once alerted

}  // namespace

void AlertedCharacter::onCreate() {
    if (auto* source = object().get<sky::AudioSource>())
        audioSource = sky::Ref<sky::AudioSource>(*source);
    else
        sky::Log::error("There is no AudioSource Attach to PoliceMan");
    if (auto* ai = object().get<sky::AIController>())
        aiController = sky::Ref<sky::AIController>(*ai);
    else
        sky::Log::error("There is no AI Contoller Attach to PoliceMan");
}

void AlertedCharacter::turnAggressive() {
    if (sky::AIController* ai = aiController.tryGet()) {
        // Minimum and maximum are set alike, so no shorter detection range remains. Repeating the
        // call writes the same values again.
        ai->minDetectDistance = alertedReach;
        ai->maxDetectDistance = alertedReach;
        ai->lostTargetDistance = alertedReach;
        ai->aggressiveAtFirstSight = true;
    }
    isAlerted = true;
}

}  // namespace skyrook
