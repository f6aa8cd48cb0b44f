#pragma once
// A level's own police-radio line: when the level's content is shown (the level is set up), its
// message becomes the one the HUD's radio types once the player takes control.
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace skyrook {

class WordByWordScript;

class RadioBriefing : public sky::Component {
public:
    sky::Ref<WordByWordScript> radio;  // the HUD's typewriter line
    std::vector<std::string> message;  // what the radio says on this level

    void onStart() override;

    static void describe(sky::Schema<RadioBriefing>& s);
};

}  // namespace skyrook
