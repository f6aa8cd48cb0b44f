#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace sky {
namespace {
Engine* g_current = nullptr;
// Waits compare accumulated game time; allow for float drift over many small frames.
constexpr double kTimeSlack = 1e-7;
}  // namespace

// ---- routines: the awaiter ----

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    Engine& e = Engine::current();
    h.promise().resumeAt = e.time() + std::max(0.0f, seconds);
    h.promise().resumeFrame = e.frame() + 1;
}

// ---- engine ----

Engine::Engine() : scene_(std::make_unique<Scene>(*this, "")) {
    if (g_current != nullptr) Log::error("a second engine was made while one exists; the new one takes over");
    g_current = this;
}

Engine::~Engine() {
    if (scene_) {
        for (auto& m : modules_) m->onSceneUnload(*scene_);
        scene_->destroyAll();
        scene_.reset();
    }
    for (auto& slot : routines_)
        if (slot->handle) slot->handle.destroy();
    routines_.clear();
    modules_.clear();
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::current() {
    if (g_current == nullptr) throw MissingReference("no engine is running");
    return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

std::string Engine::describe(const Component& c, std::string_view hook) {
    std::string where = c.destroyed() ? std::string("(destroyed object)") : c.object().path();
    return where + " " + c.typeName() + "." + std::string(hook);
}

void Engine::reportFailure(const std::string& where, const char* what) { Log::error(where + ": " + what); }

Scene& Engine::replaceScene(std::string name) {
    switchScene(std::make_unique<Scene>(*this, std::move(name)));
    return *scene_;
}

void Engine::installScene(std::unique_ptr<Scene> scene) { switchScene(std::move(scene)); }

void Engine::switchScene(std::unique_ptr<Scene> next) {
    for (auto& m : modules_) m->onSceneUnload(*scene_);
    auto kept = scene_->releaseKept();
    scene_->destroyAll();
    scene_ = std::move(next);
    for (auto& tree : kept) scene_->adopt(std::move(tree));
}

void Engine::addAnimated(Animated* a) {
    if (std::find(animated_.begin(), animated_.end(), a) == animated_.end()) animated_.push_back(a);
}

void Engine::removeAnimated(Animated* a) { std::erase(animated_, a); }

void Engine::forEachActive(const char* hook, void (Component::*fn)()) {
    auto& comps = scene_->components();
    // Components added during the walk wait for the next frame; destroyed ones are skipped, and so
    // are those that became active after this frame's starts (shown by a routine, say): their
    // onStart comes first, next frame.
    const size_t n = comps.size();
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        Component& c = *comps[i];
        if (!c.active_ || !c.started_ || c.destroyed()) continue;
        guard(c, hook, [&] { (c.*fn)(); });
    }
}

void Engine::startNewlyActive() {
    auto& comps = scene_->components();
    const size_t n = comps.size();
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        Component& c = *comps[i];
        if (!c.active_ || c.started_ || c.destroyed()) continue;
        c.started_ = true;
        guard(c, "onStart", [&] { c.onStart(); });
    }
}

void Engine::tick(float realSeconds) {
    if (!(realSeconds >= 0)) realSeconds = 0;  // also catches NaN
    ++frame_;
    realDelta_ = realSeconds;
    realTime_ += realSeconds;
    delta_ = std::min(realSeconds, Time::maxFrame) * timeScale_;
    time_ += delta_;

    // 1. first frame of every newly active component, before any input can reach it (a panel
    // shown by a routine last frame sets itself up before a tap lands on it)
    startNewlyActive();

    // 2. input and UI pointer dispatch, then the first frame of what the input made active
    for (auto& m : modules_) guard("input", [&] { m->onInput(); });
    startNewlyActive();

    // 3. physics in whole fixed steps of game time
    physicsBacklog_ += delta_;
    while (physicsBacklog_ + kTimeSlack >= Time::fixedStep) {
        physicsBacklog_ -= Time::fixedStep;
        forEachActive("onPhysicsStep", &Component::onPhysicsStep);
        for (auto& m : modules_) guard("physics", [&] { m->onPhysicsStep(Time::fixedStep); });
    }
    if (physicsBacklog_ < 0) physicsBacklog_ = 0;

    // 4. frame
    forEachActive("onFrame", &Component::onFrame);

    // 5. routines
    runRoutines();

    // 6. animation and tweens
    for (auto& m : modules_) guard("animation", [&] { m->onAnimate(delta_); });
    for (Animated* a : std::vector<Animated*>(animated_))
        if (std::find(animated_.begin(), animated_.end(), a) != animated_.end())
            guard("animation", [&] { a->advance(delta_); });

    // 7. late frame
    forEachActive("onLateFrame", &Component::onLateFrame);

    // 8. destruction, then scene switches
    scene_->flushDestroyed();
    reapRoutines();
    for (auto& m : modules_) guard("end of frame", [&] { m->onEndFrame(); });
}

// ---- routines: the scheduler ----

void Engine::startRoutine(Component& owner, Routine routine) {
    if (!routine.valid()) return;
    if (owner.destroyed() || !owner.created_ || !owner.object().shownInTree()) {
        Log::error(describe(owner, "start") + ": a routine cannot start on a hidden or destroyed object");
        return;
    }
    auto slot = std::make_unique<RoutineSlot>();
    slot->handle = routine.release();
    slot->owner = owner.weak_from_this();
    slot->ownerRaw = &owner;
    RoutineSlot& ref = *slot;
    routines_.push_back(std::move(slot));
    step(ref);
}

void Engine::stopRoutines(const Component& owner) {
    for (auto& slot : routines_)
        if (slot->ownerRaw == &owner) slot->cancelled = true;
}

void Engine::step(RoutineSlot& slot) {
    Routine::Handle h = slot.handle;
    Routine::Handle outer = running_;
    running_ = h;
    h.resume();
    running_ = outer;
    if (h.promise().error) {
        std::exception_ptr error = h.promise().error;
        h.promise().error = nullptr;
        const std::string where =
            slot.owner.expired() ? std::string("(destroyed) routine") : describe(*slot.ownerRaw, "routine");
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            reportFailure(where, e.what());
        } catch (...) {
            reportFailure(where, "unknown failure");
        }
        slot.cancelled = true;
    }
    if (h.done()) slot.cancelled = true;
}

void Engine::runRoutines() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        RoutineSlot& slot = *routines_[i];
        if (slot.cancelled) continue;
        if (slot.owner.expired() || slot.ownerRaw->destroyed()) {
            slot.cancelled = true;
            continue;
        }
        const auto& p = slot.handle.promise();
        if (frame_ < p.resumeFrame || time_ + kTimeSlack < p.resumeAt) continue;
        step(slot);
    }
    reapRoutines();
}

void Engine::reapRoutines() {
    std::erase_if(routines_, [this](const std::unique_ptr<RoutineSlot>& slot) {
        if (!slot->cancelled || slot->handle == running_) return false;
        slot->handle.destroy();
        return true;
    });
}

}  // namespace sky
