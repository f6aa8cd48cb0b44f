#pragma once
// Scene files: reading, checking and building a scene from its JSON.
//
// Loading runs in two steps so that the slow part can run off the main thread:
//   1. plan: read and parse the file, expand prefab instances and apply their overrides, and check
//      everything that needs no scene (keys, object values, component types and field names).
//      Touches no engine state; safe on any thread while no component type is being registered.
//   2. build (main thread): make every object and component in a fresh scene that is still
//      loading, then read every field, so a reference may point at an object later in the file.
//      Paths, component picks, operations and value types are checked here. No hook runs.
// Only a clean build is installed as the engine's scene and activated (onCreate, onEnable in
// file order for components of shown objects). Any error leaves the current scene untouched.
//
// The format is described in engine/scene/README.md.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/schema.h"
#include "engine/scene/scene_errors.h"

namespace sky {

/// A scene holds at most this many objects, prefab instances counted with all their objects; a
/// file that would make more is refused (prefabs nesting prefabs multiply quickly).
constexpr int kMaxSceneObjects = 100000;
/// Objects nest at most this deep, through children and prefab instances alike.
constexpr int kMaxObjectDepth = 64;

/// One field value to set, with where it was written (for error lines and relative paths).
struct FieldPlan {
    const FieldInfo* field = nullptr;
    Json value;
    std::string file;
    std::string pointer;
    int relativeRoot = -1;  // index of the object "@./" starts from; -1 outside prefabs
};

struct ComponentPlan {
    const ComponentType* type = nullptr;
    bool enabled = true;
    std::string file;     // where its entry was written
    std::string pointer;
    std::vector<FieldPlan> fields;  // in the order they are set; an override replaces in place
};

struct ObjectPlan {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool shown = true;
    Vec3 position{0, 0, 0};
    Vec3 rotation{0, 0, 0};  // Euler degrees
    Vec3 scale{1, 1, 1};
    int parent = -1;            // index in ScenePlan::objects; -1 for a root
    std::vector<int> children;  // indices, in file order
    std::vector<ComponentPlan> components;
};

/// A scene file after step 1.
struct ScenePlan {
    std::string file;        // as error lines name it
    std::string contentDir;  // folder that prefab and other content paths start from
    std::vector<ObjectPlan> objects;  // pre-order: file order, parents before their children
    SceneErrors errors;

    bool ok() const { return errors.empty(); }
};

/// Step 1 for `<contentDir>/<file>`. `progress` (may be empty) hears 0..0.9 as the work goes.
ScenePlan planSceneFile(const std::string& contentDir, const std::string& file,
                        const std::function<void(float)>& progress = {});
/// Step 1 for a text held in memory; `file` is the name error lines give it.
ScenePlan planSceneText(const std::string& contentDir, const std::string& file, const std::string& text);

/// Step 2: a fresh scene named `name` holding the planned objects, all fields set, not activated.
/// Returns nullptr and fills `errors` (capped, see SceneErrors) when the plan or the build has a fault.
std::unique_ptr<Scene> buildScene(Engine& engine, const ScenePlan& plan, std::string name,
                                  std::vector<std::string>& errors);

/// Installs `scene` as the engine's scene (kept objects move along) and activates it; when `scene`
/// is null, logs `errors` and a closing line naming the scene and changes nothing. Returns whether
/// it switched.
bool installBuiltScene(Engine& engine, std::unique_ptr<Scene> scene, const std::string& name,
                       const std::string& file, const std::vector<std::string>& errors);

/// Builds the plan and, when clean, installs it as the engine's scene (kept objects move along)
/// and activates it. On failure logs every error line, leaves the current scene as it was and
/// returns the lines; returns an empty list on success.
std::vector<std::string> loadScene(Engine& engine, const ScenePlan& plan, std::string name);

}  // namespace sky
