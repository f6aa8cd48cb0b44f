/*
 * Locates the game's JSON configuration files, reads them and logs their faults, with reading and
 * reporting sharing one path function so that both name the same file.
 */
#include "game/frontend/config_file.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/scene_json.h"
#include "engine/scene/scenes.h"

namespace skyrook {
namespace {

std::string& fallbackContentDir() {
    static std::string dir = "content";
    return dir;
}

}  // namespace

void setFallbackContentDir(std::string dir) { fallbackContentDir() = std::move(dir); }

std::string configFilePath(const std::string& name) {
    std::string contentDir = fallbackContentDir();
    if (sky::Engine::exists())
        if (auto* scenes = sky::Engine::current().module<sky::Scenes>()) contentDir = scenes->contentDir();
    // With the fallback folder unchanged, "links.json" gives content/config/links.json.
    return sky::joinPath(sky::joinPath(contentDir, "config"), name);
}

bool readConfigFile(const std::string& name, sky::Json& out) {
    sky::SceneErrors errors;
    // Parsed into a local first, so a failed read cannot leave half a result in `out`.
    sky::Json parsed;
    if (!sky::readJsonFile(configFilePath(name), parsed, errors)) {
        for (const auto& line : errors.lines()) sky::Log::error(line);
        return false;
    }
    out = std::move(parsed);
    return true;
}

void reportConfigError(const std::string& name, const std::string& pointer, const std::string& message) {
    sky::Log::error(configFilePath(name) + ": " + pointer + ": " + message);
}

}  // namespace skyrook
