/*
 * Puts a reason on a panel and takes it down when its time runs out; calling show() again
 * meanwhile replaces the text and restarts the countdown.
 */
#include "game/play/star_reason.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"

namespace skyrook {

void StarReason::show(std::string_view why) {
    showing_ = why;
    left_ = showSeconds;
    if (sky::Text* label = text.tryGet()) label->text = showing_;
    if (sky::SceneObject* shown = panel.tryGet()) shown->show();
}

void StarReason::clear() {
    left_ = 0;
    showing_.clear();
    if (sky::SceneObject* shown = panel.tryGet()) shown->hide();
}

void StarReason::onFrame() {
    // Zero means idle, so clear() runs once per countdown, not every frame.
    if (left_ <= 0) return;
    left_ -= sky::Time::delta();
    if (left_ <= 0) clear();
}

void StarReason::describe(sky::Schema<StarReason>& s) {
    s.field("panel", &StarReason::panel).field("text", &StarReason::text).field("showSeconds", &StarReason::showSeconds);
}

}  // namespace skyrook
