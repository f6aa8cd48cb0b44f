/*
 * Runs one round per routine, each starting the next as its last step, and returns every time to
 * the position saved once in onStart.
 */
#include "game/presentation/hand_animation.h"

#include "kits/tween/tweens.h"

namespace skyrook {
namespace {

constexpr float restAtStart = 0.1f;
constexpr float glideSeconds = 3;
// Counted from the start of the glide, so it must stay above glideSeconds; 4 - 3 leaves 1 s at the
// target.
constexpr float untilJumpBack = 4;

}  // namespace

void HandAnimation::onStart() {
    startingPostion = object().position();
    start(loop());
}

sky::Routine HandAnimation::loop() {
    co_await sky::wait(restAtStart);
    sky::Tweens::get().move(object(), target->position(), glideSeconds);
    co_await sky::wait(untilJumpBack);
    object().setPosition(startingPostion);
    start(loop());
}

void HandAnimation::describe(sky::Schema<HandAnimation>& s) {
    s.field("target", &HandAnimation::target).field("startingPostion", &HandAnimation::startingPostion);
}

}  // namespace skyrook
