// The scene list: the input is scenes.json of a content folder whose scene files are the real ones.
#include "engine/core/engine.h"
#include "engine/core/schema.h"
#include "engine/scene/scenes.h"
#include "game/game_runtime.h"
#include "tests/fuzz/fuzz_support.h"

// Only scenes.json changes between inputs. The scenes and prefabs folders are links to the real
// content, so an entry naming a real scene file leads to it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static sky::Engine* engine = [] {
        skyrook::registerGameComponents(sky::ComponentRegistry::global());
        return new sky::Engine();
    }();
    static const std::filesystem::path dir = [] {
        const auto scratch = fuzz::freshScratch();
        // Linked once, into a folder just emptied: this overload throws when the link already
        // exists.
        std::filesystem::create_directory_symlink(std::filesystem::path(SKYROOK_CONTENT_DIR) / "scenes", scratch / "scenes");
        std::filesystem::create_directory_symlink(std::filesystem::path(SKYROOK_CONTENT_DIR) / "prefabs", scratch / "prefabs");
        return scratch;
    }();
    (void)engine;
    fuzz::writeFile(dir / "scenes.json", data, size);
    sky::checkAllScenes(dir.string());
    return 0;
}
