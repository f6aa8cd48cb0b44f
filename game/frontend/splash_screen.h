#pragma once
// The first scene: waits a moment, plays the splash sound and replaces itself with "MainMenu".
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace sky {
class AudioSource;
}

namespace skyrook {

class SplashScreen : public sky::Component {
public:
    sky::Ref<sky::AudioSource> splash_Audio;

    /// Starts GoingToMainMenu.
    void onStart() override;

    static void describe(sky::Schema<SplashScreen>& s);

private:
    /// 0.2 s of game time, the splash sound, 2 s more, then the blocking load of "MainMenu".
    sky::Routine GoingToMainMenu();
};

}  // namespace skyrook
