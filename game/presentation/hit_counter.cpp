/*
 * Turns the level's needed count and the cars counted so far into the panel's visibility, its text
 * and its pulse. Each frame works from the size and colour captured at start, not from the current
 * ones, so repeated pulses never add up.
 */
#include "game/presentation/hit_counter.h"

#include <algorithm>
#include <string>

#include "engine/core/time.h"
#include "engine/ui/graphics.h"
#include "game/state/game_constants.h"
#include "game/state/level_constants.h"
#include "game/state/level_in_play.h"
#include "game/state/registry.h"

namespace skyrook {

void HitCounter::onStart() {
    scale_ = counter->localScale();
    colour_ = counterText->color;
}

void HitCounter::Pulse() { pulse_ = pulseSeconds; }

void HitCounter::onFrame() {
    const int level = GameConstants::levelNo;
    // Levels count from 1 and the table from 0, so level 3 reads entry 2. A level outside the
    // table gives 0, which hides the counter.
    const int needed = level >= 1 && level <= LevelConstants::levelCount
                           ? LevelConstants::totalEnemyKill[static_cast<size_t>(level - 1)]
                           : 0;
    const bool counts = needed > 1;
    if (counter->shownSelf() != counts) counter->setShown(counts);
    // A pulse does not run down while the counter is hidden.
    if (!counts) return;
    const int hits = std::clamp(registry::levelInPlay()->hitsCounted(), 0, needed);
    counterText->text = std::to_string(hits) + " / " + std::to_string(needed);
    // Shown first, then eased: the frame of the count carries the whole pulse.
    showPulse(pulsing());
    pulse_ = std::max(0.0f, pulse_ - sky::Time::delta());
}

void HitCounter::showPulse(float share) {
    // With a pulseScale of 1.3, a share of 0.5 gives 1.15 times the starting size.
    const float grow = 1 + (pulseScale - 1) * share;
    counter->setLocalScale({scale_.x * grow, scale_.y * grow, scale_.z});
    counterText->color = sky::lerp(colour_, flashColor, share);
}

void HitCounter::describe(sky::Schema<HitCounter>& s) {
    s.field("counter", &HitCounter::counter)
        .field("counterText", &HitCounter::counterText)
        .field("pulseSeconds", &HitCounter::pulseSeconds)
        .field("pulseScale", &HitCounter::pulseScale)
        .field("flashColor", &HitCounter::flashColor)
        .op("Pulse", &HitCounter::Pulse);
}

}  // namespace skyrook
