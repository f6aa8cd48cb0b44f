#pragma once
// A scene: the objects of one loaded scene file (or of a test), in creation order.
//
// The scene owns its objects; everything else holds Refs. The tree cannot change under a walk:
// objects made during a frame are appended (their components start on the next frame) and
// destruction waits for the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace sky {

class Engine;

class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }

    /// Makes a new shown object under `parent` (nullptr: a root object).
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    /// Object by path from the root ("HUD/PauseButton"), or nullptr.
    SceneObject* find(std::string_view path) const;
    /// First object with this tag that is shown in the tree, or nullptr.
    SceneObject* findWithTag(std::string_view tag) const;
    /// Root objects in creation order.
    std::vector<SceneObject*> roots() const;
    /// Every live object in creation order.
    const std::vector<std::shared_ptr<SceneObject>>& objects() const { return objects_; }
    /// Every component in creation order (the order of hooks within a stage).
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    /// The components whose type overrides `hook` (one of frame_hooks), in creation order.
    const std::vector<Component*>& componentsWith(unsigned hook) const;
    /// Runs onStart, in creation order, for every active component that has not started; one
    /// that becomes active during this walk starts in it if it comes later in creation order.
    void startNewlyActive();

    /// Counts the transform changes of this scene's objects (moves, reparenting): equal counts
    /// mean that no world pose has changed in between.
    unsigned long long transformChanges() const { return transformChanges_; }
    /// Counts the changes of this scene's objects' layers and scales (an object's own, or all of a
    /// tree's when it is reparented): equal counts mean that no object's layer or lossyScale has
    /// changed in between.
    unsigned long long shapeChanges() const { return shapeChanges_; }

    /// Hands over the watched objects (SceneObject::watchMoves) whose world values changed since
    /// the last call, in `moved` (an object may come more than once). The pointers are for looking
    /// up only: an object may have ended since it moved. False when too many moves piled up
    /// unasked and were dropped: then look at every object followed.
    bool takeMoved(std::vector<const SceneObject*>& moved);

    /// While loading, new components wait for activate(); outside loading they start at once.
    void beginLoading() { loading_ = true; }
    /// Runs onCreate and onEnable, in creation order, for the components of shown objects.
    void activate();
    bool loading() const { return loading_; }

    /// Carries out the destructions requested this frame; returns how many objects ended.
    int flushDestroyed();
    /// Destroys every object at once (scene unload), calling onDisable and onDestroy.
    void destroyAll();
    /// Moves a kept root object (with its tree) into this scene.
    void adopt(std::vector<std::shared_ptr<SceneObject>> tree);
    /// Takes the kept root objects out of this scene, trees included, for the next scene.
    std::vector<std::vector<std::shared_ptr<SceneObject>>> releaseKept();

private:
    friend class SceneObject;
    friend class Component;

    void registerComponent(SceneObject& owner, std::shared_ptr<Component> component);
    void noteMoved(const SceneObject& object);
    void requestDestroy(SceneObject& object);
    void refreshActive(SceneObject& root);
    void setActive(Component& c, bool on);
    void endObject(SceneObject& object);
    /// Gives `c` the next creation position and puts it on the lists of the hooks it overrides.
    void list(Component& c);
    void queueToStart(Component& c);
    /// Heap order of the start queue: the earliest created on top.
    static bool laterCreated(const Component* a, const Component* b);
    /// Drops the components `gone` picks from the hook lists and the start queue.
    void unlist(const std::function<bool(const Component*)>& gone);

    Engine* engine_;
    std::string name_;
    bool loading_ = false;
    std::vector<std::shared_ptr<SceneObject>> objects_;
    std::vector<std::shared_ptr<Component>> components_;
    std::vector<Component*> physicsStepList_, frameList_, lateFrameList_;
    std::vector<Component*> startQueue_;  // a heap, earliest creation position on top
    unsigned long long nextOrder_ = 0;
    unsigned long long transformChanges_ = 0;
    unsigned long long shapeChanges_ = 0;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<const SceneObject*> moved_;
    bool movesDropped_ = false;
};

}  // namespace sky
