#include "game/presentation/presentation.h"

#include "engine/core/schema.h"
#include "game/presentation/cut_scene.h"
#include "game/presentation/tps_player_controller.h"

namespace skyrook {

void registerPresentationComponents(sky::ComponentRegistry& registry) {
    registry.add<TpsPlayerController>("TpsPlayerController");
    registry.add<CutScene>("CutScene");
}

}  // namespace skyrook
