// Prefab files: the input is a prefab that a scene instances twice, once with overrides.
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/schema.h"
#include "engine/scene/scene_file.h"
#include "game/game_runtime.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    // Registration fills a global registry, so it runs on the first input only; the engine is
    // never deleted and serves the later inputs too.
    static sky::Engine* engine = [] {
        skyrook::registerGameComponents(sky::ComponentRegistry::global());
        return new sky::Engine();
    }();
    // Static, so the folder is emptied once per process; after that the truncating write replaces
    // the prefab of the previous input.
    static const std::filesystem::path dir = fuzz::freshScratch();
    fuzz::writeFile(dir / "fuzz_prefab.json", data, size);
    const sky::ScenePlan plan = sky::planSceneText(
        dir.string(), "fuzz.json",
        R"({"objects": [{"prefab": "fuzz_prefab.json"},
                        {"prefab": "fuzz_prefab.json", "name": "Second", "overrides": {"": {"shown": false}}}]})");
    std::vector<std::string> errors;
    sky::buildScene(*engine, plan, "Fuzz", errors);
    return 0;
}
