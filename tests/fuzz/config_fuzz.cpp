// The configuration files: the input is each of the link, ad and ad behaviour files in turn.
#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "engine/scene/content_folder.h"
#include "game/ads/ad_manager.h"
#include "game/frontend/game_utilities.h"
#include "game/state/config_file.h"
#include "kits/ads/ad_behaviour.h"
#include "tests/fuzz/fuzz_support.h"

// The same bytes are read in turn as links.json, ads.json and ad_behaviour.json, each through the
// code that uses that file. No result is checked, so an input counts as handled when the process
// survives it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    // Built once per process: freshScratch empties the folder on every call, so calling it per
    // input would delete the copied configuration that the content folder points to.
    static const std::filesystem::path dir = [] {
        const auto scratch = fuzz::freshScratch();
        std::filesystem::create_directories(scratch / "config");
        std::filesystem::copy(std::filesystem::path(SKYROOK_CONTENT_DIR) / "config", scratch / "config",
                              std::filesystem::copy_options::overwrite_existing);
        sky::setContentFolder(scratch.string());
        return scratch;
    }();
    static sky::Engine* engine = new sky::Engine();
    (void)engine;
    const auto config = dir / "config";
    // The previous input left its own bytes in ads.json, so the shipped file goes back before the
    // links are read.
    std::filesystem::copy_file(std::filesystem::path(SKYROOK_CONTENT_DIR) / "config" / "ads.json", config / "ads.json",
                               std::filesystem::copy_options::overwrite_existing);
    fuzz::writeFile(config / "links.json", data, size);
    skyrook::GameUtilities::forgetConfiguration();
    skyrook::GameUtilities::moreAppsLink();
    skyrook::GameUtilities::privacyPolicyPage();
    sky::Platform::clearOpenedUrls();

    fuzz::writeFile(config / "ads.json", data, size);
    // AdManager reads its file once, at first use; without this, later inputs would never be
    // parsed.
    skyrook::AdManager::forgetConfiguration();
    skyrook::AdManager::Load_RewardedVideo();

    fuzz::writeFile(config / "ad_behaviour.json", data, size);
    sky::AdBehaviour behaviour;
    sky::loadAdBehaviourFile((config / "ad_behaviour.json").string(), behaviour);
    return 0;
}
