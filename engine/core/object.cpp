/*
 * Keeps the object tree, its transforms and the link between objects and their components. Setters
 * change local values and mark the cached world values of the whole subtree stale; readers work
 * them out again on demand, parents first. Each change also raises counters on the object and its
 * scene, from which other code can tell that something moved or changed shape. Showing, enabling,
 * attaching and destroying only record the request here and hand it to the scene.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/schema.h"

namespace sky {

// ---- Component ----

std::string Component::typeName() const { return type_ ? type_->name : prettyTypeName(typeid(*this)); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // A component that is not attached yet has no scene to tell, so only its flag changes.
    if (object_ != nullptr) object_->scene().refreshActive(*object_);
}

void Component::start(Routine routine) { Engine::current().startRoutine(*this, std::move(routine)); }

void Component::stopRoutines() {
    if (Engine::exists()) Engine::current().stopRoutines(*this);
}

// ---- SceneObject ----

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::error(path() + ": layer " + std::to_string(layer) + " is outside 0..31");
        layer = std::clamp(layer, 0, 31);
    }
    // Compared after clamping: asking for 40 on an object already in layer 31 logs an error but
    // counts no change.
    if (layer != layer_) ++scene_->shapeChanges_;
    layer_ = layer;
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    // Climbs from the new parent to the root; meeting this object there would close a loop, and
    // walks up the tree would never end. A null parent skips the loop and makes this a root.
    for (auto* p = parent; p != nullptr; p = p->parent_) {
        if (p == this) {
            Log::error(path() + ": cannot be parented under its own descendant " + parent->path());
            return;
        }
    }
    // Read before the links change, while the old parent still defines them. Reading also clears
    // the stale mark, so invalidateWorld below really walks the subtree.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    invalidateWorld();
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
        Vec3 scale = worldScale;
        if (parent_) {
            const Vec3 ps = parent_->lossyScale();
            // Under a parent of scale 4, a world scale of 2 becomes a local 0.5. A parent axis of
            // 0 cannot be divided out, so the world value is used as it is.
            for (int i = 0; i < 3; ++i) scale[i] = ps[i] != 0.0f ? worldScale[i] / ps[i] : worldScale[i];
        }
        setLocalScale(scale);
    }
    // Counted here too because without keepWorld no setter runs to count the change.
    ++transformVersion_;
    ++scene_->transformChanges_;
    ++scene_->shapeChanges_;  // every scale below it may have changed
    scene_->refreshActive(*this);
}

// "Panel/Button" looks for a child Panel, then for Button among its children. An empty path gives
// this object. Only the first living child of a name is followed, so a Button under a second Panel
// is not found.
SceneObject* SceneObject::find(std::string_view relativePath) const {
    const SceneObject* at = this;
    while (!relativePath.empty() && at != nullptr) {
        const auto slash = relativePath.find('/');
        const std::string_view part = relativePath.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto* c : at->children_)
            if (c->name_ == part && !c->destroyed()) {
                next = c;
                break;
            }
        at = next;
        relativePath = slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

// An object counts as within itself.
bool SceneObject::isWithin(const SceneObject& other) const {
    for (auto* p = this; p != nullptr; p = p->parent_)
        if (p == &other) return true;
    return false;
}

void SceneObject::setLocalScale(Vec3 s) {
    if (s != localScale_) ++scene_->shapeChanges_;
    localScale_ = s;
    touchTransform();
}

void SceneObject::touchTransform() {
    ++transformVersion_;
    ++scene_->transformChanges_;
    invalidateWorld();
}

void SceneObject::invalidateWorld() {
    // A stale object's descendants are stale already: the walk stops there.
    if (worldStale_) return;
    worldStale_ = true;
    matrixStale_ = true;
    // Moves on once per stale period: two local changes with no read between them raise
    // transformVersion_ by 2 but this by 1. The scene's moved list is likewise told once.
    ++worldVersion_;
    if (moveWatchers_ > 0) scene_->noteMoved(*this);
    for (SceneObject* child : children_) child->invalidateWorld();
}

// The same arithmetic as composing through the parent chain on every read, once per change.
void SceneObject::refreshWorld() const {
    if (!worldStale_) return;
    if (parent_ != nullptr) {
        // Refreshing the parent first keeps the rule invalidateWorld relies on: an object with
        // fresh values never has a stale ancestor.
        parent_->refreshWorld();
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        // Multiplied axis by axis, without regard to rotation; a skew from a rotated child under
        // an uneven scale shows only in the matrix.
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldStale_ = false;
}

// The matrix waits for the first read that needs it: most objects only have their rotation or
// their children's positions read.
const Mat4& SceneObject::matrix() const {
    // Needed even though the matrix uses neither cached value: if worldStale_ stayed set, the next
    // change would return early from invalidateWorld and leave this matrix marked valid.
    refreshWorld();
    if (matrixStale_) {
        const Mat4 local = composeTransform(localPosition_, localRotation_, localScale_);
        localToWorld_ = parent_ != nullptr ? parent_->matrix() * local : local;
        matrixStale_ = false;
    }
    return localToWorld_;
}

Mat4 SceneObject::localToWorld() const { return matrix(); }

Mat4 SceneObject::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 SceneObject::position() const {
    refreshWorld();  // a read: the next change moves worldVersion on
    // Needs only the parent's matrix, so this object's own is not built for it.
    return parent_ ? Vec3(parent_->matrix() * Vec4(localPosition_, 1)) : localPosition_;
}

void SceneObject::setPosition(Vec3 world) {
    setLocalPosition(parent_ ? Vec3(parent_->worldToLocal() * Vec4(world, 1)) : world);
}

Quat SceneObject::rotation() const {
    refreshWorld();
    return worldRotation_;
}

void SceneObject::setRotation(Quat world) {
    // The world rotation is parent times local, so the parent's inverse goes on the left.
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

void SceneObject::setPose(Vec3 worldPosition, Quat worldRotation) {
    // A root's local values are its world values, so both are stored with one walk over the
    // subtree; a child has to convert each through its parent.
    if (parent_ == nullptr) {
        localPosition_ = worldPosition;
        localRotation_ = glm::normalize(worldRotation);
        transformVersion_ += 2;  // two changes, as setPosition then setRotation count them
        ++scene_->transformChanges_;
        invalidateWorld();
        return;
    }
    setPosition(worldPosition);
    setRotation(worldRotation);
}

Vec3 SceneObject::lossyScale() const {
    refreshWorld();
    return worldScale_;
}

Vec3 SceneObject::transformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1)); }

Vec3 SceneObject::inverseTransformPoint(Vec3 world) const { return Vec3(worldToLocal() * Vec4(world, 1)); }

void SceneObject::setShown(bool shown) {
    if (shownSelf_ == shown) return;
    shownSelf_ = shown;
    scene_->refreshActive(*this);
}

// One hidden ancestor is enough to hide the object, whatever its own flag says.
bool SceneObject::shownInTree() const {
    for (auto* p = this; p != nullptr; p = p->parent_)
        if (!p->shownSelf_) return false;
    return true;
}

Component& SceneObject::attach(std::shared_ptr<Component> component) {
    Component& ref = *component;
    ref.object_ = this;
    // Looked up by the component's actual class, not the declared pointer type.
    if (ref.type_ == nullptr) ref.type_ = ComponentRegistry::global().find(std::type_index(typeid(ref)));
    // A registered type's hooks replace those that add() worked out; an unregistered component
    // that came straight here keeps all of them.
    if (ref.type_ != nullptr) ref.frameHooks_ = ref.type_->frameHooks;
    components_.push_back(component);
    // Comes last, so that the scene receives a component with its object, type and hooks set. The
    // copy in components_ keeps `ref` valid after this move.
    scene_->registerComponent(*this, std::move(component));
    return ref;
}

void SceneObject::destroy() { scene_->requestDestroy(*this); }

void SceneObject::keepAcrossScenes() {
    // Refused for a child, whose kept_ flag stays as it was.
    if (parent_ != nullptr) {
        Log::error(path() + ": only root objects can be kept across scenes");
        return;
    }
    kept_ = true;
}

}  // namespace sky
