#pragma once
// Scene objects and components.
//
// A SceneObject has a name, a tag, a layer, a parent, a local transform and a shown flag, and holds
// components. Hiding an object disables the components of its tree and ends their routines;
// showing it enables them again (onCreate and onStart never replay). Destroying is deferred to the
// end of the frame. The lifecycle order is written down in engine.h.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

namespace sky {

class Scene;
class SceneObject;
class Collider;
struct ComponentType;

/// The hooks the engine calls on every component in a stage of every frame. The engine keeps a
/// list per hook of the components whose type overrides it, so a component that leaves a hook
/// alone costs nothing in that stage.
namespace frame_hooks {
constexpr unsigned physicsStep = 1u << 0;
constexpr unsigned frame = 1u << 1;
constexpr unsigned lateFrame = 1u << 2;
constexpr unsigned all = physicsStep | frame | lateFrame;
}  // namespace frame_hooks

class Component : public Living {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    SceneObject& object() const { return *object_; }
    /// The registered type name ("Button", "GamePlayScript").
    std::string typeName() const;
    const ComponentType* type() const { return type_; }

    bool enabled() const { return enabled_; }
    /// Enables or disables this component alone; its routines keep running.
    void setEnabled(bool on);
    /// Enabled, created and on an object shown in the tree.
    bool active() const { return active_; }

    /// Runs the routine at once up to its first wait; it then belongs to this component. Logs an
    /// error and drops the routine when this component's object is not shown.
    void start(Routine routine);
    /// Ends every routine owned by this component.
    void stopRoutines();

    // Hooks, named after the moments of the game. Each is called by the engine only.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onLateFrame() {}
    virtual void onTriggerBegin(Collider& other) {}
    virtual void onTriggerStay(Collider& other) {}
    virtual void onTriggerEnd(Collider& other) {}
    virtual void onContact2DStay(SceneObject& other) {}
    virtual void onDestroy() {}

    /// Its position in the order its scene's components were made (earlier ones are smaller).
    unsigned long long creationOrder() const { return order_; }
    /// The per-frame hooks (frame_hooks) this component's engine calls on it.
    unsigned frameHooks() const { return frameHooks_; }

private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;

    SceneObject* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    unsigned frameHooks_ = frame_hooks::all;  // narrowed when the component's type is known
    unsigned long long order_ = 0;            // creation position in its scene; orders the hooks
    bool queuedToStart_ = false;              // waits in its scene's start queue
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool active_ = false;
};

/// The component `ref` points at, for code that sees its type only declared (to show its object
/// or enable it); throws MissingReference when `ref` is empty, as using it does.
template <class T>
Component& componentOf(const Ref<T>& ref) {
    ref.get();
    return *static_cast<Component*>(ref.living());
}

/// The frame_hooks that T (or a base of it below Component) overrides, worked out when T is
/// compiled: a hook T leaves alone still names Component's own empty one.
template <class T>
constexpr unsigned frameHooksOf() {
    static_assert(std::is_base_of_v<Component, T>);
    unsigned hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>)
        hooks |= frame_hooks::physicsStep;
    if constexpr (!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>) hooks |= frame_hooks::frame;
    if constexpr (!std::is_same_v<decltype(&T::onLateFrame), void (Component::*)()>) hooks |= frame_hooks::lateFrame;
    return hooks;
}

class SceneObject : public Living {
public:
    SceneObject(Scene& scene, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Scene& scene() const { return *scene_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    /// Layers are 0..31; other values are clamped with an error line.
    void setLayer(int layer);
    /// Path from the scene root, names joined by '/'.
    std::string path() const;

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    /// Reparents; with keepWorld the world transform stays as it was.
    void setParent(SceneObject* parent, bool keepWorld = true);
    /// Descendant by relative path ("Panel/Button"), or nullptr.
    SceneObject* find(std::string_view relativePath) const;
    /// This object or an ancestor of it is `other`.
    bool isWithin(const SceneObject& other) const;

    // Transform. Local values are relative to the parent; world values are derived.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        touchTransform();
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat r) {
        localRotation_ = glm::normalize(r);
        touchTransform();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return toEuler(localRotation_); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(fromEuler(degrees)); }

    // World values are cached; a change of this object's or an ancestor's local transform, or a
    // new parent, makes them be worked out again at the next read.
    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    /// setPosition then setRotation, in one change.
    void setPose(Vec3 worldPosition, Quat worldRotation);
    Vec3 eulerAngles() const { return toEuler(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(fromEuler(degrees)); }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * axis::forward; }
    Vec3 right() const { return rotation() * axis::right; }
    Vec3 up() const { return rotation() * axis::up; }
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }
    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    void lookAt(Vec3 worldTarget, Vec3 up = axis::up) { setRotation(lookRotation(worldTarget - position(), up)); }
    /// Counts every local transform change of this object.
    unsigned transformVersion() const { return transformVersion_; }
    /// Changes whenever this object's world transform may have changed (its own or an ancestor's
    /// local change, a new parent) since one of its world values was last read; physics uses it
    /// to notice teleports.
    unsigned worldVersion() const { return worldVersion_; }
    /// Watching counts up (on) and down (off): while this object is watched, each change of its
    /// world values after they were last read puts it on its scene's list of moved objects
    /// (Scene::takeMoved), so that a watcher need not look at every object it follows.
    void watchMoves(bool on) { moveWatchers_ += on ? 1 : -1; }

    // Shown state.
    void show() { setShown(true); }
    void hide() { setShown(false); }
    void setShown(bool shown);
    bool shownSelf() const { return shownSelf_; }
    bool shownInTree() const;

    // Components.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        c->frameHooks_ = frameHooksOf<T>();
        attach(std::move(c));
        return ref;
    }
    /// First component of type T (or derived from it), or nullptr.
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
        return out;
    }
    /// First T on this object or a descendant (shown or not), depth first.
    template <class T>
    T* getInChildren() const {
        if (auto* t = get<T>()) return t;
        for (auto* child : children_)
            if (auto* t = child->getInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    /// Adds a component that was made elsewhere (the scene loader's factories).
    Component& attach(std::shared_ptr<Component> component);

    /// Destroys this object and its tree at the end of the frame.
    void destroy();
    bool destroyPending() const { return destroyPending_; }
    /// Keeps this root object when the scene changes.
    void keepAcrossScenes();
    bool keptAcrossScenes() const { return kept_; }

private:
    friend class Scene;

    /// A local value changed: counts it and marks the world values of this tree stale.
    void touchTransform();
    /// Marks the cached world values of this object and its descendants stale.
    void invalidateWorld();
    /// Works out the cached world rotation and scale if they are stale (the parent's first).
    void refreshWorld() const;
    /// The cached local-to-world matrix, worked out if stale.
    const Mat4& matrix() const;

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_ = identityRotation();
    Vec3 localScale_{1, 1, 1};
    unsigned transformVersion_ = 0;
    // The world values: rotation and scale valid while !worldStale_, the matrix while
    // !matrixStale_. A stale object has only stale descendants.
    mutable Mat4 localToWorld_{1};
    mutable Quat worldRotation_ = identityRotation();
    mutable Vec3 worldScale_{1, 1, 1};
    mutable bool worldStale_ = true;
    mutable bool matrixStale_ = true;
    unsigned worldVersion_ = 0;
    int moveWatchers_ = 0;
    bool shownSelf_ = true;
    bool destroyPending_ = false;
    bool kept_ = false;
    std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace sky
