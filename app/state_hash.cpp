/*
 * Folds a run's state into one 64-bit number by feeding values, in a fixed order, through a single
 * running Hasher. stateHash poses the bones, feeds the engine's clock, walks the scene depth first
 * from its roots through addObject, and ends with the scenario values. The order and the counts of
 * the parts shape the result, so changing either changes the hashes.
 */
#include "app/state_hash.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "app/scenario.h"
#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace skyrook {
namespace {

// FNV-1a over the bytes of each part.
class Hasher {
public:
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ULL;
    }
    template <class T>
    void add(const T& value) {
        // Takes the object's raw bytes, so T must have no padding or pointers; 0.0f and -0.0f hash
        // differently.
        bytes(&value, sizeof value);
    }
    void add(const std::string& text) {
        // The length goes first so that "ab", "c" and "a", "bc" do not feed the same bytes.
        addCount(text.size());
        bytes(text.data(), text.size());
    }
    // Counts as 64 bits whatever size_t's width, so that a 32-bit build hashes as a 64-bit one.
    void addCount(size_t n) { add(static_cast<std::uint64_t>(n)); }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

void addObject(Hasher& h, const sky::SceneObject& o) {
    h.add(o.name());
    const sky::Vec3 p = o.localPosition(), s = o.localScale();
    const sky::Quat r = o.localRotation();
    const float parts[] = {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z};
    h.add(parts);
    h.add(o.shownSelf());
    // The count tells a child from a following sibling.
    h.addCount(o.children().size());
    for (const sky::SceneObject* child : o.children()) addObject(h, *child);
}

}  // namespace

std::uint64_t stateHash(sky::Engine& engine) {
    sky::Animator::poseWaiting();  // the bones as the animation stage leaves them
    Hasher h;
    h.add(engine.frame());
    h.add(engine.time());
    h.add(engine.unscaledTime());
    const auto roots = engine.scene().roots();
    h.addCount(roots.size());
    for (const sky::SceneObject* root : roots) addObject(h, *root);
    for (const auto& [name, value] : Scenario::readValues()) {
        h.add(name);
        h.add(value);
    }
    return h.value();
}

std::string stateHashText(std::uint64_t hash) {
    // Sixteen digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace skyrook
