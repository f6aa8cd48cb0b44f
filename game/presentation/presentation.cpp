/*
 * Ties fourteen component classes to the text names they are registered under. It works on the
 * registry passed in and keeps no state of its own, so it must run before anything looks one of
 * these names up there.
 */
#include "game/presentation/presentation.h"

#include "engine/core/schema.h"
#include "game/presentation/banner_clearance.h"
#include "game/presentation/cut_scene.h"
#include "game/presentation/garbage_item_container.h"
#include "game/presentation/garbage_items_ui.h"
#include "game/presentation/hand_animation.h"
#include "game/presentation/hero_pose.h"
#include "game/presentation/hit_counter.h"
#include "game/presentation/hit_feedback.h"
#include "game/presentation/intro_site_tour.h"
#include "game/presentation/laser_look.h"
#include "game/presentation/level_briefing.h"
#include "game/presentation/power_effects.h"
#include "game/presentation/tps_player_controller.h"
#include "game/presentation/word_by_word_script.h"

namespace skyrook {

void registerPresentationComponents(sky::ComponentRegistry& registry) {
    // Each name is a literal of its own: renaming a class does not change it, and a lookup must
    // use this exact spelling. A new component needs its header above and a line here.
    registry.add<TpsPlayerController>("TpsPlayerController");
    registry.add<CutScene>("CutScene");
    registry.add<IntroSiteTour>("IntroSiteTour");
    registry.add<WordByWordScript>("WordByWordScript");
    registry.add<HandAnimation>("HandAnimation");
    registry.add<GarbageItems_UI>("GarbageItems_UI");
    registry.add<GarbageItemContainer>("GarbageItemContainer");
    registry.add<LevelBriefing>("LevelBriefing");
    registry.add<HitCounter>("HitCounter");
    registry.add<BannerClearance>("BannerClearance");
    registry.add<HeroPose>("HeroPose");
    registry.add<HitFeedback>("HitFeedback");
    registry.add<PowerEffects>("PowerEffects");
    registry.add<LaserLook>("LaserLook");
}

}  // namespace skyrook
