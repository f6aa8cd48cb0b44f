/*
 * Turns configuration file names into paths under a content folder chosen afresh on each call,
 * reads them as JSON and logs faults; the choice rests on two process-wide strings.
 */
#include "game/frontend/config_file.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/json_file.h"
#include "engine/scene/scenes.h"

namespace skyrook {
namespace {

std::string& fallbackContentDir() {
    static std::string dir = "content";
    return dir;
}

std::string& checkedContentDir() {
    static std::string dir;
    return dir;
}

}  // namespace

void setFallbackContentDir(std::string dir) { fallbackContentDir() = std::move(dir); }

// The initialiser saves the earlier override before the body replaces it, so guards nest: with A
// then B alive, ending B brings A back. They must end in reverse order.
ConfigFolderForCheck::ConfigFolderForCheck(std::string contentDir) : before_(std::move(checkedContentDir())) {
    checkedContentDir() = std::move(contentDir);
}

ConfigFolderForCheck::~ConfigFolderForCheck() { checkedContentDir() = std::move(before_); }

std::string configFilePath(const std::string& name) {
    std::string contentDir = fallbackContentDir();
    // An empty override counts as none, leaving the choice to the engine's scene list, then the
    // fallback.
    if (!checkedContentDir().empty())
        contentDir = checkedContentDir();
    else if (sky::Engine::exists())
        if (auto* scenes = sky::Engine::current().module<sky::Scenes>()) contentDir = scenes->contentDir();
    return sky::joinPath(sky::joinPath(contentDir, "config"), name);
}

bool readConfigFile(const std::string& name, sky::Json& out) {
    sky::SceneErrors errors;
    sky::Json parsed;
    if (!sky::readJsonFile(configFilePath(name), parsed, errors)) {
        for (const auto& line : errors.lines()) sky::Log::error(line);
        return false;
    }
    out = std::move(parsed);
    return true;
}

// Resolves the path again, so call it while the folder choice used for reading still holds.
void reportConfigError(const std::string& name, const std::string& pointer, const std::string& message) {
    sky::Log::error(configFilePath(name) + ": " + pointer + ": " + message);
}

}  // namespace skyrook
