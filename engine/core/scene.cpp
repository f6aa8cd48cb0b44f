/*
 * Owns a scene's objects and components and drives their life from creation to destruction. A new
 * component gets a creation position, which orders the hook lists and the start queue; activate or
 * refreshActive then runs onCreate and onEnable, and startNewlyActive runs onStart. Destruction is
 * two-step: requestDestroy only marks and queues a tree, and flushDestroyed later runs the closing
 * hooks and frees the memory. The hook lists and queues hold raw pointers, so entries must leave
 * them before the owning pointers go. Kept trees cross to another scene through releaseKept and
 * adopt.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <functional>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace sky {

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

// Closing hooks run from here and routines are stopped through engine_, so the engine must outlive
// the scene.
Scene::~Scene() { destroyAll(); }

SceneObject& Scene::create(std::string name, SceneObject* parent) {
    auto object = std::make_shared<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    objects_.push_back(std::move(object));
    if (parent != nullptr) {
        ref.parent_ = parent;
        parent->children_.push_back(&ref);
    }
    return ref;
}

// Root names need not be unique: for "HUD/Pause" each live root called "HUD" is tried until one
// contains "Pause". A leading slash is ignored.
SceneObject* Scene::find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& o : objects_) {
        if (o->parent_ == nullptr && o->name_ == first && !o->destroyed()) {
            if (slash == std::string_view::npos) return o.get();
            if (auto* found = o->find(path.substr(slash + 1))) return found;
        }
    }
    return nullptr;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->tag_ == tag && !o->destroyed() && !o->destroyPending_ && o->shownInTree()) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o->parent_ == nullptr && !o->destroyed()) out.push_back(o.get());
    return out;
}

void Scene::registerComponent(SceneObject& owner, std::shared_ptr<Component> component) {
    list(*component);
    components_.push_back(std::move(component));
    // While loading, activate() does this later in one pass. Otherwise the owner's whole tree is
    // refreshed, but components whose state is already right see no hook again.
    if (!loading_) refreshActive(owner);
}

void Scene::noteMoved(const SceneObject& object) {
    if (movesDropped_) return;
    // Nobody has asked for a long while: the watcher will look at everything instead.
    if (moved_.size() >= 4 * objects_.size() + 64) {
        moved_.clear();
        movesDropped_ = true;
        return;
    }
    moved_.push_back(&object);
}

bool Scene::takeMoved(std::vector<const SceneObject*>& moved) {
    // Swapping lets the two vectors trade buffers instead of allocating anew; whatever the
    // caller's vector held before is discarded. After a drop the caller gets an empty list and
    // false.
    moved.swap(moved_);
    moved_.clear();
    const bool complete = !movesDropped_;
    movesDropped_ = false;
    return complete;
}

void Scene::list(Component& c) {
    c.order_ = nextOrder_++;
    if (c.frameHooks_ & frame_hooks::physicsStep) physicsStepList_.push_back(&c);
    if (c.frameHooks_ & frame_hooks::frame) frameList_.push_back(&c);
    if (c.frameHooks_ & frame_hooks::lateFrame) lateFrameList_.push_back(&c);
    // Matters for adopted components, which may arrive already active but not yet started;
    // setActive would not queue them, as their state does not change.
    if (c.active_ && !c.started_) queueToStart(c);
}

const std::vector<Component*>& Scene::componentsWith(unsigned hook) const {
    switch (hook) {
        case frame_hooks::physicsStep: return physicsStepList_;
        case frame_hooks::frame: return frameList_;
        case frame_hooks::lateFrame: return lateFrameList_;
    }
    static const std::vector<Component*> none;
    return none;
}

// The standard heap functions keep the greatest element on top, so the comparison is reversed to
// bring up the lowest order_.
bool Scene::laterCreated(const Component* a, const Component* b) { return a->order_ > b->order_; }

void Scene::queueToStart(Component& c) {
    // The flag keeps a component from entering the heap twice when it is switched off and on
    // before its start.
    if (c.queuedToStart_) return;
    c.queuedToStart_ = true;
    startQueue_.push_back(&c);
    std::push_heap(startQueue_.begin(), startQueue_.end(), laterCreated);
}

void Scene::startNewlyActive() {
    // As a walk over the components in creation order would: components made during the walk
    // wait for the next frame, and so do those that become active behind the walk's position.
    const unsigned long long end = nextOrder_;
    unsigned long long reached = 0;
    std::vector<Component*> later;
    while (!startQueue_.empty()) {
        std::pop_heap(startQueue_.begin(), startQueue_.end(), laterCreated);
        Component& c = *startQueue_.back();
        startQueue_.pop_back();
        if (c.destroyed()) {
            c.queuedToStart_ = false;
            continue;
        }
        // Say positions 0 to 4 exist, so end is 5, and the hook of 2 has just run, so reached is
        // 3. If it activates 4, that one starts in this walk; 1 lies behind and a new 5 lies
        // beyond the end, so both are put aside. They keep queuedToStart_ set, as they return to
        // the heap below.
        if (c.order_ < reached || c.order_ >= end) {
            later.push_back(&c);
            continue;
        }
        reached = c.order_ + 1;
        c.queuedToStart_ = false;
        // One that became inactive again is queued anew when it becomes active.
        if (!c.active_ || c.started_) continue;
        // Set before the hook, so an onStart that switches its own component off and on does not
        // queue it again.
        c.started_ = true;
        Engine::guard(c, "onStart", [&] { c.onStart(); });
    }
    for (Component* c : later) {
        startQueue_.push_back(c);
        std::push_heap(startQueue_.begin(), startQueue_.end(), laterCreated);
    }
}

void Scene::unlist(const std::function<bool(const Component*)>& gone) {
    std::erase_if(physicsStepList_, gone);
    std::erase_if(frameList_, gone);
    std::erase_if(lateFrameList_, gone);
    std::erase_if(startQueue_, [&](Component* c) {
        if (!gone(c)) return false;
        c->queuedToStart_ = false;
        return true;
    });
    // Erasing from the middle breaks the heap order, so it is rebuilt before the next push or pop.
    std::make_heap(startQueue_.begin(), startQueue_.end(), laterCreated);
}

void Scene::activate() {
    loading_ = false;
    // Creation order is file order; a hook that shows or hides objects changes what comes next.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.destroyed() || c.object_->destroyPending_) continue;
        const bool shown = c.object_->shownInTree();
        if (shown && !c.created_) {
            c.created_ = true;
            Engine::guard(c, "onCreate", [&] { c.onCreate(); });
        }
        // Visibility is asked again, since onCreate may just have hidden the object.
        setActive(c, shown && c.enabled_ && c.object_->shownInTree());
    }
}

void Scene::setActive(Component& c, bool on) {
    if (on == c.active_) return;
    // Changed before the hook runs, so a nested call with the same state returns at once instead
    // of repeating onEnable or onDisable.
    c.active_ = on;
    if (on && !c.started_) queueToStart(c);
    if (on) {
        Engine::guard(c, "onEnable", [&] { c.onEnable(); });
    } else {
        Engine::guard(c, "onDisable", [&] { c.onDisable(); });
    }
}

void Scene::refreshActive(SceneObject& root) {
    if (loading_) return;
    const bool shown = root.shownInTree() && !root.destroyPending_;
    // Snapshot: hooks may add components or children while we walk.
    std::vector<Component*> comps;
    for (auto& c : root.components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->destroyed()) continue;
        if (shown && !c->created_) {
            c->created_ = true;
            Engine::guard(*c, "onCreate", [&] { c->onCreate(); });
        }
        setActive(*c, shown && c->enabled_ && root.shownInTree());
        // Hiding ends the routines of the tree; disabling a single component does not.
        if (!root.shownInTree()) engine_->stopRoutines(*c);
    }
    // Copied because a hook further down may add, remove or reparent children during the
    // recursion.
    const std::vector<SceneObject*> children = root.children_;
    for (SceneObject* child : children)
        if (!child->destroyed()) refreshActive(*child);
}

void Scene::requestDestroy(SceneObject& object) {
    if (object.destroyPending_ || object.destroyed()) return;
    std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
        o.destroyPending_ = true;
        for (auto* child : o.children_) mark(*child);
    };
    mark(object);
    // Only the top of the tree is queued; endObject reaches the descendants through children_.
    destroyQueue_.push_back(&object);
}

void Scene::endObject(SceneObject& object) {
    if (object.destroyed()) return;
    // Children end before their parent, so a parent's onDestroy runs when its descendants are
    // already marked destroyed.
    for (auto* child : std::vector<SceneObject*>(object.children_)) endObject(*child);
    for (auto& c : object.components_) {
        if (c->destroyed()) continue;
        setActive(*c, false);
        engine_->stopRoutines(*c);
        // A component that was never shown had no onCreate, so it gets no onDestroy either.
        if (c->created_) Engine::guard(*c, "onDestroy", [&] { c->onDestroy(); });
        c->markDestroyed();
    }
    object.markDestroyed();
}

int Scene::flushDestroyed() {
    if (destroyQueue_.empty()) return 0;
    // Destroying may queue further objects (an onDestroy that destroys another); loop until calm.
    int ended = 0;
    while (!destroyQueue_.empty()) {
        // Taking the queue away lets hooks append to destroyQueue_ without disturbing this loop;
        // their requests form the next round.
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (SceneObject* o : queue) {
            // Happens when a child was queued on its own and its parent's turn came first, ending
            // both.
            if (o->destroyed()) continue;
            if (o->parent_) std::erase(o->parent_->children_, o);
            o->parent_ = nullptr;
            o->invalidateWorld();
            endObject(*o);
        }
    }
    // Must precede the erasures below: the predicate reads each component through a raw pointer,
    // which would dangle once the last owner is gone. Nothing is freed during the rounds above, so
    // queued pointers stay valid there.
    unlist([](const Component* c) { return c->destroyed(); });
    std::erase_if(components_, [](const std::shared_ptr<Component>& c) { return c->destroyed(); });
    const auto before = objects_.size();
    std::erase_if(objects_, [](const std::shared_ptr<SceneObject>& o) { return o->destroyed(); });
    ended += static_cast<int>(before - objects_.size());
    return ended;
}

void Scene::destroyAll() {
    for (auto& o : objects_)
        if (o->parent_ == nullptr) requestDestroy(*o);
    flushDestroyed();
}

std::vector<std::vector<std::shared_ptr<SceneObject>>> Scene::releaseKept() {
    std::vector<std::vector<std::shared_ptr<SceneObject>>> trees;
    for (auto& o : objects_) {
        if (o->parent_ != nullptr || !o->kept_ || o->destroyed()) continue;
        std::vector<std::shared_ptr<SceneObject>> tree;
        // Copying the shared pointers keeps the tree alive once this scene lets go of it. Scanning
        // objects_ in order also preserves creation order within the tree.
        for (auto& other : objects_)
            if (other->isWithin(*o)) tree.push_back(other);
        trees.push_back(std::move(tree));
    }
    // Removal waits until all trees are gathered, because erasing from objects_ would upset the
    // loops above.
    for (auto& tree : trees) {
        for (auto& o : tree) {
            std::erase(objects_, o);
            std::erase_if(components_, [&](const std::shared_ptr<Component>& c) { return &c->object() == o.get(); });
        }
    }
    unlist([&](const Component* c) {
        return std::any_of(trees.begin(), trees.end(), [&](const auto& tree) {
            return std::any_of(tree.begin(), tree.end(), [&](const auto& o) { return c->object_ == o.get(); });
        });
    });
    return trees;
}

void Scene::adopt(std::vector<std::shared_ptr<SceneObject>> tree) {
    for (auto& o : tree) {
        o->scene_ = this;
        for (auto& c : o->components_) {
            if (c->destroyed()) continue;
            // Cleared because this scene's start queue does not hold the component yet; a leftover
            // flag would stop list() from queuing it. list() also assigns a fresh position, as
            // those of the former scene do not compare with the ones here.
            c->queuedToStart_ = false;
            list(*c);
            components_.push_back(c);
        }
        objects_.push_back(o);
    }
}

}  // namespace sky
