/*
 * Hands the level's message to the radio's typewriter component once, at start; with no radio set,
 * nothing happens.
 */
#include "game/missions/radio_briefing.h"

#include "game/presentation/word_by_word_script.h"

namespace skyrook {

void RadioBriefing::onStart() {
    if (WordByWordScript* line = radio.tryGet()) line->message = message;
}

void RadioBriefing::describe(sky::Schema<RadioBriefing>& s) {
    s.field("radio", &RadioBriefing::radio).field("message", &RadioBriefing::message);
}

}  // namespace skyrook
