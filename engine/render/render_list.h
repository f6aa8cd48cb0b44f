#pragma once
// The active components of one drawable type (MeshRenderer, StaticMesh, LineRenderer, Light), kept
// by the components themselves as they are enabled and disabled, in their creation order: what a
// renderer draws, without walking the scene's components or asking each one its type. The list is
// the process's; a renderer keeps to its own scene's entries.
#include <algorithm>
#include <vector>

#include "engine/core/object.h"

namespace sky {

template <class T>
class RenderList {
public:
    static const std::vector<T*>& active() { return items(); }
    /// Called by T's onEnable.
    static void add(T& c) {
        std::vector<T*>& v = items();
        // Mostly the newest component: found at the back.
        auto at = v.end();
        while (at != v.begin() && (*(at - 1))->creationOrder() > c.creationOrder()) --at;
        v.insert(at, &c);
    }
    /// Called by T's onDisable, which always runs before a component ends.
    static void remove(T& c) { std::erase(items(), &c); }

private:
    static std::vector<T*>& items() {
        static std::vector<T*> list;
        return list;
    }
};

}  // namespace sky
