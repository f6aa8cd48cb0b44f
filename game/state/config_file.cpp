/*
 * Locates and parses the game's JSON settings and sends their faults to the log.
 */
#include "game/state/config_file.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/content_folder.h"
#include "engine/scene/json_file.h"

namespace skyrook {

std::string configFilePath(const std::string& name) {
    return sky::joinPath(sky::joinPath(sky::contentFolder(), "config"), name);
}

bool readConfigFile(const std::string& name, sky::Json& out) {
    sky::SceneErrors errors;
    // Parsing fills a local value that is moved out only on success, so a failed read cannot leave
    // the caller with half a document.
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
