#pragma once
// What a police officer and a civilian who fights back share: their own audio source and AI
// controller, looked up on creation, and the alert that turns them aggressive with a long reach.
// Alerted once, never calmed again.
#include "engine/core/ref.h"
#include "engine/core/schema.h"

namespace sky {
class AIController;
class AudioSource;
}  // namespace sky

namespace skyrook {

class AlertedCharacter : public sky::Component {
public:
    sky::Ref<sky::AudioSource> audioSource;
    sky::Ref<sky::AIController> aiController;
    bool isAlerted = false;

    /// Looks up `audioSource` and `aiController` on the character's own object; each one that is
    /// missing writes its error line, and creation goes on.
    void onCreate() override;

protected:
    /// Detection minimum, maximum and lose distances 200, aggressive at first sight, then
    /// `isAlerted`. A character without an AI controller has nothing to turn aggressive but counts
    /// as alerted all the same.
    void turnAggressive();
};

}  // namespace skyrook
