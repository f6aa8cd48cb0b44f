#pragma once
// The level's countdown on the gameplay HUD. It runs only while the level is being played, turns
// orange in the last 11 seconds and hands the level to `FailChecker` when the time is up.
//
// Held by the registry as `timer`. Halted from creation until `startTimer`, which the scene start
// calls with the level's time limit and the more-time reward calls with 60.
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/schema.h"

namespace sky {
class Text;
}

namespace skyrook {

class GameOverScript;

class Countdown : public sky::Component {
public:
    sky::Ref<GameOverScript> gameOverScript;
    float timeLeft = 300;  // seconds of game time
    /// Halted: before the first start and after time-up.
    bool stop = true;
    float minutes = 0;  // whole minutes of `timeLeft`, as last computed
    float seconds = 0;  // seconds within the minute, as last computed, at most 59
    sky::Ref<sky::Text> text;
    /// The orange warning colour is on.
    bool timerWarning = false;
    /// Called as the clock passes each of its last whole seconds, 10 down to 1, while it counts
    /// (the scene binds the ticking sound here).
    sky::BindingList onLastSeconds;
    static constexpr float lastSeconds = 10;

    /// The level's time limit; 1000 s when no level number is set.
    void onStart() override;
    void onFrame() override;

    /// Runs from `from` seconds: one step at once, then the display is rewritten every 0.2 s.
    void startTimer(float from);

    static void describe(sky::Schema<Countdown>& s);

private:
    /// The per-frame step: counts down while the level is played, detects time-up, sets the colour.
    void step();
    /// Writes "m:ss" every 0.2 s of game time until the countdown halts.
    sky::Routine display();
};

}  // namespace skyrook
