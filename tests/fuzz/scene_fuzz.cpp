// Scene files: any text is planned and built against the game's component types, with the real
// content's prefabs reachable, and either builds or gives error lines.
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/schema.h"
#include "engine/scene/scene_file.h"
#include "game/game_runtime.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static sky::Engine* engine = [] {
        skyrook::registerGameComponents(sky::ComponentRegistry::global());
        return new sky::Engine();
    }();
    const sky::ScenePlan plan = sky::planSceneText(SKYROOK_CONTENT_DIR, "fuzz.json", fuzz::text(data, size));
    std::vector<std::string> errors;
    sky::buildScene(*engine, plan, "Fuzz", errors);
    return 0;
}
