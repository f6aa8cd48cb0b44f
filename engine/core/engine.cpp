#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>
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

size_t Engine::newStateSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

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

// The animation stage advances those registered when it begins, in registration order, each
// when its turn comes if it is registered then (one taken off and put on again in the meantime
// keeps its turn, and comes last from the next frame on), as a walk over a copy of the list would.

void Engine::addAnimated(Animated* a) {
    if (a->slot_ >= 0) return;
    a->slot_ = static_cast<int>(animated_.size());
    animated_.push_back(a);
    if (!animating_) return;
    auto held = std::find_if(heldTurns_.begin(), heldTurns_.end(), [&](const auto& h) { return h.first == a; });
    if (held == heldTurns_.end()) return;
    if (held->second > animatingAt_)
        reinstated_.push_back(*held);
    else
        a->pass_ = 0;  // its turn went by while it was off
    heldTurns_.erase(held);
}

void Engine::removeAnimated(Animated* a) {
    if (a->slot_ < 0) return;
    if (animating_) {
        std::erase_if(reinstated_, [&](const auto& r) { return r.first == a; });
        if (a->pass_ == animationPass_ && a->slot_ > animatingAt_) heldTurns_.push_back({a, a->slot_});
    }
    animated_[a->slot_] = nullptr;
    a->slot_ = -1;
    ++vacantAnimated_;
}

void Engine::advanceAnimated() {
    const unsigned pass = ++animationPass_;
    for (Animated* a : animated_)
        if (a != nullptr) a->pass_ = pass;
    animating_ = true;
    for (size_t i = 0; i < animated_.size(); ++i) {
        animatingAt_ = static_cast<int>(i);
        Animated* a = animated_[i];
        if (a == nullptr) {
            auto back = std::find_if(reinstated_.begin(), reinstated_.end(),
                                     [&](const auto& r) { return r.second == animatingAt_; });
            if (back == reinstated_.end()) continue;
            a = back->first;
            reinstated_.erase(back);
        }
        if (a->pass_ != pass) continue;
        a->pass_ = 0;
        guard("animation", [&] { a->advance(delta_); });
    }
    animating_ = false;
    heldTurns_.clear();
    reinstated_.clear();
    // Close the gaps left by removals, keeping the order of registration.
    if (vacantAnimated_ == 0) return;
    std::erase(animated_, nullptr);
    for (size_t i = 0; i < animated_.size(); ++i) animated_[i]->slot_ = static_cast<int>(i);
    vacantAnimated_ = 0;
}

void Engine::forEachActive(const char* hook, unsigned which, void (Component::*fn)()) {
    const auto& comps = scene_->componentsWith(which);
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

void Engine::tick(float realSeconds) {
    if (!(realSeconds >= 0)) realSeconds = 0;  // also catches NaN
    ++frame_;
    realDelta_ = realSeconds;
    unscaledTime_ += realSeconds;
    delta_ = gameTimeHeld_ ? 0 : std::min(realSeconds, Time::maxFrame) * timeScale_;
    time_ += delta_;

    // 1. first frame of every newly active component, before any input can reach it (a panel
    // shown by a routine last frame sets itself up before a tap lands on it)
    scene_->startNewlyActive();

    // 2. input and UI pointer dispatch, then the first frame of what the input made active
    for (auto& m : modules_) guard("input", [&] { m->onInput(); });
    scene_->startNewlyActive();

    // 3. physics in whole fixed steps of game time
    physicsBacklog_ += delta_;
    while (physicsBacklog_ + kTimeSlack >= Time::fixedStep) {
        physicsBacklog_ -= Time::fixedStep;
        forEachActive("onPhysicsStep", frame_hooks::physicsStep, &Component::onPhysicsStep);
        for (auto& m : modules_) guard("physics", [&] { m->onPhysicsStep(Time::fixedStep); });
    }
    if (physicsBacklog_ < 0) physicsBacklog_ = 0;

    // 4. frame
    forEachActive("onFrame", frame_hooks::frame, &Component::onFrame);

    // 5. routines
    runRoutines();

    // 6. animation and tweens
    for (auto& m : modules_) guard("animation", [&] { m->onAnimate(delta_); });
    advanceAnimated();

    // 7. late frame
    forEachActive("onLateFrame", frame_hooks::lateFrame, &Component::onLateFrame);

    // 8. destruction, then scene switches
    scene_->flushDestroyed();
    reapRoutines();
    for (auto& m : modules_) guard("end of frame", [&] { m->onEndFrame(); });
    Log::flush();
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
