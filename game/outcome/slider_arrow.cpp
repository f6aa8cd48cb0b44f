/*
 * Runs the stop-and-win slider. A stop freezes the sweep and switches on the arrow's box, contact
 * with a zone shows the result, and two timed routines then resume the sweep and, on green,
 * announce the reward. The box is on only during a stop, so zones passed while sweeping do not
 * count.
 */
#include "game/outcome/slider_arrow.h"

#include "engine/animation/animation_player.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/ui/graphics.h"
#include "game/presentation/garbage_items_ui.h"

namespace skyrook {
namespace {

constexpr const char* sweepClip = "SliderAnimation";
constexpr float stopSeconds = 2;

}  // namespace

void SliderArrow::onStart() { arrowCllider->setEnabled(false); }

void SliderArrow::StopTheSlider() {
    sliderAnimation->setSpeed(sweepClip, 0);
    arrowCllider->setEnabled(true);
    start(resumeSweep());
}

sky::Routine SliderArrow::resumeSweep() {
    co_await sky::wait(stopSeconds);
    sliderAnimation->setSpeed(sweepClip, 1);
    resultArrow->setEnabled(false);
    arrowCllider->setEnabled(false);
}

void SliderArrow::onContact2DStay(sky::SceneObject& other) {
    if (other.compareTag("greenstop")) {
        sky::Log::info("green" + other.tag());
        resultArrow->setEnabled(true);
        resultArrow->text = "Well Done";
        resultArrow->color = sky::Color{0, 1, 0, 1};
        // Contact repeats every physics step, so one stop can start several of these routines.
        // Listeners must bear repeated announcements, as ItemBonus does by paying each item once.
        start(reward());
    } else if (other.compareTag("redstop")) {
        sky::Log::info("red" + other.tag());
        resultArrow->setEnabled(true);
        resultArrow->text = "Try Again";
        resultArrow->color = sky::Color{1, 0, 0, 1};
    }
}

sky::Routine SliderArrow::reward() {
    co_await sky::wait(stopSeconds);
    // Hiding the dialog also ends the arrow's other routines, when the arrow lies inside it.
    _garabageItem_UI->gameSlider_UI->hide();
    _OnGetReward.raise();
}

void SliderArrow::describe(sky::Schema<SliderArrow>& s) {
    s.field("_garabageItem_UI", &SliderArrow::_garabageItem_UI)
        .field("sliderAnimation", &SliderArrow::sliderAnimation)
        .field("arrowCllider", &SliderArrow::arrowCllider)
        .field("resultArrow", &SliderArrow::resultArrow)
        .op("StopTheSlider", &SliderArrow::StopTheSlider);
}

}  // namespace skyrook
