#pragma once
// The engine: one current scene, its modules and the frame.
//
// One frame (`tick(seconds)`), in this order:
//   1. onStart for every active component that has not started, so that no input reaches a
//      component before it has set itself up;
//   2. input: every module's onInput (keys and pointers, then UI pointer dispatch); then onStart
//      for the components that the input made active;
//   3. physics: scaled time accumulates; for each whole step of Time::fixedStep game seconds:
//      onPhysicsStep on every active component, then every module's onPhysicsStep (the
//      simulation step itself, then trigger and contact hooks: begin, stay, end);
//   4. onFrame;
//   5. timed routines whose wait has ended resume;
//   6. every module's onAnimate and every registered Animated (animation, tweens; events fire);
//   7. onLateFrame;
//   8. deferred destruction, then every module's onEndFrame (a pending scene switch happens here);
//      the log's console echo is flushed.
//
// Every hook, routine step and binding runs through `guard`: an exception that leaves it is
// written as one error line naming the object, the component and what went wrong, and the frame
// goes on with the next call.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace sky {

class Engine;

/// A part of the engine with a share in the frame (input, UI, physics, audio, scenes).
class Module {
public:
    virtual ~Module() = default;
    virtual void onInput() {}
    virtual void onPhysicsStep(float step) {}
    virtual void onAnimate(float dt) {}
    virtual void onEndFrame() {}
    /// The current scene is about to be replaced; drop everything that points into it.
    virtual void onSceneUnload(Scene& scene) {}
};

/// Something advanced in the animation stage (animators, animation players, tweens).
class Animated {
public:
    virtual ~Animated() = default;
    virtual void advance(float dt) = 0;

private:
    friend class Engine;
    int slot_ = -1;      // index in the engine's list while registered
    unsigned pass_ = 0;  // the animation stage in which it has yet to advance
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of this process; exactly one exists at a time.
    static Engine& current();
    static bool exists();

    /// Runs one frame of `realSeconds` of real time.
    void tick(float realSeconds);

    Scene& scene() { return *scene_; }
    /// Replaces the current scene with a new empty one at once (tests, loaders). Kept objects move
    /// along. Returns the new scene.
    Scene& replaceScene(std::string name);
    /// Installs a scene made elsewhere (the loader), carrying the kept objects into it.
    void installScene(std::unique_ptr<Scene> scene);

    /// Adds a module; modules run in the order they were added.
    template <class T, class... Args>
    T& addModule(Args&&... args) {
        auto m = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *m;
        moduleIndex_[std::type_index(typeid(T))] = m.get();
        modules_.push_back(std::move(m));
        return ref;
    }
    /// The module of type T, or nullptr.
    template <class T>
    T* module() const {
        auto it = moduleIndex_.find(std::type_index(typeid(T)));
        return it == moduleIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }

    /// Registers `a` for the animation stage, after those registered before; again is nothing.
    void addAnimated(Animated* a);
    void removeAnimated(Animated* a);

    /// Runs `fn`; an exception leaving it becomes one error line "<where>: <what>".
    /// Returns false when it failed.
    template <class F>
    static bool guard(std::string_view where, F&& fn) {
        try {
            fn();
            return true;
        } catch (const std::exception& e) {
            reportFailure(std::string(where), e.what());
        } catch (...) {
            reportFailure(std::string(where), "unknown failure");
        }
        return false;
    }
    /// `guard` with "<object path> <component type>.<hook>" as the place.
    template <class F>
    static bool guard(const Component& c, std::string_view hook, F&& fn) {
        try {
            fn();
            return true;
        } catch (const std::exception& e) {
            reportFailure(describe(c, hook), e.what());
        } catch (...) {
            reportFailure(describe(c, hook), "unknown failure");
        }
        return false;
    }
    static std::string describe(const Component& c, std::string_view hook);
    static void reportFailure(const std::string& where, const char* what);

    // Time, read through the Time class.
    float delta() const { return delta_; }
    float realDelta() const { return realDelta_; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    long long frame() const { return frame_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    /// While held, frames run with no game time (Time::delta 0, no physics step, no wait ends),
    /// whatever the time scale: the platform has the screen (a full-screen ad, as on a phone).
    /// Real time goes on. Takes effect from the next frame.
    void holdGameTime(bool held) { gameTimeHeld_ = held; }
    bool gameTimeHeld() const { return gameTimeHeld_; }
    /// While taken, the platform has the screen in front of the game (a full-screen ad): no press
    /// reaches the game's UI (ui_system.h). Takes effect at once.
    void takeScreen(bool taken) { screenTaken_ = taken; }
    bool screenTaken() const { return screenTaken_; }

    // Routines, used by Component::start and the wait awaiter.
    void startRoutine(Component& owner, Routine routine);
    void stopRoutines(const Component& owner);
    /// Number of routines alive (tests).
    int routineCount() const { return static_cast<int>(routines_.size()); }
    /// The routine being stepped right now (for wait()).
    Routine::Handle runningRoutine() const { return running_; }

    /// This engine's own state of kind T (the screen's size, the master volume, ...): made as T{}
    /// on first use and kept across scene loads until the engine goes. Read it through
    /// engineState<T>() (engine_state.h), which also covers code that runs with no engine.
    template <class T>
    T& state() {
        static const size_t slot = newStateSlot();
        if (states_.size() <= slot) states_.resize(slot + 1);
        std::shared_ptr<void>& held = states_[slot];
        if (!held) held = std::make_shared<T>();
        return *static_cast<T*>(held.get());
    }

private:
    struct RoutineSlot {
        Routine::Handle handle;
        std::weak_ptr<const Living> owner;
        Component* ownerRaw;
        bool cancelled = false;
    };

    void forEachActive(const char* hook, unsigned which, void (Component::*fn)());
    void advanceAnimated();
    void runRoutines();
    void step(RoutineSlot& slot);
    void reapRoutines();
    void switchScene(std::unique_ptr<Scene> next);
    /// A slot of its own for every kind of state, the same in every engine.
    static size_t newStateSlot();

    // First, so that the state outlasts the scene and the modules, whose last calls may touch it.
    std::vector<std::shared_ptr<void>> states_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::unique_ptr<Module>> modules_;
    std::unordered_map<std::type_index, Module*> moduleIndex_;
    std::vector<Animated*> animated_;  // registration order; null where one was removed
    int vacantAnimated_ = 0;
    unsigned animationPass_ = 0;
    // While the animation stage walks: the position reached, those taken off before their turn
    // (with their position), and those of them put on again before their turn came.
    bool animating_ = false;
    int animatingAt_ = -1;
    std::vector<std::pair<Animated*, int>> heldTurns_, reinstated_;
    std::vector<std::unique_ptr<RoutineSlot>> routines_;
    Routine::Handle running_;

    float delta_ = 0, realDelta_ = 0, timeScale_ = 1;
    double time_ = 0, unscaledTime_ = 0, physicsBacklog_ = 0;
    long long frame_ = 0;
    bool gameTimeHeld_ = false;
    bool screenTaken_ = false;
};

}  // namespace sky
