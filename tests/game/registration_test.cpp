// The game's registration table against its content: every component type that a scene or prefab
// file of content/ names, in a component list or in an instance's overrides, is registered, so a
// type left out of the table fails here and not when a player opens that scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/schema.h"
#include "engine/scene/json_file.h"
#include "engine/scene/scene_errors.h"
#include "game/game_runtime.h"

namespace fs = std::filesystem;

namespace {

// Component type names in `json` mapped to the first file that names them: the "type" of each
// entry of a "components" list, and each key of an override's "components" object.
void collectComponentTypes(const sky::Json& json, const std::string& file, std::map<std::string, std::string>& out) {
    if (json.is_array()) {
        for (const auto& item : json) collectComponentTypes(item, file, out);
        return;
    }
    if (!json.is_object()) return;
    if (auto components = json.find("components"); components != json.end()) {
        if (components->is_array()) {
            for (const auto& c : *components)
                if (c.is_object() && c.contains("type") && c["type"].is_string())
                    out.emplace(c["type"].get<std::string>(), file);
        } else if (components->is_object()) {
            for (const auto& item : components->items()) out.emplace(item.key(), file);
        }
    }
    for (const auto& item : json.items()) collectComponentTypes(item.value(), file, out);
}

std::map<std::string, std::string> componentTypesInContent() {
    std::map<std::string, std::string> types;
    for (const auto& entry : fs::recursive_directory_iterator(SKYROOK_CONTENT_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        sky::Json json;
        sky::SceneErrors errors;
        const std::string file = entry.path().string();
        EXPECT_TRUE(sky::readJsonFile(file, json, errors)) << file;
        collectComponentTypes(json, fs::relative(entry.path(), SKYROOK_CONTENT_DIR).string(), types);
    }
    return types;
}

TEST(GameRegistration, RegistersEveryComponentTypeTheContentNames) {
    sky::ComponentRegistry registry;
    skyrook::registerGameComponents(registry);
    const std::map<std::string, std::string> named = componentTypesInContent();
    // The walk itself reaches the scenes, the prefabs and the overrides of instances.
    for (const char* sample : {"GamePlayScript", "HeroController", "MainMenuScript", "Button", "CityBuilder"})
        EXPECT_TRUE(named.count(sample)) << sample << " is named in content/ but the walk did not find it";
    for (const auto& [type, file] : named)
        EXPECT_NE(registry.find(type), nullptr) << type << " (named in " << file << ") is not registered";
}

TEST(GameRegistration, RegisteringAgainChangesNothing) {
    sky::ComponentRegistry registry;
    skyrook::registerGameComponents(registry);
    const std::vector<std::string> names = registry.names();
    const sky::ComponentType* manager = registry.find("GameManager");
    skyrook::registerGameComponents(registry);
    EXPECT_EQ(registry.names(), names);
    EXPECT_EQ(registry.find("GameManager"), manager);
}

}  // namespace
