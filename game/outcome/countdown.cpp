#include "game/outcome/countdown.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/time.h"
#include "engine/ui/graphics.h"
#include "game/outcome/game_over_script.h"
#include "game/state/game_constants.h"
#include "game/state/level_constants.h"

namespace skyrook {
namespace {

constexpr float kFallbackSeconds = 1000;
constexpr float kWarningBelow = 11;  // seconds left in the last minute
constexpr sky::Color kWarningOrange{255 / 255.0f, 111 / 255.0f, 0, 1};
constexpr float kDisplayInterval = 0.2f;

/// "{0:0}:{1:00}": whole minutes, a colon, whole seconds with at least two digits.
std::string formatClock(float minutes, float seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d:%02d", sky::roundHalfAway(minutes), sky::roundHalfAway(seconds));
    return buffer;
}

}  // namespace

void Countdown::describe(sky::Schema<Countdown>& s) {
    s.field("gameOverScript", &Countdown::gameOverScript)
        .field("timeLeft", &Countdown::timeLeft)
        .field("text", &Countdown::text)
        .field("onLastSeconds", &Countdown::onLastSeconds);
}

void Countdown::onStart() {
    if (GameConstants::levelNo < 1) {
        startTimer(kFallbackSeconds);
        return;
    }
    // A number past the table (there is no level 11 to play) gets the same generous limit; the
    // look-up has said what went wrong.
    const auto index = LevelConstants::index(GameConstants::levelNo, "time limit");
    startTimer(index ? static_cast<float>(LevelConstants::levelTime[*index]) : kFallbackSeconds);
}

void Countdown::onFrame() { step(); }

void Countdown::startTimer(float from) {
    stop = false;
    timeLeft = from;
    step();
    // A display routine from before a time-up may still be waiting out its 0.2 s (at the offer's
    // time scale that is long); one routine writes the clock.
    stopRoutines();
    start(display());
}

void Countdown::step() {
    if (GameConstants::isGameOver || GameConstants::isGamePause || !GameConstants::isGameStarted || stop) return;
    const float before = timeLeft;
    timeLeft -= sky::Time::delta();
    if (timeLeft > 0 && timeLeft <= lastSeconds && std::ceil(timeLeft) < std::ceil(before)) onLastSeconds.invoke();
    minutes = std::floor(timeLeft / 60);
    seconds = std::min(std::fmod(timeLeft, 60.0f), 59.0f);

    if (minutes < 0) {
        stop = true;
        minutes = 0;
        seconds = 0;
        gameOverScript->FailChecker();
    }

    if (minutes == 0 && seconds < kWarningBelow && !timerWarning) {
        text->color = kWarningOrange;
        timerWarning = true;
    } else if (seconds > kWarningBelow) {
        text->color = sky::Color::white();
        timerWarning = false;
    }
}

sky::Routine Countdown::display() {
    while (!stop) {
        text->text = formatClock(minutes, seconds);
        co_await sky::wait(kDisplayInterval);
    }
}

}  // namespace skyrook
