#pragma once
// The engine as the game runs it: every engine component type registered and every module
// installed in frame order (input, UI, physics, audio, scenes, key-value store).
#include <filesystem>

namespace sky {

class Engine;
class ComponentRegistry;

struct RuntimeOptions {
    /// Folder holding scenes.json and the scene files.
    std::filesystem::path contentDir;
    /// The key-value store's file; empty keeps the saved values in memory for this run.
    std::filesystem::path prefsFile;
};

/// Registers the engine's own component types (the engine's one registration table); doing it
/// again changes nothing.
void registerEngineComponents(ComponentRegistry& registry);
/// Adds the standard modules to a new engine, in the order the frame needs them.
void installEngineModules(Engine& engine, const RuntimeOptions& options);

}  // namespace sky
