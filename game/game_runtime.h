#pragma once
// The whole game on a new engine: engine, kit and game component types registered, the engine's
// modules installed, the kits pointed at the content folder, and the game's values named for
// scenario scripts.
#include <filesystem>
#include <string>
#include <vector>

namespace sky {
class Engine;
class ComponentRegistry;
}  // namespace sky

namespace skyrook {

struct GameRuntimeOptions {
    std::filesystem::path contentDir;
    /// Save data folder; empty keeps the saved values in memory for this run.
    std::filesystem::path dataDir;
};

/// Registers every component type the game's scene files may name; doing it again changes nothing.
void registerGameComponents(sky::ComponentRegistry& registry);
/// Checks the content before the game starts: the scene list and every listed scene, planned and
/// built without running, and the JSON of every configuration file. Returns the error lines ("file:
/// place: what"), none when all is well. Needs the component types registered (installGame).
std::vector<std::string> checkGameContent(const std::filesystem::path& contentDir);
/// Makes `engine` ready to open the game's first scene.
void installGame(sky::Engine& engine, const GameRuntimeOptions& options);

}  // namespace skyrook
